// The script functions of the graphics Parts: display, window and screen; textures and
// surfaces; the drawing state, primitives, colours and the drawing of sprites,
// backgrounds and surfaces. Each handler converts its arguments and calls the graphics
// layer.
#pragma once

#include <span>

#include "code/Code_Function.h"

namespace quillon {

std::span<const FunctionDef> GraphicsFunctions();

}  // namespace quillon
