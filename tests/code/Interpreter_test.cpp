// Programs run on a blank instance, with what they show or the error they stop with.
#include "code/Code_Exec.h"
#include "code/Code_Function.h"
#include "code/Code_Variable.h"
#include "debug/Code_Error.h"
#include "runner/Option_Main.h"
#include "support/Code_Harness.h"

namespace quillon::test {
namespace {

class Interpreter : public LanguageTest {};

struct ProgramCase {
    const char* source;
    const char* output;  // the shown values, when the program succeeds
    const char* error;   // the error message, when it fails ("" for success)
};

// Runs each program in turn on the one blank instance and compares error and output. Globals and
// the built-in variables of the instance carry over from case to case, so the order within a table
// can matter.
void RunCases(const std::vector<ProgramCase>& cases) {
    for (const ProgramCase& c : cases) {
        // Clearing the instance's own variables keeps a name set by one case from hiding an
        // "Unknown variable" error in the next. Built-in fields such as x are not stored there and
        // keep their values.
        BlankInstance().core.locals.Clear();
        const CodeRun run = RunCode(c.source);
        if (*c.error == '\0') {
            EXPECT_EQ(run.error, "") << c.source;
            EXPECT_TRUE(run.executed) << c.source;
        } else {
            EXPECT_EQ(ErrorMessage(run.error), c.error) << c.source;
        }
        // The output is compared for failing programs too, so a table can state what was shown
        // before the error stopped the code.
        EXPECT_EQ(run.Output(), c.output) << c.source;
    }
}

// Integer division cuts towards zero and mod takes the sign of the left operand: 7 div -2 is -3
// and -7 mod 3 is -1. Bit operators first round halves to the even neighbour, so 2.5 | 0 is 2 and
// 3.5 | 0 is 4. A right shift brings in zeros, so -1 >> 60 is 15. Comparisons have a tolerance: 1
// is not less than 1 + 1e-14. A value counts as true from 0.5 upwards.
TEST_F(Interpreter, OperatorsAtRunTime) {
    // Operands come from variables so that nothing folds at compile time.
    RunCases({
        {"a = 'ab'; n = 3; show(n * a, 0 * a, -1 * a, 2.5 * a)", "ababab   abab", ""},
        {"a = 'ab'; x = a * 3", "", "Wrong type of arguments to *."},
        {"a = 'a'; x = a + 1", "", "Wrong type of arguments to +."},
        {"a = 'a'; x = a < 1", "", "Cannot compare arguments."},
        {"a = 'a'; x = 1 == a", "", "Cannot compare arguments."},
        {"a = 7; b = -2; c = 3; show(a div b, -a mod c, 5.5 mod 2, a / 2)", "-3 -1 1.5 3.5", ""},
        {"a = 7; z = 0; x = a mod z", "", "Modulo by 0."},
        {"a = 7; z = 0; x = a div z", "", "Division by 0."},
        {"a = 7; z = 0; x = a / z", "", "Division by 0."},
        {"a = 1; b = 64; m = -1; show(a << b, m >> 60, ~0, a << 3, 1 << 63)",
         "0 15 -1 8 -9223372036854775808", ""},
        {"h = 2.5; t = 3.5; show(h | 0, t | 0, 5 & 3, 5 ^ 3, -0.5 | 0)", "2 4 1 6 0", ""},
        {"a = 's'; x = a & 1", "", "Wrong type of arguments for &."},
        {"a = 's'; x = a >> 1", "", "Wrong type of arguments for >>."},
        {"a = 's'; x = a && 1", "", "Wrong type of arguments for &&."},
        {"a = 's'; x = a xor 1", "", "Wrong type of arguments for ^^."},
        {"a = 's'; x = -a", "", "Wrong type of arguments to unary operator."},
        {"a = 's'; x = a div 2", "", "Wrong type of arguments to div."},
        {"p = 0.1; q = 0.2; show(p + q == 0.3, p + q != 0.3, 1 <= 1 + 0.00000000000001, 1 < 1 + 0.00000000000001)",
         "1 0 1 0", ""},
        {"a = 'ab'; b = 'abc'; show(a < b, b > a, a == 'ab', a <> b, 'B' < 'a')", "1 1 1 1 1", ""},
        {"a = 0.5; b = 0.49999; show(a && a, b || b, a xor b, !b, not a, -b < 0)", "1 0 1 1 0 1", ""},
        {"a = 'x'; b = 'y'; s = a + b; s += s; show(s)", "xyxy", ""},
    });
}

// A string holds at most 2^31 - 1 bytes (saved forms store its length as an int32); a
// longer result is refused, never wrapped.
TEST_F(Interpreter, StringsPastTheLengthLimitAreRefused) {
    // 1073741825 is 2^30 + 1, so doubling it gives 2^31 + 2, past the limit. The last case asks
    // for 2 * 2^30 = 2^31 bytes, just one too many. The first two cases really build a string of
    // about 1 GiB, so they need that much memory.
    RunCases({
        {"h = string_repeat('a', 1073741825); s = h + h", "", "String too long."},
        {"h = string_repeat('a', 1073741825); h += h", "", "String too long."},
        {"h = 'ab'; n = 1073741824; s = n * h", "", "String too long."},
    });
}

TEST_F(Interpreter, LogicalOperatorsEvaluateBothOperands) {
    // The script shows a word when it is called, so the output proves the call took place even
    // where the left operand already settles the result, as 0 does for && and 1 for ||.
    DefineScript("f", "show('called'); return 1");
    RunCases({
        {"a = 0; show(a && f())", "called 0", ""},
        {"a = 1; show(a || f())", "called 1", ""},
        {"a = 1; show(a ^^ f())", "called 0", ""},
    });
}

TEST_F(Interpreter, EvaluationIsLeftToRight) {
    DefineScript("f", "show(argument0); return argument0");
    // The script shows each argument as it is evaluated. The operands come in the order 1, 2, 3
    // although the product is computed first: 1 - 2 * 3 = -5. In an assignment to an element, the
    // indexes are evaluated before the value on the right.
    RunCases({{"x = f(1) - f(2) * f(3); show(x)", "1 2 3 -5", ""},
              {"x[f(1), f(2)] = f(3)", "1 2 3", ""}});
}

TEST_F(Interpreter, Statements) {
    // Repeat counts round halves to even: 2.5 runs twice and 3.5 four times, while -1 runs not at
    // all, so n is 2 + 400 = 402. In the for loop, continue skips 2 and break stops at 5, leaving
    // 0 + 1 + 3 + 4 = 8. Only the first = of a statement assigns, so x = y = z stores the result
    // of comparing 1 with 2, which is 0.
    RunCases({
        {"n = 0; repeat (2.5) n += 1; repeat (-1) n += 10; repeat (3.5) n += 100; show(n)", "402", ""},
        {"i = 0; while (i < 3) i += 1; show(i)", "3", ""},
        {"i = 0; do i += 1 until i >= 3; show(i)", "3", ""},
        {"s = 0; for (i = 0; i < 10; i += 1) { if i == 2 continue; if i == 5 break; s += i } show(s)", "8", ""},
        {"i = 0; while true { i += 1; if i > 4 break } show(i)", "5", ""},
        {"i = 0; do { i += 1; if i < 3 continue; break } until false show(i)", "3", ""},
        {"n = 0; repeat 5 { n += 1; if n == 2 break } show(n)", "2", ""},
        {"show(1); exit; show(2)", "1", ""},
        {"if 0.5 show('t') else show('f'); if 0.49 show('t') else show('f')", "t f", ""},
        {"a = 1; if a = 1 b = 2 show(b)", "2", ""},
        {"y = 1; z = 2; x = y = z; show(x)", "0", ""},
        {"a = 1;;; b = 2; show(a + b)", "3", ""},
        {"show(-2 * 3, 2 - -3, - - 4, !0)", "-6 5 4 1", ""},
        {"if 'a' x = 1", "", "Expression expected"},
        {"while 'a' x = 1", "", "Boolean expression expected"},
        {"do x = 1 until 'a'", "", "Boolean expression expected"},
        {"for (i = 0; 'a'; i += 1) {}", "", "Expression expected"},
        {"repeat 'a' x = 1", "", "Repeat count must be a number"},
        {";a = 1", "", "Statement expected."},
        {"case 1: x = 1", "", "Case statement only allowed inside switch statement."},
        {"default: x = 1", "", "Default statement only allowed inside switch statement."},
        {"x = 1; x += 'a'", "", "Wrong type of arguments to +."},
    });
}

// A `for` counting a `var` local by a constant tests and steps it in place while the
// counter and the limit are reals; anything else goes the general way, with the same
// results and messages.
TEST_F(Interpreter, CountedLoops) {
    // The body may change the counter, the limit or their types, so each pass has to look at them
    // again. When the body sets i to 2 at i = 1, the step gives 3, so s is 0 + 1 + 3 = 4 and i
    // ends at 4. A string in either variable must raise the same error as the general form. The
    // step 0.25 is exact in binary, so the loop ends at 1.25.
    RunCases({
        {"var i, s; s = ''; for (i = 3; i > 0; i -= 1) s += string(i); show(s)", "321", ""},
        {"var i, s; s = 0; for (i = 0; i <= 1; i += 0.25) s += 1; show(s, i)", "5 1.25", ""},
        {"var i, n, m; n = 0; m = 3; for (i = 0; i < m; i += 1) { n += 1; if (i == 1) m = 5 } show(n)", "5", ""},
        {"var i, s; s = 0; for (i = 0; i < 4; i += 1) { s += i; if (i == 1) i = 2 } show(s, i)", "4 4", ""},
        {"var i, m; m = 2; for (i = 0; i < m; i += 1) m = 'x'", "", "Cannot compare arguments."},
        {"var i; for (i = 0; i < 3; i += 1) if (i == 1) i = 'a'", "", "Wrong type of arguments to +."},
    });
}

// Labels are tried in order up to the first match or the default, and execution then runs on
// through later labels until a break. A label is evaluated only when it is reached: the unknown w
// does no harm if case 1 already matched. Matching is not symmetric, since '' matches a label 0
// but 0 does not match a label ''. A continue inside a switch belongs to the loop around it.
TEST_F(Interpreter, Switch) {
    // In the long case, i takes 15 values from -3 to 4. -2 gives "a" and 1 gives "b" from the
    // first of its two labels. 3 gives "c" and runs on through the default and case 4, hence
    // "c.d". All the others give ".d", including 4 itself, because the default stands ahead of its
    // label.
    RunCases({
        // Within the comparison tolerance but not equal: == holds, the case does not match.
        {"d = 1 - 0.9; show(d == 0.1); switch (d) { case 0.1: show('match'); break; default: show('none') }",
         "1 none", ""},
        // The literal 0.3 is built as 3 x 0.1, the very double that 0.1 + 0.2 gives.
        {"switch (0.1 + 0.2) { case 0.3: show('match') }", "match", ""},
        {"v = 1; switch (v) { default: show('d'); case 1: show('one') }", "d one", ""},
        {"v = 2; switch (v) { case 1: show(1); case 2: show(2); case 3: show(3); break; case 4: show(4) }",
         "2 3", ""},
        {"v = 9; switch (v) { case 1: show(1) }", "", ""},
        {"v = 'a'; switch (v) { case 'b': show('b'); case 'a': show('str') }", "str", ""},
        {"v = ''; switch (v) { case 0: show('empty text matches a real label') }",
         "empty text matches a real label", ""},
        {"v = 0; switch (v) { case '': show('no') }", "", ""},
        {"n = 0; for (i = 0; i < 3; i += 1) { switch (i) { case 1: continue; } n += 1 } show(n)", "2", ""},
        {"v = 1; switch (v) { case 1: show('a') case w: show('b') }", "a b", ""},
        {"v = 2; switch (v) { case 1: show('a'); case w: show('b') }", "", "Unknown variable w"},
        // Whole-number labels: the first of equal labels, nothing for values between or
        // beyond them, a later label behind the default never found.
        {"s = ''; for (i = -3; i <= 4; i += 0.5) switch (i) { case -2: s += 'a'; break; case 1: s += 'b'; break; "
         "case 1: s += 'x'; break; case 3: s += 'c'; default: s += '.'; case 4: s += 'd' } show(s)",
         ".d.da.d.d.d.d.db.d.d.dc.d.d.d", ""},
        {"v = -0; switch (v) { case 5: show('five'); break; case 0: show('zero') }", "zero", ""},
        {"v = 4; switch (v) { case 4.5: show('half'); break; case 4: show('four') }", "four", ""},
        // A label alone in a nested block stays a statement there, never a label of the
        // switch around it.
        {"v = 2; switch (v) { case 1: show(1); { case 2: } show(3) }", "", ""},
        {"v = 1; switch (v) { case 1: show(1); { case 2: } show(3) }", "1",
         "Case statement only allowed inside switch statement."},
    });
}

TEST_F(Interpreter, ProgramResultIsLastReturnOrCall) {
    DefineScript("seven", "return 7");
    const CodeRun returned = RunCode("x = 1; return x + 1; x = 5");
    // The value of the return is kept, and the assignment after it never runs.
    EXPECT_EQ(returned.result.real(), 2);
    const CodeRun called = RunCode("x = seven(); y = 2");
    // A script called inside an assignment does not set the program's result, which stays 0.
    // Called as a statement of its own it does, and the later assignment leaves that 7 in place.
    EXPECT_EQ(called.result.real(), 0);
    const CodeRun statement = RunCode("seven(); y = 2");
    EXPECT_EQ(statement.result.real(), 7);
}

TEST_F(Interpreter, ScriptsKeepTheCallersArguments) {
    // The script overwrites its own argument0 to show that the caller's is put back: it returns 99
    // + 1 = 100 while the caller still sees 5. The third argument was not passed and reads as 0.
    DefineScript("s2", "show(argument0, argument1, argument2); argument0 = 99; return argument0 + 1");
    DefineScript("fib", "if argument0 < 2 return argument0; return fib(argument0 - 1) + fib(argument0 - 2)");
    // A break outside any loop ends the script it stands in but not the caller, so "1 3" is shown
    // and the 2 is not.
    DefineScript("early", "show(1); break; show(2)");
    DefineScript("count", "return argument_count_is_not_a_variable");
    // The fourth case reads argument[20] and gets the value of argument0, so an index past the
    // last argument falls back to 0 without an error. A negative index is still refused.
    RunCases({
        {"argument0 = 5; argument[3] = 'k'; r = s2(1, 2); show(r, argument0, argument3)", "1 2 0 100 5 k", ""},
        {"show(fib(15))", "610", ""},
        {"early(); show(3)", "1 3", ""},
        {"argument0 = 'first'; show(argument[20], argument[15])", "first 0", ""},
        {"x = argument[-1]", "", "Negative array index"},
    });
}

// Counters, sums, tests and array reads on `var` locals and arguments are read in
// place; whenever an operand is not a real or not there, the general rules apply.
TEST_F(Interpreter, InPlaceOperandsKeepTheGeneralRules) {
    // The arguments are compared directly in the return, so one script covers two reals and also a
    // string against a real.
    DefineScript("below", "return argument0 < argument1");
    // The literal 0.3 is 3 x 0.1, the same double as three additions of 0.1, so that loop runs
    // exactly three times. In the countdown, s becomes 5, 53 and 531 while i ends at -1. For a[i]
    // = show(1) with a bad index the output is empty, so the index must be checked before the
    // right side is evaluated. A missing operand has to be reported as unknown and never read as
    // 0.
    RunCases({
        {"var i, s; s = 0; for (i = 0; i < 10; i += 1) { if (i == 3) continue; if (i == 6) break; s += i; } show(s, i)",
         "12 6", ""},
        {"var i, n; n = 0; for (i = 0; i < 0.3; i += 0.1) n += 1; show(n)", "3", ""},
        {"var i, s; s = 0; for (i = 5; i >= 0; i -= 2) s = s * 10 + i; show(s, i)", "531 -1", ""},
        {"var i, n; n = 0; for (i = 0; i < 5; i += 1) if (n == 1) i = 'x'; else n += 1", "",
         "Wrong type of arguments to +."},
        {"var i, m; m = 5; for (i = 0; i < m; i += 1) m = 'x'", "", "Cannot compare arguments."},
        {"var i, k; for (k = 0; i < 3; i += 1) {}", "", "Unknown variable i"},
        {"var s, t; s = 'a'; t = 1; s += t", "", "Wrong type of arguments to +."},
        {"var s, t; s = 'a'; t = 'b'; s += t; s += s; show(s, s < t)", "abab 1", ""},
        {"var s; s -= 1", "", "Unknown variable s"},
        {"var a, i; a[2] = 7; i = 2; show(a[i], a[0, i])", "7 7", ""},
        {"var a, i; a[2] = 7; i = 3; x = a[i]", "", "Unknown variable a or array index out of bounds"},
        {"var a, i; a[2] = 7; i = -1; x = a[i]", "", "Negative array index"},
        {"var a, i; a[2] = 7; i = 'x'; x = a[1, i]", "", "Wrong type of array index"},
        {"var a, i, j; i = 2; j = 3; a[i, j] = 5; a[i, j] += 2; a[j] = i; show(a[2, 3], a[3], a[0, j])", "7 2 2", ""},
        {"var a, i; i = 'x'; a[i] = show(1)", "", "Wrong type of array index"},
        {"var a, i, j; i = 1; j = -1; a[i, j] = show(1)", "", "Negative array index"},
        {"var a, i; i = 32000; a[0, i] = 1", "", "Array index >= 32000"},
        {"var a, i; a[i] = 1", "", "Unknown variable i"},
        {"var a, i; i = 1; a[i] -= 1", "", "Unknown variable a or array index out of bounds"},
        {"show(below(1, 2), below(2, 1))", "1 0", ""},
        {"x = below('a', 1)", "", "Cannot compare arguments."},
        // Nested operations on such operands, and element writes from them.
        {"var a, i, j; i = 2; j = 3; a[i, j] = i * 10 + j - 1; a[j] = (i + j) mod 4; show(a[2, 3], a[3] * (i - j))",
         "22 -1", ""},
        {"var a, b, c; a = 1; b = 'x'; c = 2; x = a + b * c", "", "Wrong type of arguments to *."},
        {"var a, b, c; a = 'p'; b = 'q'; c = 2; show(a + b + a, (c < c + 1) + c)", "pqp 3", ""},
        {"var a, c; a = 1; c = 2; x = (a + c) / (c - c)", "", "Division by 0."},
        {"var a, i; i = 5; a[2] = 1; x = 1 + a[i] * 2", "", "Unknown variable a or array index out of bounds"},
        {"var a, i; i = -5; a[2] = 1; x = 1 + a[i] * 2", "", "Negative array index"},
        {"var a, b; b = 1; x = b + a * 2", "", "Unknown variable a"},
    });
}

TEST_F(Interpreter, ScriptFailureNamesTheScripts) {
    // The right operand is unknown and the left one is a string. The expected error is the unknown
    // variable, because both operands are evaluated before their types are checked.
    DefineScript("inner", "x = 'a' - yy");
    DefineScript("outer", "inner()");
    const CodeRun run = RunCode("outer()");
    EXPECT_FALSE(run.executed);
    // The scripts are listed from the outermost call inwards, and the line number after them
    // belongs to the innermost script. Looking backwards from position 0 makes this a prefix test.
    EXPECT_EQ(run.error.rfind("In script outer:\rIn script inner:\rError in code at line 1:", 0), 0u)
        << run.error;
    EXPECT_EQ(ErrorMessage(run.error), "Unknown variable yy");
}

TEST_F(Interpreter, EndlessRecursionIsAnErrorNotACrash) {
    // The script has no condition to end it, so only a depth limit in the interpreter can stop it.
    // The limit has to be reached before the program's own stack is used up.
    DefineScript("forever", "return forever()");
    const CodeRun run = RunCode("forever()");
    EXPECT_FALSE(run.executed);
    EXPECT_EQ(ErrorMessage(run.error), "Recursion too deep.");
}

TEST_F(Interpreter, LocalVariables) {
    // The t declared here belongs to this call alone. The third case below shows the returned 5
    // and then fails on t in the caller.
    DefineScript("loc", "var t; t = 5; return t");
    // A var statement acts from its place onwards: the first a = 1 goes to the instance and a = 2
    // to the local, so both values can be read afterwards. A local stays in reach inside a with
    // block. Setting only b[2] fills the lower elements with 0, which is why b shows 0.
    RunCases({
        {"a = 1; var a; a = 2; show(a, self.a)", "2 1", ""},
        {"var a; show(a)", "", "Unknown variable a"},
        {"r = loc(); show(r); show(t)", "5", "Unknown variable t"},
        {"var b; b[2] = 4; local.c = 3; show(b[2], b, local.c, (-7).c)", "4 0 3 3", ""},
        {"var q; q = 1; with (self) { q += 1 } show(q)", "2", ""},
        {"local.z = 1; show((-7).w)", "", "Unknown variable w"},
    });
    // Locals vanish when the code ends.
    RunCases({{"show(local.z)", "", "Unknown variable z"}});
}

TEST_F(Interpreter, GlobalVariables) {
    // The cases share the globals, so their order counts: g is declared in the third case and used
    // in the two after it. The first case needs global.score to be unset. The second shows that it
    // is separate from the built-in score, which stays 0.
    RunCases({
        {"x = global.score", "", "Unknown variable score"},
        {"global.score = 5; show(global.score, score)", "5 0", ""},
        {"globalvar g; g = 3; show(global.g)", "3", ""},
        {"show(g)", "3", ""},
        {"show(self.g)", "", "Unknown variable g"},
        {"global.h = 1; global.h += 2; show(global.h)", "3", ""},
        {"globalvar cnt; cnt = 1; cnt += 2; show(global.cnt)", "3", ""},
    });
    // The mark counts from the moment its statement runs, even inside the value.
    DefineScript("mark", "globalvar late; return 5");
    // The right side is evaluated first, so the script has marked the name as global by the time
    // the value is stored. The 5 therefore lands in global.late, and the instance never gets a
    // variable of that name.
    RunCases({{"late = mark(); show(global.late); x = self.late", "5", "Unknown variable late"}});
}

TEST_F(Interpreter, ArraysAndIndexErrors) {
    // One index means row 0, so c[5] and c[0,5] are the same element. Writing a[3] fills a[0] to
    // a[2] with 0, but reading past the end is an error. Rows are separate, so writing b[2,5] does
    // not create b[1,0]. The index -0.5 rounds to 0 before the sign is checked. A plain string
    // variable is element 0 and keeps its text when element 1 is added.
    RunCases({
        {"a = 5; show(a[0], a[0,0]); a[0] = 7; show(a)", "5 5 7", ""},
        {"a[3] = 1; show(a, a[2], a[3])", "0 0 1", ""},
        {"a[3] = 1; x = a[4]", "", "Unknown variable a or array index out of bounds"},
        {"b[2,5] = 1; show(b[2,4], b[2,5])", "0 1", ""},
        {"b[2,5] = 1; x = b[1,0]", "", "Unknown variable b or array index out of bounds"},
        {"c[5] = 1; show(c[0,5])", "1", ""},
        {"a[32000] = 1", "", "Array index >= 32000"},
        {"a[1, 32000] = 1", "", "Array index >= 32000"},
        {"a[-1] = 1", "", "Negative array index"},
        {"a['x'] = 1", "", "Wrong type of array index"},
        {"a[-0.5] = 3; show(a)", "3", ""},
        {"x = ('s').y[1]", "", "Wrong type of variable index"},
        {"s = 'ab'; s[1] = 'c'; show(s, s[1])", "ab c", ""},
    });
}

TEST_F(Interpreter, UninitialisedVariablesAsZero) {
    Settings().uninitialised_zero = true;
    // Each unset read gives 0 while the option is on, whether it is an instance variable, a local
    // without a value, an array element or a global. So y is 0 + 1 = 1 and n is 0 + 2 = 2.
    RunCases({{"y = undefined_name + 1; n += 2; var l; show(y, n, l, a[7], global.q)", "1 2 0 0 0", ""}});
}

TEST_F(Interpreter, BuiltInVariables) {
    // Writing alarm[15] lands in alarm[0], where 5.5 is rounded to 6. A value of 0 or more in
    // image_single sets image_index and stops the animation with speed 0, and -1 sets the speed
    // back to 1. Flags turn true from 0.5, so 0.4 becomes 0 and 0.6 becomes 1. Whole-number
    // variables round halves to even: 2.5 gives 2 and 3.5 gives 4.
    RunCases({
        {"x += 5; y = x * 2; show(x, y, self.x, other.y)", "5 10 5 10", ""},
        {"image_single = 3; show(image_single, image_index, image_speed)", "3 3 0", ""},
        {"image_single = -1; show(image_single, image_speed)", "-1 1", ""},
        {"alarm[15] = 5.5; alarm[3] = 2; show(alarm[0], alarm[3], alarm[1])", "6 2 -1", ""},
        {"visible = 0.4; solid = 0.6; show(visible, solid)", "0 1", ""},
        {"id = 5", "", "Cannot assign to the variable"},
        {"instance_count = 1", "", "Cannot assign to the variable"},
        {"noone.x = 1", "", "Cannot assign to the variable"},
        {"show(quillon_version, instance_count, instance_id[0])", "800 0 -4", ""},
        {"error_last = 'e'; error_occurred = 0.7; show(error_last, error_occurred)", "e 1", ""},
        {"score = 2.5; lives = 3.5; show(score, lives)", "2 4", ""},
    });
}

TEST_F(Interpreter, StringAppendDoesNotDisturbCopies) {
    // Three variables start from the same text, and two of them are then extended. If an append
    // changed storage that another variable still uses, t or u would show the added c or d.
    RunCases({{"s = ''; repeat (3) s += 'ab'; t = s; s += 'c'; u = t; t += 'd'; show(s, t, u)",
               "abababc abababd ababab", ""}});
}

// A fixed family: object 4's parent is 3; object 5 stands alone.
int32_t TestParent(int32_t object) { return object == 4 ? 3 : -1; }

TEST_F(Interpreter, ScopesAndWith) {
    // With this lookup, the number 3 stands for the instances of object 3 and also for those of
    // its child, object 4.
    SetObjectParentLookup(TestParent);
    CInstance& a = AddRoomInstance(3, 100001);
    CInstance& b = AddRoomInstance(4, 100002);
    CInstance& c = AddRoomInstance(5, 100003);
    CInstance& gone = AddRoomInstance(3, 100004);
    // The instance stays in the room's list but is marked as destroyed, so each way of reaching
    // it, by id, by object or through all, has to skip it.
    gone.core.destroyed = true;
    // Reading from a target that does not exist is an error, while writing to it does nothing.
    // Inside with, other is the instance that ran the statement, so m becomes 1 + 1 = 2. A break
    // leaves the whole with statement and not just the current instance. The variables of the room
    // instances are not cleared between cases, and the counts below depend on that.
    RunCases({
        {"with (all) show(id)", "100001 100002 100003", ""},
        {"(3).hp = 7; show((3).hp, (100002).hp)", "7 7", ""},
        {"with (3) hp = 1; with (4) hp = 2; show((100001).hp, (100002).hp)", "1 2", ""},
        {"x = (5).hp", "", "Unknown variable hp"},
        {"x = (100005).x", "", "Unknown variable x"},
        {"(100005).x = 1; (9).x = 1; show('ok')", "ok", ""},
        {"x = (100004).x", "", "Unknown variable x"},
        {"m = 1; with (100003) { m = other.m + 1; show(id, m) }", "100003 2", ""},
        {"with (noone) show(1); with (-9) show(2); with (6) show(3)", "", ""},
        {"with (all) { show(id); break }", "100001", ""},
        {"with (global) x = 1", "", "Cannot use global in with statement."},
        {"with (local) x = 1", "", "Cannot use local in with statement."},
        {"with ('a') x = 1", "", "Object id expected"},
        {"all.z = 4; show((100003).z, (all).z)", "4 4", ""},
        {"x = noone.z", "", "Unknown variable z"},
    });
    EXPECT_EQ(c.core.locals.count(), 2);  // m and z: hp went to objects 3 and 4 only
    EXPECT_EQ(a.core.locals.count(), 2);
    EXPECT_EQ(b.core.locals.count(), 2);
    // None of the writes above may reach the destroyed instance, not even those through object 3,
    // its own object, or through all.
    EXPECT_EQ(gone.core.locals.count(), 0);
}

TEST_F(Interpreter, WithVisitsOnlyTheInstancesThatExistedAtItsStart) {
    AddRoomInstance(3, 100001);
    AddRoomInstance(3, 100002);
    // An extension function stands in for instance creation, which the room brings later.
    AddExtensionFunction(0, "spawn", 0, [](CInstance*, CInstance*, int, RValue*, RValue&) {
        // The id is built from the number of instances before this one is added: with two in the
        // room the first new id is 100102. The number grows with each call, so no id is used
        // twice.
        AddRoomInstance(3, 100100 + static_cast<int32_t>(RoomInstances().size()));
        return true;
    });
    // With two instances at the start, the block runs twice and leaves four. The second case
    // starts with those four, because the room is not emptied in between, so it runs four times
    // and leaves eight.
    RunCases({{"n = 0; with (all) { spawn(); other.n += 1 } show(n, instance_count)", "2 4", ""},
              {"n = 0; with (3) { spawn(); other.n += 1 } show(n, instance_count)", "4 8", ""}});
    // The registered function would otherwise stay known by name to tests that run later.
    ClearExtensionFunctions();
}

TEST_F(Interpreter, ManyLocals) {
    // Ten locals check that the later slots work like the first ones. The second program reads i
    // and j back as 10 + 10 = 20. The first must fail on self.j, since a local never becomes a
    // variable of the instance.
    RunCases({{"var a, b, c, d, e, f, g, h, i, j; a = 1; b = 2; c = 3; d = 4; e = 5; f = 6; g = 7; "
               "h = 8; i = 9; j = 10; show(a + b + c + d + e + f + g + h + i + j, self.j)",
               "", "Unknown variable j"},
              {"var a, b, c, d, e, f, g, h, i, j; j = 10; i = j; show(i + j)", "20", ""}});
}

TEST_F(Interpreter, CompoundAssignmentKeepsTheValueOnFailure) {
    // RunCode is called directly here because RunCases would clear the variables between programs,
    // and the s set now has to be there for the next two.
    RunCode("s = 'x'");
    EXPECT_EQ(ErrorMessage(RunCode("s += 1").error), "Wrong type of arguments to +.");
    EXPECT_EQ(RunCode("show(s)").Output(), "x");
    // A compound assignment reads its target first, so an unset name is an error and is not
    // created with the value -1.
    EXPECT_EQ(ErrorMessage(RunCode("q -= 1").error), "Unknown variable q");
}

TEST_F(Interpreter, RunTimeErrorsAreLocated) {
    EXPECT_EQ(RunCode("x = 1;\r\nif (x) {\r\n    y = x + zz\r\n}").error,
              "Error in code at line 3:\r   \n    y = x + zz\r               ^\rat position 14: Unknown variable zz");
    // An expression is reported in a shorter form, without a line number or a caret line.
    EXPECT_EQ(RunCode("zz + 1", true).error, "Error in expression:zz + 1\r position 1: Unknown variable zz");
}

TEST_F(Interpreter, ExecutionEntryPoints) {
    CCode uncompiled("x = 1", false);
    RValue result;
    // Code that was never compiled has to be refused before anything is run, with an internal
    // error and not a crash.
    EXPECT_FALSE(ExecuteCode(&BlankInstance(), &BlankInstance(), uncompiled, result));
    EXPECT_EQ(ErrorMessage(Errors().text), "Internal Error: Executing non-compiled code.");

    CCode program("x = 'a' - yy", false);
    ASSERT_TRUE(Compile(program));
    // The program would fail on yy as well, so the message below proves that the missing instance
    // is noticed before any of it is evaluated.
    EXPECT_FALSE(ExecuteCode(nullptr, &BlankInstance(), program, result));
    EXPECT_EQ(ErrorMessage(Errors().text), "Internal Error: Executing code for nil instance.");

    // This entry point leaves the text "ERROR" as the result and keeps the error flag raised, so a
    // caller that ignores the return value can still notice the failure.
    EXPECT_FALSE(ExecuteCodeValue(&BlankInstance(), &BlankInstance(), program, result));
    EXPECT_EQ(result.text(), "ERROR");
    EXPECT_TRUE(ErrorFlag());

    const int before = Errors().error_occurred ? 1 : 0;
    // The mark is cleared first, so finding it set below can only be due to this run. The old
    // value is saved above and put back at the end of the block.
    Errors().error_occurred = false;
    EXPECT_FALSE(ExecuteCodeReport(&BlankInstance(), &BlankInstance(), program, result));
    // The reporting form uses the error up: the flag is down again afterwards, and the failure is
    // kept in error_last and error_occurred, where game code can read it.
    EXPECT_FALSE(ErrorFlag());
    EXPECT_TRUE(Errors().error_occurred);
    EXPECT_EQ(ErrorMessage(Errors().error_last), "Unknown variable yy");
    Errors().error_occurred = before != 0;

    CCode constant("2 + 3", true);
    ASSERT_TRUE(Compile(constant));
    EXPECT_EQ(constant.kind, CCode::kConstant);
    // Constant code runs without any instance, unlike the program above, because its value was
    // already worked out at compile time.
    EXPECT_TRUE(ExecuteCode(nullptr, nullptr, constant, result));
    EXPECT_EQ(result.real(), 5);

    CCode expression("x + 3", true);
    ASSERT_TRUE(Compile(expression));
    EXPECT_EQ(expression.kind, CCode::kExpression);
    BlankInstance().x = 4;
    EXPECT_TRUE(ExecuteCode(&BlankInstance(), &BlankInstance(), expression, result));
    EXPECT_EQ(result.real(), 7);
}

TEST_F(Interpreter, CallScriptRestoresArguments) {
    DefineScript("twice", "argument1 = 0; return argument0 * 2");
    // The store is filled with two recognisable values of different types, a string and a real, so
    // that a later check can tell whether the call put both back.
    ArgumentStore()[0] = RValue("keep");
    ArgumentStore()[1] = 11.0;
    const RValue args[] = {RValue(21.0)};
    RValue result;
    // The script is given one argument but also writes argument1, so putting back only as many
    // arguments as were passed would not be enough. The result is 21 * 2 = 42.
    ASSERT_TRUE(CallScript(FindScript("twice"), &BlankInstance(), &BlankInstance(), result, args, 1));
    EXPECT_EQ(result.real(), 42);
    EXPECT_EQ(ArgumentStore()[0].text(), "keep");
    EXPECT_EQ(ArgumentStore()[1].real(), 11);
    // Only one script is defined here, so index 99 names none. The call must then report failure
    // to its caller instead of running anything.
    EXPECT_FALSE(CallScript(99, &BlankInstance(), &BlankInstance(), result, args, 1));
}

}  // namespace
}  // namespace quillon::test
