// Room drawing: views follow their instances, then for each visible view (or the whole
// room) the background colour, background layers, tiles and instances by depth (draw
// events replacing the default drawing), foreground layers and the custom cursor; then
// the window caption. Also the graphics part of start-up and the sizing of the region
// for each room.
#pragma once

#include <span>

#include "code/Code_Function.h"

namespace quillon {

// Opens the window and the device as the game settings ask and makes the textures of
// every sprite and background. False (after the message) when there is no drawing
// device.
bool PrepareGraphics();
// Closes the window; every texture and surface goes with it.
void ReleaseGraphics();

// The whole drawing of one frame.
void DrawScreen();
// Presents the frame drawn and begins the next.
void FinishFrame();
// Sizes the region for the current room (its size, or the union of its visible ports).
void SizeWindowForRoom();

// screen_redraw, set_automatic_draw, draw_getpixel.
std::span<const FunctionDef> RoomDrawFunctions();

}  // namespace quillon
