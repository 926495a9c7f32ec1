// The spine of the runner: from finding the game data to the end of the run.
//
// LoadAndRun reads the game (ReadGameFile → ReadGameData → LoadResources), prepares it
// (PrepareGame) and runs it; every failure shows its fixed message, and a failure
// before the game runs makes it return false.
#pragma once

#include <cstdint>
#include <filesystem>

namespace quillon {

class CStream;

constexpr int32_t kGameMagic = 1234321;
constexpr int32_t kHeaderVersion = 800;
constexpr size_t kFirstDataOffset = 1896448;
constexpr size_t kDataOffsetStep = 10000;

// Shows a start-up failure: in a message box, and always on standard error.
void ShowStartupError(const std::string& message);

bool ReadGameFile(const std::filesystem::path& gameFile);
bool ReadGameData(CStream& stream);
bool LoadResources(CStream& stream);
bool PrepareGame();

// Reads, prepares and runs the game; false when start-up failed. A failure while the
// game runs shows its message and sets Errors().aborting, as a fatal error does.
bool LoadAndRun(const std::filesystem::path& gameFile);

// After a run: releases what the game acquired and removes the included files marked
// for removal at the end.
void CleanUp();

}  // namespace quillon
