/*
 * Captures a child program's output in two files of a scratch folder and reads them back into the
 * result. The folder is removed when its owning object goes, so the files must be read before
 * RunProgram returns. Folder names are drawn at random until one can be created.
 */
#include "support/Run_Program.h"

#include <fstream>
#include <random>
#include <sstream>
#include <stdexcept>

#include "platform/Platform_Process.h"

namespace fs = std::filesystem;

namespace quillon::test {

namespace {
std::string Slurp(const fs::path& path) {
    std::ifstream file(path, std::ios::binary);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}
}  // namespace

ProgramResult RunProgram(const std::string& program, const std::vector<std::string>& args,
                         const std::map<std::string, std::string>& environment, int timeoutSeconds,
                         int terminateAfterMs) {
    ScratchFolder capture;
    const fs::path outPath = capture.path() / "out", errPath = capture.path() / "err";

    // The caller's limit is in seconds and RunChild takes milliseconds, so 60 goes in as 60000.
    const platform::ChildRun run = platform::RunChild(program, args, environment, outPath, errPath, terminateAfterMs,
                                                      timeoutSeconds * 1000);
    if (!run.started) throw std::runtime_error("cannot start " + program);
    ProgramResult result;
    result.exit_status = run.exit_status;
    result.out = Slurp(outPath);
    result.err = Slurp(errPath);
    return result;
}

fs::path CreateScratchFolder() {
    // Creating the folder fails when the name is taken; then another name is drawn.
    static std::mt19937_64 random{std::random_device{}()};
    for (int attempt = 0; attempt < 100; ++attempt) {
        // Other failures, such as a missing parent folder, also lead to another draw, so the limit
        // of 100 keeps the loop from running forever.
        std::error_code error;
        fs::path candidate = fs::temp_directory_path() / ("quillon_test_" + std::to_string(random()));
        if (fs::create_directory(candidate, error)) {
            fs::permissions(candidate, fs::perms::owner_all, error);
            return candidate;
        }
    }
    throw std::runtime_error("cannot make a scratch folder");
}

ScratchFolder::ScratchFolder() : path_(CreateScratchFolder()) {}

ScratchFolder::~ScratchFolder() {
    // The error_code form reports a failed removal without throwing; an exception leaving a
    // destructor would end the test program.
    std::error_code error;
    fs::remove_all(path_, error);
}

bool ScratchFolder::empty() const { return fs::is_empty(path_); }

void WriteFile(const fs::path& path, const std::vector<uint8_t>& bytes) {
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

}  // namespace quillon::test
