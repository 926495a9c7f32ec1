/*
 * Turns 2D shapes into coloured vertices and sends them to DrawVertices without a texture. Each
 * vertex is made by ColouredVertex, which adds the current draw_depth, so a depth change affects
 * shapes built afterwards. Ellipses and rounded boxes take their points from cosine and sine
 * tables kept in the draw state; these must match circle_precision, so the code here that sets the
 * precision or replaces the state also rebuilds them.
 */
#include "graphics/Graphics_Draw.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>

#include "graphics/Graphics_D3D.h"
#include "graphics/Graphics_Texture.h"

namespace quillon {

using platform::PrimitiveKind;
using platform::RVertex;

namespace {

void BuildCircleTables(RDrawState& state) {
    const int32_t n = state.circle_precision;
    // One entry more than the precision: entry n is the full turn and meets entry 0 again, which
    // closes an ellipse's rim. With n = 24, neighbouring entries are 15 degrees apart.
    state.circle_cos.resize(size_t(n) + 1);
    state.circle_sin.resize(size_t(n) + 1);
    for (int32_t i = 0; i <= n; ++i) {
        const double a = 2 * std::numbers::pi * i / n;
        state.circle_cos[size_t(i)] = std::cos(a);
        state.circle_sin[size_t(i)] = std::sin(a);
    }
}

}  // namespace

RDrawState& DrawState() {
    static RDrawState state = [] {
        RDrawState s;
        BuildCircleTables(s);
        return s;
    }();
    return state;
}

void ResetDrawState() {
    DrawState() = RDrawState{};
    // The assignment replaces the tables along with everything else, so they are built again for
    // the default precision.
    BuildCircleTables(DrawState());
}

RVertex ColouredVertex(double x, double y, uint32_t colour) {
    return {float(x), float(y), float(DrawState().draw_depth), colour, 0, 0};
}

void DrawColoured(PrimitiveKind kind, std::span<const RVertex> vertices) { DrawVertices(kind, vertices, 0); }

uint32_t DrawingColour() { return DrawState().draw_colour; }
uint32_t DrawingColour(int64_t colour) { return DeviceColour(colour, DrawState().draw_alpha); }

int64_t DrawingScriptColour() {
    const uint32_t c = DrawState().draw_colour;
    // Red and blue change places and alpha is dropped: 0xFF112233 becomes 0x332211.
    return int64_t(((c >> 16) & 255) | (c & 0xFF00) | ((c & 255) << 16));
}

void DrawLine(double x1, double y1, double x2, double y2, uint32_t c1, uint32_t c2) {
    const RVertex v[2] = {ColouredVertex(x1, y1, c1), ColouredVertex(x2, y2, c2)};
    DrawColoured(PrimitiveKind::Lines, v);
}

void DrawThickLine(double x1, double y1, double x2, double y2, double w, uint32_t c1, uint32_t c2) {
    const double len = std::hypot(x2 - x1, y2 - y1);
    // Two equal ends give no direction to widen across, and the next step divides by the length.
    if (len == 0) return;
    // (-ax, ay) is half the width at right angles to the line. From (0, 0) to (10, 0) with w = 4,
    // ax is 0 and ay is 2, giving the corners (0, 2), (10, 2), (10, -2), (0, -2).
    const double ax = (y2 - y1) * (w / 2) / len, ay = (x2 - x1) * (w / 2) / len;
    const RVertex v[4] = {ColouredVertex(x1 - ax, y1 + ay, c1), ColouredVertex(x2 - ax, y2 + ay, c2), ColouredVertex(x2 + ax, y2 - ay, c2),
                          ColouredVertex(x1 + ax, y1 - ay, c1)};
    DrawColoured(PrimitiveKind::TriangleFan, v);
}

void DrawTriangle(const double (&p)[6], const std::array<uint32_t, 3>& c, bool outline) {
    // The fourth vertex repeats the first to close the outline; the filled triangle uses only
    // three.
    const RVertex v[4] = {ColouredVertex(p[0], p[1], c[0]), ColouredVertex(p[2], p[3], c[1]), ColouredVertex(p[4], p[5], c[2]),
                          ColouredVertex(p[0], p[1], c[0])};
    if (outline) DrawColoured(PrimitiveKind::LineStrip, v);
    else DrawColoured(PrimitiveKind::Triangles, std::span(v, 3));
}

namespace {

// The right and bottom edges of a box given in whole numbers cover the last pixel.
void OrderAndWiden(double& x1, double& y1, double& x2, double& y2) {
    // Ordering comes first so that the widening falls on the larger edge: 20 to 10 becomes 10 to
    // 20.01, while an edge at 20.5 stays as it is.
    if (x1 > x2) std::swap(x1, x2);
    if (y1 > y2) std::swap(y1, y2);
    if (x2 == std::floor(x2)) x2 += 0.01;
    if (y2 == std::floor(y2)) y2 += 0.01;
}

// A fan around the centre (colour c1) through the rim (colour c2), or the closed rim.
void DrawRim(double cx, double cy, const std::vector<RVertex>& rim, uint32_t c1, bool outline) {
    if (outline) {
        DrawColoured(PrimitiveKind::LineStrip, rim);
        return;
    }
    // The rim has to arrive closed, its last point meeting its first, since neither branch adds a
    // closing edge.
    std::vector<RVertex> fan;
    fan.reserve(rim.size() + 1);
    fan.push_back(ColouredVertex(cx, cy, c1));
    fan.insert(fan.end(), rim.begin(), rim.end());
    DrawColoured(PrimitiveKind::TriangleFan, fan);
}

}  // namespace

void DrawEllipse(double x1, double y1, double x2, double y2, uint32_t c1, uint32_t c2, bool outline) {
    const RDrawState& state = DrawState();
    const double cx = (x1 + x2) / 2, cy = (y1 + y2) / 2;
    const double rx = std::fabs(x2 - x1) / 2, ry = std::fabs(y2 - y1) / 2;
    std::vector<RVertex> rim;
    for (int32_t i = 0; i <= state.circle_precision; ++i) {
        rim.push_back(ColouredVertex(cx + rx * state.circle_cos[size_t(i)], cy + ry * state.circle_sin[size_t(i)], c2));
    }
    DrawRim(cx, cy, rim, c1, outline);
}

void DrawRoundRect(double x1, double y1, double x2, double y2, uint32_t c1, uint32_t c2, bool outline) {
    OrderAndWiden(x1, y1, x2, y2);
    const RDrawState& state = DrawState();
    // Corner arcs are 10 across, or as wide or high as a smaller box, so that opposite corners
    // never overlap.
    const double cw = std::min(10.0, x2 - x1), ch = std::min(10.0, y2 - y1);
    const double cx = (x1 + x2) / 2, cy = (y1 + y2) / 2;
    const double gx = (x2 - x1) / 2 - cw / 2, gy = (y2 - y1) / 2 - ch / 2;
    const int32_t quarter = state.circle_precision / 4;
    const double centres[4][2] = {{cx + gx, cy + gy}, {cx - gx, cy + gy}, {cx - gx, cy - gy}, {cx + gx, cy - gy}};
    std::vector<RVertex> rim;
    for (int32_t corner = 0; corner < 4; ++corner) {
        for (int32_t i = 0; i <= quarter; ++i) {
            // Each corner takes its own quarter of the tables: at precision 24, corner 2 uses
            // entries 12 to 18. Neighbouring corners share an angle but not a centre, and the step
            // between them draws the straight side. The highest index, 4 * quarter, is the tables'
            // last entry.
            const size_t k = size_t(corner * quarter + i);
            rim.push_back(ColouredVertex(centres[corner][0] + cw / 2 * state.circle_cos[k],
                                 centres[corner][1] + ch / 2 * state.circle_sin[k], c2));
        }
    }
    rim.push_back(rim.front());
    DrawRim(cx, cy, rim, c1, outline);
}

int64_t MergeColour(int64_t c1, int64_t c2, double amount) {
    int64_t result = 0;
    for (int shift = 0; shift <= 16; shift += 8) {
        const double a = double((c1 >> shift) & 255), b = double((c2 >> shift) & 255);
        // Halves round to the even number, so 0 and 255 at 0.5 give 128. The mask keeps a channel
        // from spilling into the next; an amount outside 0 to 1 can therefore wrap, as 400 becomes
        // 144.
        result |= (RoundHalfEven((1 - amount) * a + amount * b) & 255) << shift;
    }
    return result;
}

void DrawClear(uint32_t colour) {
    if (Device()) Device()->Clear(colour);
}

void DrawRectangle(double x1, double y1, double x2, double y2, const std::array<uint32_t, 4>& c, bool outline) {
    OrderAndWiden(x1, y1, x2, y2);
    // The corners run around the box, as the fan needs; the fifth vertex serves only to close the
    // outline.
    const RVertex v[5] = {ColouredVertex(x1, y1, c[0]), ColouredVertex(x2, y1, c[1]), ColouredVertex(x2, y2, c[2]), ColouredVertex(x1, y2, c[3]),
                          ColouredVertex(x1, y1, c[0])};
    if (outline) DrawColoured(PrimitiveKind::LineStrip, v);
    else DrawColoured(PrimitiveKind::TriangleFan, std::span(v, 4));
}

void SetCirclePrecision(int64_t n) {
    RDrawState& state = DrawState();
    // Rounded down to a multiple of 4, as DrawRoundRect splits the tables into quarters: 30
    // becomes 28, 3 becomes 4 and 100 becomes 64.
    state.circle_precision = int32_t(std::clamp<int64_t>(n, 4, 64) / 4 * 4);
    BuildCircleTables(state);
}

}  // namespace quillon
