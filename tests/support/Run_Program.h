// Runs a built program as a child process and collects what it printed.
#pragma once

#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace quillon::test {

struct ProgramResult {
    int exit_status = -1;  // -1 when the program did not exit normally (a crash)
    std::string out;
    std::string err;
};

// Runs `program` with `args`; `environment` entries are added to or replace the current
// environment. Gives up after `timeoutSeconds` (the program is killed, exit_status -1).
// With `terminateAfterMs` ≥ 0 the program is sent SIGTERM once that time has passed.
ProgramResult RunProgram(const std::string& program, const std::vector<std::string>& args,
                         const std::map<std::string, std::string>& environment = {},
                         int timeoutSeconds = 60, int terminateAfterMs = -1);

// Creates a fresh empty folder of a random name in the system's temporary folder, open to
// its owner alone.
std::filesystem::path CreateScratchFolder();

// A fresh empty folder, removed with its contents when the object goes.
class ScratchFolder {
public:
    ScratchFolder();
    ~ScratchFolder();
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;
    const std::filesystem::path& path() const { return path_; }
    bool empty() const;

private:
    std::filesystem::path path_;
};

void WriteFile(const std::filesystem::path& path, const std::vector<uint8_t>& bytes);

}  // namespace quillon::test
