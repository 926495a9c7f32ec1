// The game control functions: finding and counting instances (also by a point of
// their shape), creating, copying, changing, destroying, deactivating and activating
// them, simple and random motion of the calling instance, and distances between boxes
// and points.
#pragma once

#include <span>

#include "code/Code_Function.h"

namespace quillon {

std::span<const FunctionDef> InstanceFunctions();

// move_random draws from the game's one random generator, which the library above
// keeps; it hands its draw (an integer from 0 to n - 1) down at start-up. Without one,
// move_random leaves the instance where it is.
using RandomDrawFunction = int64_t (*)(int64_t n);
void SetRandomDraw(RandomDrawFunction draw);

}  // namespace quillon
