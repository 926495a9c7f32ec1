// quillon: plays a game file, headless or in a window.
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

#include "app/Builtin_Tables.h"
#include "app/Command_Line.h"
#include "app/Input_Record.h"
#include "app/Runner_Form.h"
#include "code/Code_Constant.h"
#include "code/Code_Function.h"
#include "code/Code_Variable.h"
#include "debug/Code_Error.h"
#include "library/Function_File.h"
#include "platform/Platform.h"
#include "platform/Platform_Process.h"
#include "platform/Signals.h"
#include "runner/Option_Main.h"
#include "runner/Temp_Directory.h"
#include "runtime/Run_Main.h"

namespace fs = std::filesystem;
using namespace quillon;

namespace {

// The process's exit status. kStartupFailed covers both a recording or replay that could not start
// and a false LoadAndRun; kFatalError means the game did start but Errors().aborting was set by
// the end.
enum ExitStatus { kEndedNormally = 0, kStartupFailed = 1, kBadCommandLine = 2, kFatalError = 3 };

// The temporary directory goes with the process, however the run ends.
struct TempDirectoryGuard {
    ~TempDirectoryGuard() { RemoveTempDirectory(); }
};

int Run(const CommandLine& line) {
    platform::ChooseBackend(line.headless);
    platform::InstallStopHandlers();
    Control().max_steps = line.max_steps;
    // Either source is enough to turn secure mode on, so the command line cannot switch off a
    // stored preference; with the option given, the preference is not read.
    SecureMode() = line.secure || ReadSecureModePreference();

    // The game file is the program the player started, so "tempdir.txt" is looked for
    // beside it.
    const fs::path game = line.game.empty() ? platform::OwnExecutable() : fs::path(line.game);
    FileContext().parameters = {fs::absolute(game).string()};
    // Declared before the directory is created, so the early returns below remove it too; on a
    // full run it is destroyed after CleanUp.
    TempDirectoryGuard guard;
    CreateTempDirectory(fs::absolute(game).parent_path());
    RegisterBuiltins();
    std::string error;
    // An empty name means the option was not given. Recording starts first, and if it fails replay
    // is not tried, so the message shown belongs to the first failure.
    if ((!line.record.empty() && !StartRecording(line.record, error)) ||
        (!line.replay.empty() && !StartReplay(line.replay, error))) {
        ShowStartupError(error);
        return kStartupFailed;
    }

    const bool ran = LoadAndRun(game);
    // Comes before the test of `ran`, so a recording is ended even when start-up failed.
    StopInputRecording();
    if (!ran) return kStartupFailed;
    CleanUp();
    // LoadAndRun also returns true when the game broke off with an error, so only this flag tells
    // the two endings apart.
    return Errors().aborting ? kFatalError : kEndedNormally;
}

}  // namespace

int main(int argc, char** argv) {
    std::string error;
    const std::optional<CommandLine> line = ParseCommandLine(std::vector<std::string>(argv + 1, argv + argc), error);
    if (!line) {
        std::fprintf(stderr, "quillon: %s\n%s", error.c_str(), kUsage);
        return kBadCommandLine;
    }
    switch (line->action) {
        case CommandLine::Action::Help:
            std::fputs(kUsage, stdout);
            return kEndedNormally;
        case CommandLine::Action::Version:
            std::printf("quillon %s\n", QUILLON_VERSION_STRING);
            return kEndedNormally;
        case CommandLine::Action::ListFunctions:
            // The listings read the built-in tables, which must be filled first; no platform
            // backend or temporary directory is set up for them.
            RegisterBuiltins();
            ListFunctions(std::cout);
            return kEndedNormally;
        case CommandLine::Action::ListVariables:
            RegisterBuiltins();
            ListVariables(std::cout);
            return kEndedNormally;
        case CommandLine::Action::ListConstants:
            RegisterBuiltins();
            ListConstants(std::cout);
            return kEndedNormally;
        case CommandLine::Action::Run:
            break;
    }
    return Run(*line);
}
