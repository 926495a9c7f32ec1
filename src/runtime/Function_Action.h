// The functions behind drag-and-drop actions (action_*): motion, paths and collisions,
// creating and changing instances, questions, rooms, game control, time lines, alarms,
// scripts, sounds, drawing, the window, the score, lives and health values, the game
// information, splash screens and web pages. Actions
// marked relative read the relative flag that the action runner sets before each call.
// Those calling a function of a layer above this one (sound, drawing, the window) find
// it by name among the built-in functions.
//
// Only the actions that work completely are here. Those that use particles join with
// their subsystem; until then a game that uses them is told "Failed to locate action
// function" when it loads.
#pragma once

#include <span>

#include "code/Code_Function.h"

namespace quillon {

std::span<const FunctionDef> ActionFunctions();

}  // namespace quillon
