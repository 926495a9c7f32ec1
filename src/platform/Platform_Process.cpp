/*
 * Starts child processes with posix_spawn and reads or changes a few properties of the current
 * process. RunProgram and OpenDocument go through Spawn, and children nobody waits for are
 * recorded in one process-wide list that the next Spawn clears of ended ones. RunChild is
 * separate: it builds its own environment and output redirection, and always reaps its child
 * before returning. The list has no lock, so calls that use it must not overlap between threads.
 */
#include "platform/Platform_Process.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <thread>

#include "platform/Platform_Path.h"

extern char** environ;

namespace quillon::platform {

namespace {

// Children started without waiting; collected later so that they do not linger as zombies.
std::vector<pid_t>& Unwaited() {
    static std::vector<pid_t> children;
    return children;
}

void CollectEndedChildren() {
    std::vector<pid_t>& children = Unwaited();
    // waitpid gives 0 while a child still runs. Its pid means it has just been reaped and -1 that
    // it can no longer be waited for, and in both cases the entry is dropped.
    std::erase_if(children, [](pid_t pid) { return waitpid(pid, nullptr, WNOHANG) != 0; });
}

bool Spawn(const std::string& program, const std::vector<std::string>& arguments,
           const std::filesystem::path& folder, pid_t& pid) {
    CollectEndedChildren();
    // The pointers borrow the caller's strings, which stay alive and unchanged until the spawn
    // call returns. The cast is needed only because the interface takes char*.
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(program.c_str()));
    for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The folder change happens in the child before the program is loaded, so the caller's own
    // folder stays as it is and a relative program path containing `/` is looked up from `folder`.
    if (!folder.empty()) posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
    bool search = program.find('/') == std::string::npos;
    int error = search ? posix_spawnp(&pid, program.c_str(), &actions, nullptr, argv.data(), environ)
                       : posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    return error == 0;
}

}  // namespace

std::vector<std::string> SplitCommandLine(std::string_view parameters) {
    std::vector<std::string> arguments;
    std::string current;
    // Kept apart from current.empty() so that a bare pair of quotes still yields an empty
    // argument.
    bool in_argument = false;
    bool quoted = false;
    for (size_t i = 0; i < parameters.size();) {
        char c = parameters[i];
        if ((c == ' ' || c == '\t') && !quoted) {
            if (in_argument) arguments.push_back(std::move(current));
            current.clear();
            in_argument = false;
            ++i;
            continue;
        }
        in_argument = true;
        if (c == '\\') {
            size_t count = 0;
            while (i < parameters.size() && parameters[i] == '\\') ++count, ++i;
            // Backslashes are special only before a quote. Three and a quote give one backslash
            // and a literal quote; two and a quote give one backslash, and the quote is left for
            // the next round, where it opens or closes a group.
            if (i < parameters.size() && parameters[i] == '"') {
                current.append(count / 2, '\\');
                if (count % 2 == 1) {
                    current += '"';
                    ++i;
                }
            } else {
                current.append(count, '\\');
            }
        } else if (c == '"') {
            // Inside quotes a doubled quote is one literal quote and the group stays open, so
            // `"a""b"` becomes `a"b`.
            if (quoted && i + 1 < parameters.size() && parameters[i + 1] == '"') {
                current += '"';
                i += 2;
            } else {
                quoted = !quoted;
                ++i;
            }
        } else {
            current += c;
            ++i;
        }
    }
    // The end of the text also ends an argument, even when its closing quote is missing.
    if (in_argument) arguments.push_back(std::move(current));
    return arguments;
}

bool RunProgram(const std::filesystem::path& program, std::string_view parameters,
                const std::filesystem::path& folder, bool wait,
                const std::function<void()>& between_polls) {
    pid_t pid = 0;
    if (!Spawn(program.string(), SplitCommandLine(parameters), folder, pid)) return false;
    if (!wait) {
        Unwaited().push_back(pid);
        return true;
    }
    // Polling instead of a blocking wait lets between_polls run on the calling thread. The
    // program's exit status is not kept: true means only that it was started.
    while (waitpid(pid, nullptr, WNOHANG) == 0) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        if (between_polls) between_polls();
    }
    return true;
}

