// Files: opening binary files with the flags the game's file functions need, and
// replacing files safely.
//
// Replacing files safely: the new contents go to a temporary file beside the target, which
// is renamed over the target only once it is complete. A write that fails (disk full, file
// too large, unreadable source) leaves the old file as it was and no temporary file behind.
#pragma once

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string_view>

namespace quillon::platform {

// Makes `target` hold exactly `contents`. An existing target keeps its permissions.
bool ReplaceFile(const std::filesystem::path& target, std::string_view contents);

// Makes `target` a copy of `source`, replacing it when it exists.
bool CopyFileReplacing(const std::filesystem::path& source, const std::filesystem::path& target);

// Opens a binary file for reading (mode 0), writing (1) or both (2), creating it when
// it is missing and never truncating it. Null when it cannot be opened.
std::FILE* OpenBinaryFile(const std::filesystem::path& path, int mode);

// Empties an open file and puts its position at the start.
bool EmptyFile(std::FILE* file);

// The size in bytes of an open file, its buffered writes included; -1 on failure.
int64_t OpenFileSize(std::FILE* file);

// The position in an open file, and moving it, past 2 GiB too; -1 or false on failure.
int64_t FilePosition(std::FILE* file);
bool SeekFile(std::FILE* file, int64_t position);

// The limit on the size of the files the process writes (none: no limit), as a full disk
// sets one: a write past it fails, and from the first call on the system's signal for it
// no longer ends the process. Gives the limit it replaces. The tests make failed writes
// with it.
std::optional<uint64_t> SetFileSizeLimit(std::optional<uint64_t> bytes);

}  // namespace quillon::platform
