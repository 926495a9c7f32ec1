// The runner's command line.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace quillon {

struct CommandLine {
    enum class Action { Run, ListFunctions, ListVariables, ListConstants, Version, Help };
    Action action = Action::Run;
    std::string game;  // empty: search the runner's own executable
    bool headless = false;
    bool secure = false;
    std::optional<long long> max_steps;
    std::string record;  // --record FILE
    std::string replay;  // --replay FILE
};

// Parses the arguments after the program name; nullopt (with `error` set) when they are
// not understood.
std::optional<CommandLine> ParseCommandLine(const std::vector<std::string>& args, std::string& error);

extern const char* const kUsage;

}  // namespace quillon
