// What every fuzz target shares: a sandbox for the process (scratch folder, secure mode,
// headless, the built-in registry), the small game that the saved-game and code targets
// run in, and calls of built-in functions by name.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "code/RValue.h"
#include "writer/Game_Writer.h"

namespace quillon {
class CInstance;
}

namespace quillon::fuzz {

// The sandbox is made by the LLVMFuzzerInitialize that this library defines for every
// target; a program of its own calls Sandbox() first.
//
// Once per process: a fresh scratch folder becomes the working directory, XDG_DATA_HOME
// and the base of the temporary directory (removed at exit); secure mode is on, the
// runner is headless and the built-in functions, variables and constants are registered.
void Sandbox();

// Removes whatever the last input wrote into the working directory.
void ClearWorkingDirectory();

// Writes the input into a file of the working directory.
void WriteInput(const char* name, const uint8_t* data, size_t size);

// The sandbox game (fuzz/sandbox, a project folder as quillon-pack reads it), in which the
// saved-game and execute_string targets run: objects with code in their events, two
// rooms, a script, a path, a time line, a trigger and constants. Read once.
const pack::Bytes& SandboxGameData();

// Game data (from the magic number on) as the writer makes it.
pack::Bytes GameData(const pack::GameFile& game);

// Reads and prepares game data and starts the game as start-up does, up to the first
// step; false when start-up failed. Errors are handled as the runner handles them.
bool StartGameData(const uint8_t* data, size_t size);

// Starts the sandbox game; aborts when it does not start, which is a fault of ours.
void StartSandboxGame();

// Ends a started game and brings every store back to its fresh state (secure mode on).
void EndRun();

// The first instance of the current room, or null.
CInstance* FirstInstance();

// Calls a built-in function through the registry with `self` as self and other.
RValue Call(std::string_view name, const std::vector<RValue>& arguments, CInstance* self = nullptr);

}  // namespace quillon::fuzz
