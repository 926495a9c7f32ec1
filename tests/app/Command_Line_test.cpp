/*
 * Checks ParseCommandLine, whose result tests true and carries the parsed fields, or tests false
 * and leaves a message in the error string. One test covers accepted arguments, the other argument
 * lists that must be refused.
 */
#include "app/Command_Line.h"

#include <gtest/gtest.h>

namespace quillon {
namespace {

TEST(CommandLine, AcceptsEveryOption) {
    std::string error;
    auto line = ParseCommandLine({"--headless", "--max-steps", "5", "--secure", "game.exe"}, error);
    ASSERT_TRUE(line) << error;
    EXPECT_TRUE(line->headless);
    EXPECT_TRUE(line->secure);
    EXPECT_EQ(line->max_steps, 5);
    EXPECT_EQ(line->game, "game.exe");
    EXPECT_EQ(line->action, CommandLine::Action::Run);

    struct Case { const char* arg; CommandLine::Action action; };
    const Case actions[] = {
        {"--list-functions", CommandLine::Action::ListFunctions},
        {"--list-variables", CommandLine::Action::ListVariables},
        {"--list-constants", CommandLine::Action::ListConstants},
        {"--version", CommandLine::Action::Version},
        {"--help", CommandLine::Action::Help},
    };
    for (const Case& c : actions) {
        auto parsed = ParseCommandLine({c.arg}, error);
        ASSERT_TRUE(parsed) << c.arg;
        EXPECT_EQ(parsed->action, c.action) << c.arg;
    }
    // No arguments at all is a valid line with an empty game name, so that case is left to the
    // caller.
    auto bare = ParseCommandLine({}, error);
    ASSERT_TRUE(bare);
    EXPECT_TRUE(bare->game.empty());
}

TEST(CommandLine, RejectsWhatItDoesNotUnderstand) {
    // "5x" must fail as a whole rather than be read as 5. Each list needs at least one argument,
    // because the failure message prints args[0].
    const std::vector<std::vector<std::string>> bad = {
        {"--max-steps"}, {"--max-steps", "x"}, {"--max-steps", "-1"}, {"--max-steps", "5x"},
        {"--fullscreen"}, {"a.exe", "b.exe"},
    };
    for (const auto& args : bad) {
        // Fresh for each case, so a message from an earlier one cannot satisfy the check below.
        std::string error;
        EXPECT_FALSE(ParseCommandLine(args, error)) << args[0];
        EXPECT_FALSE(error.empty());
    }
}

}  // namespace
}  // namespace quillon
