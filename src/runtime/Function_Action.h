// The functions behind drag-and-drop actions (action_*): motion, creating and changing
// instances, questions, rooms, game control, time lines, alarms, scripts, and the score,
// lives and health values. Actions marked relative read the relative flag that the
// action runner sets before each call.
//
// Only the actions that work completely are here. Those that draw, play sounds, test
// collisions, read input or use particles join with their subsystems; until then a game
// that uses them is told "Failed to locate action function" when it loads.
#pragma once

#include <cstdint>
#include <span>

#include "code/Code_Function.h"

namespace quillon {

// The random draw of the game's generator: a whole number in [0, n) for n > 0. The
// generator belongs to the library, which hands it down when the table is registered.
using RandomDrawFunction = int64_t (*)(int64_t n);

std::span<const FunctionDef> ActionFunctions(RandomDrawFunction randomDraw);

}  // namespace quillon
