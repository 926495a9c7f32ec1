// 2D drawing: the drawing state (colour, alpha, blend mode, circle precision, depth),
// the primitives, user-built primitive lists, the colour arithmetic, clearing, and the
// drawing of sprites, backgrounds and surfaces in every variant. Everything draws into
// the current target through the device.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include "code/Code_Function.h"
#include "platform/Platform_Renderer.h"

namespace quillon {

class CInstance;

inline constexpr int32_t kMaxListVertices = 1001;

struct RDrawState {
    uint32_t draw_colour = 0xFF000000;  // device colour
    double draw_alpha = 1;
    double draw_depth = 0;
    int32_t circle_precision = 24;
    std::vector<double> circle_cos, circle_sin;  // for i = 0 ... circle_precision
    // The primitive list.
    int32_t list_kind = 0;
    int32_t list_texture = -1;
    std::vector<platform::RVertex> list;
    // The current room's size, which tiled drawing covers.
    int32_t room_width = 640, room_height = 480;
};

RDrawState& DrawState();
// Brings the drawing state to its start: black, opaque, precision 24.
void ResetDrawState();

// Primitives with explicit device colours, as room drawing and the other graphics
// modules use them.
void DrawClear(uint32_t colour);
void DrawRectangle(double x1, double y1, double x2, double y2, const std::array<uint32_t, 4>& colours,
                   bool outline);

// Sprite drawing as an instance without a draw event shows itself.
void DrawSpriteExt(int32_t sprite, double subimg, double x, double y, double xscale, double yscale,
                   double angle, int64_t colour, double alpha, CInstance* self);

// draw_*, make_color*, color_get_*, merge_color.
std::span<const FunctionDef> DrawFunctions();

}  // namespace quillon
