// The game control functions that need no collision shapes: finding and counting
// instances, creating, copying, changing, destroying, deactivating and activating them,
// simple motion of the calling instance, and distances between boxes and points.
// The functions that test shapes (instance_position, position_*, move_random, ...)
// join with collision masks.
#pragma once

#include <cstdint>
#include <functional>
#include <span>

#include "code/Code_Function.h"

namespace quillon {

class CInstance;

// A new instance of a valid object at (x, y): `prepare` (when given) sets it up, then its
// create event runs. Null (after reporting) for an object that does not exist.
CInstance* CreateInstance(double x, double y, int32_t object,
                          const std::function<void(CInstance&)>& prepare = nullptr);

std::span<const FunctionDef> InstanceFunctions();

}  // namespace quillon
