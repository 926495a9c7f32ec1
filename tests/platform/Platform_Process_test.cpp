/*
 * Checks how a command line is split into arguments and how programs and documents are started.
 * SplitCommandLine follows the Windows quoting rules and keeps characters such as $ and | as plain
 * text. RunProgram starts a program in a given folder and can wait for it, running a callback
 * meanwhile. OpenDocument returns without waiting, so its test polls for the result.
 */
#include "platform/Platform_Process.h"

#include <chrono>
#include <thread>

#include "library/Builtin_Test_Util.h"

namespace quillon::test {
namespace {

namespace fs = std::filesystem;
using Args = std::vector<std::string>;

TEST(CommandLine, SplitsAsWindowsProgramsDo) {
    struct Case { const char* line; Args args; };
    const Case cases[] = {
        {"", {}},
        {"  a   b\tc ", {"a", "b", "c"}},
        {"\"two words\" x", {"two words", "x"}},
        {"pre\"fix mid\"post", {"prefix midpost"}},
        {"\"\"", {""}},
        {"a\\b\\\\c", {"a\\b\\\\c"}},            // backslashes before no quote stay
        {"\\\"quoted\\\"", {"\"quoted\""}},       // \" is a quote
        {"\"a\\\\\" b", {"a\\", "b"}},            // 2n backslashes before a quote are n
        {"\"say \"\"hi\"\"\"", {"say \"hi\""}},   // "" inside quotes is a quote
        {"$(id) `x` ;y |z", {"$(id)", "`x`", ";y", "|z"}},
        {"\"unclosed arg", {"unclosed arg"}},
    };
    for (const Case& c : cases) EXPECT_EQ(platform::SplitCommandLine(c.line), c.args) << c.line;
}

using Processes = BuiltinTest;

TEST_F(Processes, ProgramsRunInTheirFolderAndMayBeAwaited) {
    fs::create_directory("work");
    int polls = 0;
    // The quotes make the whole script one argument for -c. The sleep of 0.2 seconds keeps the
    // program alive long enough for the callback to run at least twice.
    EXPECT_TRUE(platform::RunProgram("sh", "-c \"sleep 0.2; pwd > here.txt\"", folder_ / "work", true,
                                     [&] { ++polls; }));
    EXPECT_EQ(ReadFile("work/here.txt"), (folder_ / "work").string() + "\n");
    EXPECT_GE(polls, 2);
    EXPECT_FALSE(platform::RunProgram("/no/such/program", "", folder_, true, {}));
    EXPECT_FALSE(platform::RunProgram("no-such-program-in-path", "", folder_, false, {}));
}

TEST_F(Processes, OpeningAnExecutableRunsItWithItsParameters) {
    WriteFile("tool.sh", "#!/bin/sh\necho \"$1|$2\" > result.txt\n");
    fs::permissions("tool.sh", fs::perms::owner_all);
    // TOOL.SH has to find tool.sh, and the quoted part has to arrive as $1 alone.
    ASSERT_TRUE(platform::OpenDocument("TOOL.SH", "\"a b\" c", folder_));
    // The document opens without waiting; give it a bounded time to appear.
    for (int i = 0; i < 200 && ReadFile("result.txt").empty(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(25));
    EXPECT_EQ(ReadFile("result.txt"), "a b|c\n");
}

}  // namespace
}  // namespace quillon::test