bool OpenDocument(std::string_view document, std::string_view parameters,
                  const std::filesystem::path& folder) {
    std::filesystem::path file = ResolvePath(document);
    std::error_code error;
    bool exists = std::filesystem::exists(file, error);
    // Directories carry the execute bit too, so the regular-file test keeps them out of this
    // branch. The absolute path contains a `/`, so Spawn does not search PATH, and it still holds
    // after the child changes folder.
    if (exists && std::filesystem::is_regular_file(file, error) && access(file.c_str(), X_OK) == 0) {
        return RunProgram(std::filesystem::absolute(file, error), parameters, folder, false, {});
    }
    // A document that does not exist as a file, such as a web address, is passed on in its
    // original spelling rather than as a resolved path.
    std::string target = exists ? file.string() : std::string(document);
    if (target.starts_with('-')) target.insert(0, "./");  // never read as an option
    pid_t pid = 0;
    if (!Spawn("xdg-open", {target}, folder, pid)) return false;
    Unwaited().push_back(pid);
    return true;
}

bool SetProgramPriority(int level) {
    // Nice values for the Windows pairs of priority class and thread priority. The highest
    // level stays a time-sharing priority: a real-time class could starve the desktop.
    constexpr int kNice[] = {19, 2, 1, 0, -1, -10, -20};
    // Level -3 selects index 0 (nice 19), 0 selects index 3 (nice 0) and 3 selects index 6 (nice
    // -20); a level of 4 falls back to 0.
    int nice = (level >= -3 && level <= 3) ? kNice[level + 3] : 0;
    return setpriority(PRIO_PROCESS, 0, nice) == 0;
}

std::filesystem::path OwnExecutable() {
    std::error_code error;
    std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
    return error ? std::filesystem::path() : self;
}

size_t StackSize(size_t fallback) {
    rlimit limit{};
    if (getrlimit(RLIMIT_STACK, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY) {
        return static_cast<size_t>(limit.rlim_cur);
    }
    return fallback;
}

ChildRun RunChild(const std::filesystem::path& program, const std::vector<std::string>& arguments,
                  const std::map<std::string, std::string>& environment, const std::filesystem::path& out,
                  const std::filesystem::path& err, int stop_after_ms, int kill_after_ms) {
    std::map<std::string, std::string> merged;
    for (char** entry = environ; *entry != nullptr; ++entry) {
        const std::string text = *entry;
        // Only the first `=` separates name from value, so `A=b=c` gives the name `A` and the
        // value `b=c`.
        const size_t eq = text.find('=');
        if (eq != std::string::npos) merged[text.substr(0, eq)] = text.substr(eq + 1);
    }
    for (const auto& [key, value] : environment) merged[key] = value;
    std::vector<std::string> entries;
    for (const auto& [key, value] : merged) entries.push_back(key + "=" + value);
    std::vector<char*> envp;
    // Pointers are taken only after `entries` is complete, because a growing vector moves its
    // strings and would leave earlier pointers dangling. `words` below follows the same order.
    for (std::string& entry : entries) envp.push_back(entry.data());
    envp.push_back(nullptr);

    std::vector<std::string> words = {program.string()};
    words.insert(words.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (std::string& word : words) argv.push_back(word.data());
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    ChildRun run;
    if (spawned != 0) return run;
    run.started = true;

    int status = 0;
    const auto start = std::chrono::steady_clock::now();
    // Both time limits count from the start. A negative stop_after_ms turns the polite stop off,
    // but a negative kill_after_ms puts the deadline in the past and kills a child still running
    // at the first poll.
    const auto deadline = start + std::chrono::milliseconds(kill_after_ms);
    bool stopped = false;
    while (waitpid(pid, &status, WNOHANG) == 0) {
        const auto now = std::chrono::steady_clock::now();
        if (!stopped && stop_after_ms >= 0 && now > start + std::chrono::milliseconds(stop_after_ms)) {
            kill(pid, SIGTERM);
            stopped = true;
        }
        if (now > deadline) {
            kill(pid, SIGKILL);
            // SIGKILL cannot be caught, so this blocking wait collects the child and fills in its
            // final status.
            waitpid(pid, &status, 0);
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    // A child that handles SIGTERM and exits reports its own code; one ended by a signal gives -1.
    run.exit_status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

void SetEnvironment(const std::string& name, const std::optional<std::string>& value) {
    // An empty text still sets the variable, unlike no value, which removes it. The 1 allows an
    // existing value to be replaced.
    if (value) setenv(name.c_str(), value->c_str(), 1);
    else unsetenv(name.c_str());
}

// Level 1 of SetProgramPriority corresponds to -1, so a result of -1 is an ordinary value here.
int ProgramNice() {
    return getpriority(PRIO_PROCESS, 0);
}

}  // namespace quillon::platform
