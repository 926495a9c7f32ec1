/*
 * Makes one uniquely named directory for this process and hands out unused file names inside it.
 * Creation tries the chosen base, then /tmp, then the current directory; the first that works is
 * kept in a single function-local state that the other calls read. File names are joined to that
 * stored directory, so creation has to come before them. Removal empties the stored path, which is
 * how a second removal knows there is nothing to do.
 */
#include "runner/Temp_Directory.h"

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <random>
#include <system_error>

#include "platform/Message_Box.h"

namespace fs = std::filesystem;

namespace quillon {

namespace {

struct TempState {
    fs::path directory;
    fs::path base;
    std::mt19937 random{static_cast<unsigned>(std::chrono::steady_clock::now().time_since_epoch().count())};
};

TempState& State() {
    static TempState state;
    return state;
}

int RandomNumber() { return std::uniform_int_distribution<int>(0, 99999)(State().random); }

bool Exists(const fs::path& path) {
    std::error_code error;
    // symlink_status does not follow links, so even a dangling link counts as taken and its name
    // is passed over.
    return fs::exists(fs::symlink_status(path, error));
}

fs::path ChooseBase(const fs::path& programFolder) {
    std::ifstream file(programFolder / "tempdir.txt");
    if (file) {
        std::string line;
        std::getline(file, line);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        // An empty first line gives an empty base, which CreateUnder refuses; /tmp is then tried
        // next, not the environment variables.
        return line;
    }
    for (const char* name : {"TMPDIR", "TMP", "TEMP"}) {
        if (const char* value = std::getenv(name); value != nullptr && *value != '\0') return value;
    }
    return "/tmp";
}

bool CreateUnder(const fs::path& base) {
    if (base.empty()) return false;
    fs::path candidate;
    do {
        candidate = base / ("ql_ttt_" + std::to_string(RandomNumber()));
    } while (Exists(candidate));
    std::error_code error;
    fs::create_directories(candidate, error);
    if (error || !fs::is_directory(candidate, error)) return false;
    // Stored as an absolute path so that a later change of the working directory does not redirect
    // it.
    State().directory = fs::absolute(candidate, error);
    if (error) State().directory = candidate;
    State().base = base;
    return true;
}

}  // namespace

bool CreateTempDirectory(const fs::path& programFolder) {
    const fs::path base = ChooseBase(programFolder);
    std::error_code error;
    if (CreateUnder(base) || CreateUnder("/tmp") || CreateUnder(fs::current_path(error))) return true;
    platform::ShowMessageBox("Failed to create temp dir. This can cause serious problems with sounds, etc.");
    return false;
}

void RemoveTempDirectory() {
    fs::path& directory = State().directory;
    if (directory.empty()) return;
    // remove_all never follows symbolic links, so nothing outside the directory is touched.
    std::error_code error;
    fs::remove_all(directory, error);
    directory.clear();
}

const fs::path& TempDirectory() { return State().directory; }
const fs::path& TempDirectoryBase() { return State().base; }

fs::path MakeTempFileName(const std::string& extension) {
    fs::path candidate;
    do {
        std::string name = std::to_string(RandomNumber());
        name.insert(0, 1, 'a');
        candidate = State().directory / (name + extension);
    } while (Exists(candidate));
    return candidate;
}

}  // namespace quillon
