// The game control functions that need no collision shapes: finding and counting
// instances, creating, copying, changing, destroying, deactivating and activating them,
// simple motion of the calling instance, and distances between boxes and points.
// The functions that test shapes (instance_position, position_*, move_random, ...)
// join with collision masks.
#pragma once

#include <span>

#include "code/Code_Function.h"

namespace quillon {

std::span<const FunctionDef> InstanceFunctions();

}  // namespace quillon
