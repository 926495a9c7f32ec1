// The runner's temporary directory: made at start, removed with its contents at exit.
#pragma once

#include <filesystem>
#include <string>

namespace quillon {

// Makes the directory under the base from "tempdir.txt" beside the program, else
// TMPDIR, TMP or TEMP, else /tmp; falling back to /tmp and then the current directory.
// When all fail it shows "Failed to create temp dir. ..." and returns false; the
// runner goes on without one.
bool CreateTempDirectory(const std::filesystem::path& programFolder);

// Removes the directory and everything inside it; safe to call more than once.
void RemoveTempDirectory();

// The directory (empty when none was made) and the base it was made under.
const std::filesystem::path& TempDirectory();
const std::filesystem::path& TempDirectoryBase();

// A name in the temporary directory, "a" + a random number + extension, that no file has yet.
std::filesystem::path MakeTempFileName(const std::string& extension);

}  // namespace quillon
