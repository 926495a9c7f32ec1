// The game control functions: finding and counting instances (also by a point of
// their shape), creating, copying, changing, destroying, deactivating and activating
// them, simple and random motion of the calling instance, and distances between boxes
// and points.
#pragma once

#include <span>

#include "code/Code_Function.h"

namespace quillon {

std::span<const FunctionDef> InstanceFunctions();

}  // namespace quillon
