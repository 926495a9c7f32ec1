// Running code from a string or a file, and variables by name, through compiled code as a
// game calls them.
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "debug/Code_Error.h"
#include "library/Builtin_Call.h"
#include "runner/Option_Main.h"
#include "support/Code_Harness.h"

namespace quillon::test {
namespace {

// Adds nothing to LanguageTest. It names the suite and serves as the base that ExecuteFile extends
// with a working directory.
class CodeExecution : public LanguageTest {};

// One row is a whole program with its complete expected result. Both texts are compared exactly,
// so an error of "" also asserts that nothing was reported.
struct Case {
    const char* code;
    const char* output;  // what show() printed
    const char* error;   // the last reported error, "" for none
};

// Runs each row as its own program. The run must count as executed even in rows that expect an
// error, because a failure inside the executed string or file is reported while the calling code
// carries on. The checks are EXPECT ones, so one failing row does not hide the rows after it.
void RunCases(const std::vector<Case>& cases) {
    for (const Case& c : cases) {
        // Without this, an error left by the row before would be read back by a row that expects
        // none.
        ClearErrors();
        const CodeRun run = RunCode(c.code);
        EXPECT_TRUE(run.executed) << c.code << "\n" << run.error;
        EXPECT_EQ(run.Output(), c.output) << c.code;
        EXPECT_EQ(ReportedError(), c.error) << c.code;
    }
}

// Arguments after the first become argument0, argument1 and so on inside the executed code, and
// one that was not passed reads 0 there. In the second row the sum is 1 + 2 + 0 = 3 although the
// caller's argument2 is 5, and the caller still sees 7 9 5 afterwards.
TEST_F(CodeExecution, StringResultsAndTheCallersArguments) {
    // The nested call returns 9 * 10 = 90. The script then reads its own argument0 again, so
    // scr_exec(3) gives 3 * 1000 + 90 = 3090; had the 9 stayed in place, the result would be 9090.
    DefineScript("scr_exec", "r = execute_string('return argument0 * 10', 9); return argument0 * 1000 + r");
    RunCases({
        {"show(execute_string(\"return argument0 + 1\", 4))", "5", ""},
        {"argument0 = 7; argument1 = 9; argument2 = 5;"
         "r = execute_string(\"return argument0 + argument1 + argument2\", 1, 2);"
         "show(r, argument0, argument1, argument2)",
         "3 7 9 5", ""},
        // The last call statement gives the result when nothing returns; else it stays 0.
        {"show(execute_string(\"abs(-3)\"), execute_string(\"a = 1\"))", "3 0", ""},
        {"x = 5; execute_string(\"x += 1; other.y = x\"); show(x, y)", "6 6", ""},
        {"execute_string(); show(1)", "1", ""},
        {"show(execute_string(\"return execute_string('return argument0 * 2', argument0 + 1)\", 4))", "10", ""},
        {"show(scr_exec(3))", "3090", ""},
        {"show(execute_string(\"exit; return 1\"))", "0", ""},
        // The executed code has locals of its own.
        {"var v; v = 3; show(execute_string(\"var v; v = 4; return v\"), v)", "4 3", ""},
    });
}

// A run that fails gives 0, even when an earlier statement had a result: abs(1) comes before the
// bad addition in the second row, yet 0 is shown. The first row also proves that the caller's
// local v cannot be seen from the executed code.
TEST_F(CodeExecution, RunTimeErrorsAreReportedAndTheCallerGoesOn) {
    RunCases({
        {"var v; v = 3; show(execute_string(\"return v\"), v)", "0 3",
         "Error in code at line 1:\r   return v\r         ^\rat position 8: Unknown variable v"},
        {"show(execute_string(\"abs(1); s = 'a'; s += 1\"), 2)", "0 2",
         "Error in code at line 1:\r   abs(1); s = 'a'; s += 1\r                        ^\rat position 23: Wrong type of arguments to +."},
    });
}

// Code that does not compile gives 0 as well, but its message has an extra heading that says a
// string was being compiled.
TEST_F(CodeExecution, CompileErrorsAreShownWithTheirLocatedMessage) {
    RunCases({{"r = execute_string(\"x = \"); show(r, 1)", "0 1",
               "COMPILATION ERROR in string to be executed\r"
               "Error in code at line 1:\r   x = \r     ^\rat position 4: Unexpected symbol in expression."}});
    // The calling code records its own later errors afresh.
    const CodeRun run = RunCode("execute_string(\"x = \"); y = 'a' + 1");
    // Here the run does fail, unlike in the table rows, because the bad addition stands in the
    // calling code itself and not in the executed string.
    EXPECT_FALSE(run.executed);
    EXPECT_EQ(ErrorMessage(run.error), "Wrong type of arguments to +.");
    // The error has to quote the caller's own source, not the "x = " that failed to compile just
    // before.
    EXPECT_NE(run.error.find("y = 'a' + 1"), std::string::npos) << run.error;
}

// Gives each test a fresh directory named after it and makes that the current one, so the relative
// names in the test code find what Write put there. The current directory belongs to the whole
// process, so two of these tests must not run at once in one process.
class ExecuteFile : public CodeExecution {
protected:
    void SetUp() override {
        CodeExecution::SetUp();
        dir_ = std::filesystem::temp_directory_path() /
               (std::string("quillon_exec_") + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // A run that was cut off before TearDown may have left files behind, and missing.txt has
        // to be really absent.
        std::filesystem::remove_all(dir_);
        // Creates dir_ on the way. The folder inside it is there to be passed to execute_file,
        // which must treat a directory like a missing file.
        std::filesystem::create_directories(dir_ / "folder");
        previous_ = std::filesystem::current_path();
        std::filesystem::current_path(dir_);
    }
    // Leaves the directory before deleting it, since some platforms refuse to remove the current
    // directory of a process.
    void TearDown() override {
        std::filesystem::current_path(previous_);
        std::filesystem::remove_all(dir_);
        CodeExecution::TearDown();
    }
    // Binary mode keeps the line endings exactly as given, where text mode would rewrite them on
    // Windows. The temporary stream closes at the end of the statement, so the file is complete
    // before any code reads it.
    static void Write(const char* name, std::string_view bytes) {
        std::ofstream(name, std::ios::binary) << bytes;
    }
    std::filesystem::path dir_, previous_;
};

// With the arguments 3 and 10, code.txt computes a = 3, b = 6, c = 7 and returns 7 + 10 = 17. Its
// lines end in CR LF, LF and CR in turn, without semicolons, so each ending has to separate two
// statements.
TEST_F(ExecuteFile, LinesEndingEveryWayAreJoined) {
    Write("code.txt", "a = argument0\r\nb = a * 2\nc = b + 1\rreturn c + argument1");
    Write("Mixed.TXT", "return 'mixed'\n");
    Write("empty.txt", "");
    Write("bad.txt", "a = 1\r\nb = = 2\r\n");
    RunCases({
        {"argument0 = 8; show(execute_file(\"code.txt\", 3, 10), argument0)", "17 8", ""},
        // Names go through the path layer: backslashes and any letter case.
        {"show(execute_file(\".\\\\mixed.txt\"))", "mixed", ""},
        {"show(execute_file(\"empty.txt\"), 1)", "0 1", ""},
        // The line feed of a CR LF pair is gone, so the error shows the second line alone.
        {"show(execute_file(\"bad.txt\"), 1)", "0 1",
         "COMPILATION ERROR in file to be executed\r"
         "Error in code at line 2:\r   b = = 2\r      ^\rat position 5: Unexpected symbol in expression."},
        {"show(execute_file(\"missing.txt\", 1), 2)", "0 2", "Trying to execute non-existing file."},
        {"show(execute_file(\"folder\"), 2)", "0 2", "Trying to execute non-existing file."},
        {"execute_file(); show(1)", "1", ""},
    });
}

// Reading a name or an element that was never set gives 0 without an error, so only the exists
// function tells a missing variable from a stored 0. The one-index form does not look into row 1:
// after m[1, 2] = 5, index 2 alone reads 0.
TEST_F(CodeExecution, GlobalVariablesByName) {
    RunCases({
        {"variable_global_set(\"a\", 1); show(global.a)", "1", ""},
        {"global.b = 'two'; show(variable_global_get(\"b\"), variable_global_exists(\"b\"),"
         "variable_global_exists(\"never_set\"), variable_global_get(\"never_set\"))",
         "two 1 0 0", ""},
        {"variable_global_array_set(\"arr\", 3, 7); show(global.arr[3], variable_global_array_get(\"arr\", 3),"
         "variable_global_array_get(\"arr\", 4), variable_global_array_get(\"nothing\", 2))",
         "7 7 0 0", ""},
        {"variable_global_array2_set(\"m\", 1, 2, 5); show(global.m[1, 2], variable_global_array2_get(\"m\", 1, 2),"
         "variable_global_array_get(\"m\", 2))",
         "5 5 0", ""},
        // Indices are rounded, halves to the even neighbour.
        {"variable_global_array_set(\"r\", 1.5, 9); show(global.r[2], variable_global_array_get(\"r\", 2.4))", "9 9",
         ""},
        // Built-in variables live elsewhere, and a global of that name is a stored entry.
        {"x = 3; show(variable_global_exists(\"x\"), variable_global_get(\"x\"))", "0 0", ""},
        {"score = 4; variable_global_set(\"score\", 6); show(global.score, score)", "6 4", ""},
        {"globalvar g; g = 8; show(variable_global_get(\"g\"))", "8", ""},
    });
}

// The local functions reach built-in variables where the global ones do not: setting "score" here
// changes the game's score itself, while variable_global_set makes a separate entry. Reading "m"
// without an index after m[1, 2] = 4 gives 0, not the element.
TEST_F(CodeExecution, LocalVariablesByName) {
    RunCases({
        {"variable_local_set(\"v\", 's'); show(v, variable_local_exists(\"v\"), variable_local_exists(\"zz_none\"))",
         "s 1 0", ""},
        {"m[1, 2] = 4; show(variable_local_array2_get(\"m\", 1, 2), variable_local_get(\"m\"))", "4 0", ""},
        {"variable_local_array_set(\"q\", 2, 8); variable_local_array2_set(\"q\", 1, 0, 6);"
         "show(q[2], variable_local_array_get(\"q\", 2), q[1, 0])",
         "8 8 6", ""},
        // Built-in variables are reached by name, game-wide ones too.
        {"x = 12; show(variable_local_get(\"x\"), variable_local_exists(\"x\"))", "12 1", ""},
        {"variable_local_set(\"x\", 3); variable_local_set(\"score\", 40); show(x, score, variable_local_get(\"score\"))",
         "3 40 40", ""},
        {"alarm[2] = 5; show(variable_local_array_get(\"alarm\", 2))", "5", ""},
        // A read-only built-in stays as it is, silently.
        {"i = id; variable_local_set(\"id\", i + 7); show(id == i)", "1", ""},
        // The global store is not self's.
        {"global.gv = 1; show(variable_local_exists(\"gv\"))", "0", ""},
        // With nested execution the executed code's self is the caller's.
        {"execute_string(\"variable_local_set('w', 2)\"); show(w)", "2", ""},
    });
}

// Index 32000 is the first one refused, in either dimension. Rounding comes before the check, so
// 32000.4 is refused too. A refused set must not leave an empty variable behind, which is why
// those rows ask whether the name exists, and the calling code goes on after the error.
TEST_F(CodeExecution, ArrayIndexLimits) {
    RunCases({
        {"variable_global_array_set(\"big\", 32000, 1); show(variable_global_exists(\"big\"))", "0",
         "Array index >= 32000"},
        {"variable_local_array2_set(\"big\", 1, 32000, 1); show(variable_local_exists(\"big\"))", "0",
         "Array index >= 32000"},
        {"global.big[1] = 3; show(variable_global_array_get(\"big\", 32000.4))", "0", "Array index >= 32000"},
        {"big[0, 5] = 3; show(variable_local_array2_get(\"big\", 32000, 5))", "0", "Array index >= 32000"},
        // Negative indices name no element: gets read 0 silently, sets write nothing.
        {"global.neg = 1; show(variable_global_array_get(\"neg\", -1), variable_global_array2_get(\"neg\", -1, 0))",
         "0 0", ""},
        {"variable_global_array_set(\"neg2\", -1, 1); show(variable_global_exists(\"neg2\"))", "0",
         "Negative array index"},
        {"variable_local_array2_set(\"neg3\", 2, -1, 1); show(variable_local_exists(\"neg3\"))", "0",
         "Negative array index"},
    });
}

// With this setting the exists functions answer 1 for names that were never set, so game code can
// no longer use them to detect a first use. Reading such a name still gives 0.
TEST_F(CodeExecution, UninitialisedAsZeroMakesEveryNameExist) {
    Settings().uninitialised_zero = true;
    RunCases({{"show(variable_global_exists(\"nothing_a\"), variable_local_exists(\"nothing_b\"),"
               "variable_global_get(\"nothing_a\"))",
               "1 1 0", ""}});
}

}  // namespace
}  // namespace quillon::test
