// The game control functions that need no collision shapes: finding and counting
// instances, creating, copying, changing, destroying, deactivating and activating them,
// simple motion of the calling instance, and distances between boxes and points.
// The functions that test shapes (instance_position, position_*, move_random, ...)
// join with collision masks.
#pragma once

#include <span>

#include "code/Code_Function.h"

namespace quillon {

class CInstance;

// Creates an instance of a valid object at (x, y) in the current room and runs its
// create event; null (after reporting) for an object that does not exist.
CInstance* CreateInstance(double x, double y, int32_t object);

std::span<const FunctionDef> InstanceFunctions();

}  // namespace quillon
