// The script functions that inspect the game's resources: whether a resource exists,
// its name and its fields, for sprites, backgrounds, sounds, fonts, paths, scripts,
// time lines, objects and rooms. A getter of a resource that does not exist gives -1
// (the empty string for a text); a missing name is "<undefined>". Index arguments are
// rounded to the nearest integer, halves to even. Sounds can also be added from files,
// replaced, deleted, and their samples discarded and restored.
#pragma once

#include <span>

#include "code/Code_Function.h"

namespace quillon {

std::span<const FunctionDef> ResourceFunctions();

}  // namespace quillon
