/*
 * Maps a game's file name to a Linux path. ResolvePath turns the slashes, lets a drive prefix or
 * leading slash choose the base, tries the exact name, and only then searches folder by folder
 * ignoring case. Drive bases come from DriveFolder, which builds on DataFolder.
 */
#include "platform/Platform_Path.h"

#include <pwd.h>
#include <unistd.h>

#include <cctype>
#include <cstdlib>
#include <optional>
#include <string>

namespace quillon::platform {

namespace fs = std::filesystem;

namespace {

bool SameIgnoringCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        if (std::tolower(static_cast<unsigned char>(a[i])) !=
            std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    }
    return true;
}

// Links are not followed, so a link with a missing target still counts as existing. An error
// counts as not existing.
bool Exists(const fs::path& path) {
    std::error_code error;
    return fs::exists(fs::symlink_status(path, error));
}

// The entry of `folder` whose name equals `name` ignoring case; the smallest such name
// when several differ only in case, so the choice does not depend on directory order.
std::optional<std::string> FindIgnoringCase(const fs::path& folder, std::string_view name) {
    std::error_code error;
    // An empty folder is the start of a relative name, hence the working directory. An error ends
    // the loop and keeps the best match so far.
    fs::directory_iterator it(folder.empty() ? fs::path(".") : folder, error);
    std::optional<std::string> best;
    for (; !error && it != fs::directory_iterator(); it.increment(error)) {
        std::string candidate = it->path().filename().string();
        if (SameIgnoringCase(candidate, name) && (!best || candidate < *best)) best = candidate;
    }
    return best;
}

}  // namespace

fs::path DataFolder() {
    const char* xdg = std::getenv("XDG_DATA_HOME");
    if (xdg != nullptr && xdg[0] == '/') return fs::path(xdg) / "quillon";
    const char* home = std::getenv("HOME");
    // Without a usable HOME the user's password entry decides, and failing that the root.
    if (home == nullptr || home[0] == '\0') {
        const passwd* entry = getpwuid(getuid());
        home = entry != nullptr ? entry->pw_dir : "/";
    }
    return fs::path(home) / ".local" / "share" / "quillon";
}

fs::path DriveFolder(char letter) {
    std::string folder = "drive_";
    folder += static_cast<char>(std::tolower(static_cast<unsigned char>(letter)));
    return DataFolder() / folder;
}

fs::path ResolvePath(std::string_view name) {
    std::string text(name);
    for (char& c : text) {
        if (c == '\\') c = '/';
    }
    fs::path base;
    std::string_view rest = text;
    // "C:\data\x.txt" gives the drive_c folder and "data/x.txt". "C:x.txt" also starts at the
    // drive's root.
    if (rest.size() >= 2 && rest[1] == ':' && std::isalpha(static_cast<unsigned char>(rest[0]))) {
        base = DriveFolder(rest[0]);
        rest.remove_prefix(2);
        while (!rest.empty() && rest.front() == '/') rest.remove_prefix(1);
    } else if (!rest.empty() && rest.front() == '/') {
        base = "/";
    }
    // "C:\" and "/" name the base itself; an empty name gives an empty path.
    if (rest.empty()) return base;
    fs::path exact = base / fs::path(rest).relative_path();
    if (Exists(exact)) return exact;

    // Walk the name one component at a time; once a folder is missing, nothing below
    // it can exist, so the remaining components are taken as given.
    fs::path current = base;
    bool searching = true;
    for (const fs::path& part : fs::path(rest).relative_path()) {
        std::string component = part.string();
        if (component.empty()) continue;
        fs::path candidate = current / component;
        // "." and ".." are passed on untouched: a directory listing leaves them out, so looking
        // for them would find nothing and end the search.
        if (searching && component != "." && component != ".." && !Exists(candidate)) {
            std::optional<std::string> match = FindIgnoringCase(current, component);
            if (match) {
                candidate = current / *match;
            } else {
                searching = false;
            }
        }
        current = std::move(candidate);
    }
    return current;
}

}  // namespace quillon::platform
