// 2D drawing: the drawing state (colour, alpha, blend mode, circle precision, depth),
// the primitives, user-built primitive lists, the colour arithmetic, clearing, and the
// drawing of sprites, backgrounds and surfaces in every variant. Everything draws into
// the current target through the device; the script functions over these are
// library/Function_Graphics.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include "platform/Platform_Renderer.h"

namespace quillon {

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
    // Text: the font index (-1 the default font) and the alignments.
    int32_t font = -1;
    int32_t halign = 0, valign = 0;
    // The current room's size, which tiled drawing covers.
    int32_t room_width = 640, room_height = 480;
};

RDrawState& DrawState();
// Brings the drawing state to its start: black, opaque, precision 24.
void ResetDrawState();

// Circle precision: n limited to 4 ... 64, then down to a multiple of 4.
void SetCirclePrecision(int64_t n);

// The drawing colour, and a script colour (0x00BBGGRR) with the drawing alpha, as
// device colours.
uint32_t DrawingColour();
uint32_t DrawingColour(int64_t colour);
// The drawing colour as a script colour (0x00BBGGRR).
int64_t DrawingScriptColour();
// Per channel (1 - amount) * c1 + amount * c2, rounded.
int64_t MergeColour(int64_t c1, int64_t c2, double amount);

// The primitives, with explicit device colours, at the drawing depth.
platform::RVertex ColouredVertex(double x, double y, uint32_t colour);
void DrawColoured(platform::PrimitiveKind kind, std::span<const platform::RVertex> vertices);
void DrawClear(uint32_t colour);
void DrawLine(double x1, double y1, double x2, double y2, uint32_t c1, uint32_t c2);
// A quad of width w along the segment; nothing for a segment of length 0.
void DrawThickLine(double x1, double y1, double x2, double y2, double w, uint32_t c1, uint32_t c2);
void DrawTriangle(const double (&points)[6], const std::array<uint32_t, 3>& colours, bool outline);
// Corners top-left, top-right, bottom-right, bottom-left; a box given in whole numbers
// covers its last column and row.
void DrawRectangle(double x1, double y1, double x2, double y2, const std::array<uint32_t, 4>& colours,
                   bool outline);
// Centre colour c1, rim colour c2.
void DrawEllipse(double x1, double y1, double x2, double y2, uint32_t c1, uint32_t c2, bool outline);
void DrawRoundRect(double x1, double y1, double x2, double y2, uint32_t c1, uint32_t c2, bool outline);

}  // namespace quillon
