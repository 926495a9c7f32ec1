// The game control functions: finding and counting instances (also by a point of
// their shape), creating, copying, changing, destroying, deactivating and activating
// them, simple and random motion of the calling instance, and distances between boxes
// and points.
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

// The game's one random generator is the library's, above this layer; it hands its draw
// (an integer from 0 to n - 1, for n > 0) down once at start-up, for move_random and the
// actions that choose at random. Until then the draw is null and move_random leaves the
// instance where it is.
using RandomDrawFunction = int64_t (*)(int64_t n);
void SetRandomDraw(RandomDrawFunction draw);
RandomDrawFunction GameRandomDraw();

}  // namespace quillon
