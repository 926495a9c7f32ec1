// The compiler's phases: tokens, number values, folding, and every compile error with
// its message and position.
#include "code/Code_Main.h"
#include "code/Code_Phase1.h"
#include "code/Code_Phase2.h"
#include "debug/Code_Error.h"
#include "support/Code_Harness.h"

namespace quillon::test {
namespace {

class Compiler : public LanguageTest {};

// Collects token kinds until the end or the first bad symbol, and includes that last kind.
// NextToken moves pos forward itself, and positions count from 1. Both this helper and the
// position test below end their text with three blanks.
std::vector<int32_t> Kinds(std::string_view source) {
    std::string text(source);
    text += "   ";
    std::vector<int32_t> kinds;
    int32_t pos = 1;
    for (;;) {
        const RToken1 token = NextToken(text, pos);
        kinds.push_back(token.kind);
        // A bad token has to end the loop as well as the end token. That is why "a # b" gives {0,
        // -1} and its b is not listed.
        if (token.kind == kTokEnd || token.kind == kTokBad) return kinds;
    }
}

TEST(Lexer, TokenKinds) {
    struct Case {
        const char* source;
        std::vector<int32_t> kinds;
    };
    // Names are kind 0, numbers 1 and strings 2, and each list ends in -2 for the end or -1 for a
    // bad symbol. Keywords depend on case: IF is a name, if is 13. A single = shares kind 101 with
    // :=, and { shares 11 with begin. A line comment ends at either \r or \n, while an unclosed
    // block comment or string runs to the end of the text.
    const Case cases[] = {
        {"a:=b", {0, 101, 0, -2}},
        {"a=b", {0, 101, 0, -2}},
        {"a==b", {0, 206, 0, -2}},
        {"a<>b", {0, 207, 0, -2}},
        {"a< >b", {0, 204, 209, 0, -2}},
        {"x/*comment*/y", {0, 0, -2}},
        {"x//y\rz", {0, 0, -2}},
        {"x//y\nz", {0, 0, -2}},
        {"x /* never closed", {0, -2}},
        {"$FF $ff $", {1, 1, 1, -2}},
        {".5 a.b 1. 1.2.3", {1, 0, 112, 0, 1, 1, -2}},
        {"12abc", {1, 0, -2}},
        {"'say \"hi\"' \"it's\"", {2, 2, -2}},
        {"IF if Begin begin end", {0, 13, 0, 11, 12, -2}},
        {"and or not div mod xor var globalvar", {201, 202, 203, 214, 215, 216, 29, 30, -2}},
        {"&& || ! ^^ | & ^ ~ << >>", {201, 202, 203, 216, 217, 218, 219, 220, 221, 222, -2}},
        {"+= -= *= /= |= &= ^=", {102, 103, 104, 105, 114, 115, 116, -2}},
        {"( ) ; , [ ] . : { }", {106, 107, 108, 109, 110, 111, 112, 113, 11, 12, -2}},
        {"a # b", {0, -1}},
        {"a \xE9", {0, -1}},
        {"'unterminated", {2, -2}},
    };
    for (const Case& c : cases) EXPECT_EQ(Kinds(c.source), c.kinds) << c.source;
}

TEST(Lexer, TokenTextsAndPositions) {
    // Counting from 1, the first quote is at 3, the $ at 9 and the empty string at 16. A string's
    // position is that of its opening quote although its text leaves the quotes out, whereas a
    // hexadecimal token keeps its $ in the text.
    const std::string text = "  'a\"b' $1f x1 \"\"   ";
    int32_t pos = 1;
    const RToken1 quoted = NextToken(text, pos);
    EXPECT_EQ(quoted.text, "a\"b");
    EXPECT_EQ(quoted.pos, 3);
    const RToken1 hex = NextToken(text, pos);
    EXPECT_EQ(hex.text, "$1f");
    EXPECT_EQ(hex.pos, 9);
    const RToken1 name = NextToken(text, pos);
    EXPECT_EQ(name.text, "x1");
    const RToken1 empty = NextToken(text, pos);
    EXPECT_EQ(empty.kind, kTokString);
    EXPECT_EQ(empty.text, "");
    EXPECT_EQ(empty.pos, 16);
}

TEST(Resolution, NumberValues) {
    struct Case {
        const char* text;
        double value;
    };
    // Points after the first are skipped while the digits go on as decimals, so 1.2.3 becomes
    // 1.23. A lone $ has no digits and gives 0.
    const Case cases[] = {{"$1F", 31}, {"$", 0}, {"1.2.3", 1.23}, {".5", 0.5}, {"1.", 1},
                          {"$ff", 255}, {"007", 7}, {"0.1", 0.1}};
    // EXPECT_EQ compares doubles exactly, so the last bit counts. That matters because switch
    // labels are matched without the tolerance that == has.
    for (const Case& c : cases) EXPECT_EQ(NumberValue(c.text), c.value) << c.text;
    // Built digit by digit in double precision: 0.3 is 3 x 0.1.
    EXPECT_EQ(NumberValue("0.3"), 3 * 0.1);
}

TEST_F(Compiler, FoldingAndCodeKinds) {
    struct Case {
        const char* source;
        bool constant;
        const char* value;
    };
    // An empty expression is the constant 0, and text after a complete expression is ignored, so
    // "1 2" gives 1. A comparison folds to 1 or 0, so (1 < 2) * 3 is 3. x can change at run time,
    // which keeps x + 3 from folding.
    const Case cases[] = {
        {"2 + 3", true, "5"},      {"-2 * 3", true, "-6"},   {"2 - -3", true, "5"},
        {"x + 3", false, ""},      {"'a' + 'b'", true, "ab"}, {"(1 < 2) * 3", true, "3"},
        {"", true, "0"},           {"1 2", true, "1"},        {"3 * 'ab'", true, "ababab"},
        {"pi", true, "3.141592653589793"}, {"self", true, "-1"}, {"~0", true, "-1"},
    };
    for (const Case& c : cases) {
        CCode code(c.source, true);
        // Stopping at a failed compile keeps the lines below from reading the kind and constant of
        // code that was never compiled.
        ASSERT_TRUE(Compile(code)) << c.source << Errors().text;
        EXPECT_EQ(code.kind == CCode::kConstant, c.constant) << c.source;
        if (c.constant) {
            EXPECT_EQ(ShowText(code.constant), c.value) << c.source;
        }
    }
}

struct ErrorCase {
    const char* source;
    const char* message;
    int column;
};

TEST_F(Compiler, EveryCompileErrorWithItsPosition) {
    // The name scr has to exist as a script before the table runs: "scr = 3" must fail because a
    // script cannot be assigned to.
    DefineScript("scr", "return 1");
    // Columns count from 1. Type and division errors point at the right operand: in "x = 1 / 0"
    // that is the 0 in column 9. When the text ends too soon, the column is that of its last
    // character, as with 6 for "show(1". The long call has 17 arguments, and its error is placed
    // at the closing bracket: 5 + 17 + 16 characters come first, so column 39.
    const ErrorCase cases[] = {
        {"x = 1 # 2", "Unexpected symbol.", 7},
        {"x = \xE9", "Unexpected symbol.", 5},
        {"{a = 1} b = 2", "Program ends before end of the code.", 9},
        {"1 2", "Variable name expected.", 3},
        {"scr = 3", "Variable name expected.", 5},
        {"x = a.1", "Variable name expected.", 7},
        {"x = a.", "Variable name expected.", 6},
        {"x 1", "Assignment operator expected.", 3},
        {"show(1", "Symbol ) expected.", 6},
        {"show(1 2)", "Symbol , or ) expected.", 8},
        {"show(,)", "Unexpected symbol in expression.", 6},
        {"show(1,2,3,4,5,6,7,8,9,0,1,2,3,4,5,6,7)", "Wrong number of arguments to function or script.", 39},
        {"a[1,2,3] = 0", "Only 1- and 2-dimensional arrays are supported.", 7},
        {"a[1 2] = 0", "Symbol , or ] expected.", 5},
        {"a[1", "Symbol ] expected.", 3},
        {"var q = 1", "Unexpected symbol in expression.", 7},
        {"var q, speed", "Cannot redeclare a builtin variable.", 8},
        {"globalvar x;", "Cannot redeclare a builtin variable.", 11},
        {"do x += 1 while x < 10", "Keyword until expected.", 11},
        {"for i = 0; i < 3; i += 1) {}", "Symbol ( expected.", 5},
        {"for (i = 0; i < 3; i += 1 {}", "Symbol ) expected.", 27},
        {"switch v case 1:", "Symbol { expected.", 10},
        {"switch (v) { case 1 w = 1 }", "Symbol : expected.", 21},
        {"switch (v) { case 1: w = 1", "Symbol } expected.", 26},
        {"default w = 1", "Symbol : expected.", 9},
        {"if x", "Unexpected end of code reached.", 4},
        {"{ x = 1", "Symbol } expected.", 7},
        {"(x = 1", "Symbol ) expected.", 6},
        {"x = 3 +", "Unexpected symbol in expression.", 7},
        {"x = nosuch(1)", "Unknown function or script: nosuch", 5},
        {"x = 1 / 0", "Division by 0.", 9},
        {"x = 1 div 0", "Division by 0.", 11},
        {"x = 7 mod 0", "Modulo by 0.", 11},
        {"x = 'a' - 1", "Wrong type of arguments to -.", 11},
        {"x = 'a' + 1", "Wrong type of arguments to +.", 11},
        {"x = 'a' < 1", "Cannot compare arguments.", 11},
        {"x = 'ab' * 3", "Wrong type of arguments to *.", 12},
        {"x = -'a'", "Wrong type of arguments to unary operator.", 6},
        {"'s'.x = 1", "Left hand side must be a real value.", 1},
    };
    for (const ErrorCase& c : cases) {
        const CodeRun run = RunCode(c.source);
        EXPECT_FALSE(run.compiled) << c.source;
        EXPECT_EQ(ErrorMessage(run.error), c.message) << c.source;
        // The message and the column are checked apart. The colon and blank after the number stop
        // a column such as 1 from matching 11.
        EXPECT_NE(run.error.find("at position " + std::to_string(c.column) + ": "), std::string::npos)
            << c.source << " -> " << run.error;
    }
}

TEST_F(Compiler, LocatedTextOfProgramsAndExpressions) {
    // Lines are split at \r, so the \n after it belongs to the next line and takes up its column
    // 1. The 0 in the second line is therefore at position 10, not 9, and the quoted line starts
    // with that \n.
    EXPECT_EQ(RunCode("x = 1;\r\ny = 1 / 0;").error,
              "Error in code at line 2:\r   \ny = 1 / 0;\r           ^\rat position 10: Division by 0.");
    EXPECT_EQ(RunCode("1 +", true).error,
              "Error in expression:1 +\r position 3: Unexpected symbol in expression.");
    EXPECT_EQ(LocateError("a\nb c", true, 5, "m"), "Error in code at line 2:\r   a\nb c\r    ^\rat position 3: m");
    EXPECT_EQ(LocateError("", true, 4, "m"), "Error in code at line 1:\r   \r ^\rat position 0: m");
}

TEST_F(Compiler, DeepCodeIsAnErrorNotACrash) {
    // Brackets, a long chain of operators and nested statements each build depth in a different
    // way, and each must reach the limit as a compile error before the program stack runs out.
    const std::string parens = "x = " + std::string(5000, '(') + "1" + std::string(5000, ')');
    EXPECT_EQ(ErrorMessage(RunCode(parens).error), "Code nested too deeply.");
    std::string sum = "x = 1";
    // The operand is a variable, so the sum cannot be folded into one value and the tree gains a
    // level with each term.
    for (int i = 0; i < 5000; ++i) sum += " + y";
    EXPECT_EQ(ErrorMessage(RunCode(sum).error), "Code nested too deeply.");
    std::string ifs;
    for (int i = 0; i < 5000; ++i) ifs += "if 1 ";
    EXPECT_EQ(ErrorMessage(RunCode(ifs + "x = 1").error), "Code nested too deeply.");
    // The other side of the limit: 500 additions must still compile and run, giving 1 + 500 = 501.
    std::string fine = "x = 1";
    for (int i = 0; i < 500; ++i) fine += " + 1";
    EXPECT_EQ(RunCode(fine + "; show(x)").Output(), "501");
}

TEST_F(Compiler, RecompilingIsAnInternalError) {
    CCode code("x = 1", false);
    ASSERT_TRUE(Compile(code));
    // Compiling the same object twice is refused, but the first result must survive: the compiled
    // flag is still set after the failure.
    EXPECT_FALSE(Compile(code));
    EXPECT_EQ(ErrorMessage(Errors().text), "Internal Error: Recompiling compiled code.");
    EXPECT_TRUE(code.compiled);
}

TEST_F(Compiler, SourceIsKeptScrambled) {
    const std::string text = "show('secret text')";
    CCode code(text, false);
    EXPECT_EQ(code.Source(), text);
    // Source() gives the text back, while the stored field must not contain it in readable form.
    // The two checks together show that the text is turned back only on request.
    EXPECT_EQ(code.source.find("secret"), std::string::npos);
    std::string every;
    // The counter is an int because a char could not reach 256 to end the loop. The string holds
    // all the byte values once, including 0, so the round trip is checked for each of them.
    for (int i = 0; i < 256; ++i) every += static_cast<char>(i);
    EXPECT_EQ(UnscrambleSource(ScrambleSource(every)), every);
    EXPECT_NE(ScrambleSource(every), every);
}

TEST_F(Compiler, ScopesAreFixedAtCompileTime) {
    CCode code("self.x = x; var a; a = global.b", false);
    ASSERT_TRUE(Compile(code));
    const RToken& root = *code.root;
    // The three statements become three children, with the var declaration as one of them. The
    // count is asserted first because the lines below index into the children.
    ASSERT_EQ(root.count(), 3);
    const RToken& selfX = root.children[0].children[0];
    EXPECT_EQ(selfX.kind, kNodeFixedVariable);
    EXPECT_EQ(selfX.scope, -1);
    // A bare name that is not declared gets scope -6, unlike the explicit self.x with -1. After
    // the var statement a gets scope -7 and slot 0, being the first declared local, and global.b
    // gets -5.
    EXPECT_EQ(root.children[0].children[1].scope, -6);
    const RToken& local = root.children[2].children[0];
    EXPECT_EQ(local.scope, -7);
    EXPECT_EQ(local.slot, 0);
    EXPECT_EQ(root.children[2].children[1].scope, -5);
}

TEST_F(Compiler, SwitchKeepsLabelsInSourceOrder) {
    CCode code("switch (v) { case 1: case 2: w = 0; break; default: w = 1 }", false);
    ASSERT_TRUE(Compile(code));
    const RToken& node = code.root->children[0];
    ASSERT_EQ(node.kind, kNodeSwitch);
    std::vector<int32_t> kinds;
    // The switch node is flat: the value comes first, then labels and statements side by side in
    // source order. A label owns no statements, so running on from one case into the next is
    // simply going on through the list.
    for (const RToken& child : node.children) kinds.push_back(child.kind);
    EXPECT_EQ(kinds, (std::vector<int32_t>{kNodeFixedVariable, kNodeCase, kNodeCase, kNodeAssign,
                                           kNodeBreak, kNodeDefault, kNodeAssign}));
}

TEST_F(Compiler, ParsesForgivingForms) {
    // These forms look wrong but are part of the language: a missing comma in a var list, a comma
    // before a closing bracket, an empty index, and semicolons with nothing between them. Any
    // tightening of the parser has to keep accepting them.
    const char* programs[] = {
        "var a, b c; a = 1; b = 2; c = 3; show(a + b + c)",
        "if 1 then show(1) else show(2)",
        "while 0 do x = 1",
        "with (self) do x = 1",
        "show(1,)",
        "a[] = 1; show(a)",
        "a[1,] = 2; show(a[1])",
        "begin x = 1 end",
        "{x = 1};;",
        "do x += 1 until x > 10",
    };
    for (const char* program : programs) {
        const CodeRun run = RunCode(program);
        // Only compiling and running without error is checked here. The values shown by these
        // programs are not compared.
        EXPECT_TRUE(run.compiled && run.executed) << program << run.error;
    }
}

}  // namespace
}  // namespace quillon::test
