// Room drawing: views follow their instances, then for each visible view (or the whole
// room) the background colour, background layers, tiles and instances by depth (draw
// events replacing the default drawing), foreground layers and the custom cursor; then
// the window caption. Also the graphics part of start-up and the sizing of the region
// for each room.
#pragma once

#include <cstdint>
#include <functional>
#include <span>

#include "code/Code_Function.h"
#include "code/Variable_BuiltIn.h"
#include "resources/Sprite_Class.h"
#include "runtime/Room_Main.h"

namespace quillon {

// Opens the window and the device as the game settings ask and makes the textures of
// every sprite and background. False (after the message) when there is no drawing
// device.
bool PrepareGraphics();
// Releases the device: every texture and surface goes, and the window's and the drawing
// state start afresh.
void ReleaseGraphics();

// The textures of every sprite subimage and background, made once the device exists,
// and forgotten when it goes.
void CreateResourceTextures();
void ForgetResourceTextures();

// The texture of a sprite's subimage: a negative subimg means the calling instance's
// current image (floor of its image index); the index wraps into the subimages. -1 when
// the sprite has none.
int32_t SpriteSubimageTexture(const CSprite& sprite, CInstance* self, double subimg);
// A sprite scaled about its origin, turned about (x, y), blended with colour and alpha.
void DrawSpriteExt(int32_t sprite, double subimg, double x, double y, double xscale, double yscale,
                   double angle, int64_t colour, double alpha, CInstance* self);

// The whole drawing of one frame.
void DrawScreen();
// Sizes the region for the current room (its size, or the union of its visible ports).
void SizeWindowForRoom();

// Room transitions. Preparing (as the old room ends) draws the old room into one
// screen-sized surface and makes a second the target, so that the new room's first
// drawing goes there; false, with nothing left behind, when a surface cannot be made.
// Playing presents steps + 1 frames for the fractions 0 ... 1, then frees both. A kind
// above the built-in ones is drawn by `userFrame`.
using TransitionFrame = std::function<void(int32_t oldImage, int32_t newImage, int32_t width, int32_t height,
                                           double fraction)>;
bool PrepareTransition();
bool TransitionPrepared();
void PlayTransition(int32_t kind, int32_t steps, const TransitionFrame& userFrame);
// Frees what a prepared transition holds without playing it.
void DropTransition();
// One frame of a built-in kind (1 ... 21) from two surfaces into the current target.
void DrawTransitionFrame(int32_t kind, int32_t oldImage, int32_t newImage, double fraction, int32_t steps);

// The room's background and view variables, cursor_sprite and the caption's show_ and
// caption_ variables.
std::span<const VariableDef> RoomDrawVariables();
// screen_redraw, set_automatic_draw, draw_getpixel.
std::span<const FunctionDef> RoomDrawFunctions();

}  // namespace quillon
