// The script functions of text drawing: the font and alignments, measuring strings and
// drawing them in every variant (extended, transformed, coloured). Each handler turns
// its arguments into a text style and calls the graphics layer with the current font.
#pragma once

#include <span>

#include "code/Code_Function.h"

namespace quillon {

std::span<const FunctionDef> TextFunctions();

}  // namespace quillon
