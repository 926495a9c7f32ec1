// The path layer: turns the Windows file names that games use into Linux paths.
//
// - `\` becomes `/`.
// - A drive-absolute name such as "C:\data\x.txt" lives under a private folder per
//   drive: $XDG_DATA_HOME/quillon/drive_c/data/x.txt (the drive letter in lower case).
// - Absolute Linux names ("/home/me/game/x.txt", which is what the runner's own folder
//   variables hold) and relative names (against the working directory) are kept.
// - A name that does not exist exactly is matched component by component without regard
//   to (ASCII) letter case, as on Windows. A component that matches nothing is kept as
//   given, so a file or folder that is about to be created gets the name the game asked for.
#pragma once

#include <filesystem>
#include <string_view>

namespace quillon::platform {

// $XDG_DATA_HOME/quillon, or ~/.local/share/quillon when XDG_DATA_HOME is unset or not
// absolute. Read from the environment at every call; nothing is created.
std::filesystem::path DataFolder();

// The folder that stands in for the root of drive `letter` ('C' or 'c' give drive_c).
std::filesystem::path DriveFolder(char letter);

// The Linux path for a game's file name, as described above. Touches the file system
// only to look names up; never creates anything.
std::filesystem::path ResolvePath(std::string_view name);

}  // namespace quillon::platform
