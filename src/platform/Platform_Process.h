// Starting programs and opening documents, and what the program knows of its own
// process: its file, its stack size and its priority.
//
// Programs are started with posix_spawn and an argument vector, never through a shell, so
// nothing in a game's text can change which program runs or add commands. Documents and
// web addresses are handed to xdg-open.
#pragma once

#include <cstddef>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quillon::platform {

// Splits the parameter part of a Windows command line into arguments, as Windows programs
// do: blanks separate arguments, double quotes group blanks into one argument, `\"` is a
// literal quote and 2n backslashes before a quote are n backslashes.
std::vector<std::string> SplitCommandLine(std::string_view parameters);

// Starts `program` (a path; a name without `/` is searched in PATH) with the arguments of
// `parameters` in `folder`. With `wait`, returns only when the program has ended, calling
// `between_polls` (when given) every 50 ms meanwhile. False when it could not be started.
bool RunProgram(const std::filesystem::path& program, std::string_view parameters,
                const std::filesystem::path& folder, bool wait,
                const std::function<void()>& between_polls);

// Opens `document` as the desktop would: an executable file is run with `parameters`;
// anything else (a file or a web address) goes to xdg-open, which takes no parameters.
// Does not wait. False when nothing could be started.
bool OpenDocument(std::string_view document, std::string_view parameters,
                  const std::filesystem::path& folder);

// Sets the scheduling priority of the calling thread for a level from -3 (idle) to 3
// (the highest); other values mean normal. Raising it needs the privilege to do so;
// without it the priority stays as it was and the result is false.
bool SetProgramPriority(int level);

// The running program's own file; empty when the system cannot tell.
std::filesystem::path OwnExecutable();

// The size limit of the main thread's stack, or `fallback` when it is unlimited or
// unknown.
size_t StackSize(size_t fallback);

// A program run to its end by RunChild.
struct ChildRun {
    bool started = false;
    int exit_status = -1;  // -1 when it did not exit normally (a crash, a signal, the time limit)
};

// Runs `program` (a path) with `arguments`, never through a shell, with `environment`
// entries added to or replacing the current environment; its standard input is empty
// and its standard output and error go to the files `out` and `err`. When
// `stop_after_ms` is 0 or more it is asked to stop after that time, as the desktop asks
// at logout; after `kill_after_ms` it is killed. Returns once it has ended. The tests
// start the built programs this way.
ChildRun RunChild(const std::filesystem::path& program, const std::vector<std::string>& arguments,
                  const std::map<std::string, std::string>& environment, const std::filesystem::path& out,
                  const std::filesystem::path& err, int stop_after_ms, int kill_after_ms);

// Sets a variable of the process's environment (none removes it); the paths of this
// layer that follow the environment, and the programs started afterwards, see it.
void SetEnvironment(const std::string& name, const std::optional<std::string>& value);

// The scheduling priority SetProgramPriority left, as the system's nice value: -20 (the
// highest) to 19 (the lowest).
int ProgramNice();

}  // namespace quillon::platform
