#include "graphics/Graphics_Draw.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>

#include "code/RValue.h"
#include "debug/Code_Error.h"
#include "graphics/Graphics_D3D.h"
#include "graphics/Graphics_Surface.h"
#include "graphics/Graphics_Texture.h"
#include "library/Function_File.h"
#include "resources/Background_Main.h"
#include "resources/Path_Main.h"
#include "resources/Sprite_Main.h"

namespace quillon {

using platform::PrimitiveKind;
using platform::RVertex;

namespace {

void BuildCircleTables(RDrawState& state) {
    const int32_t n = state.circle_precision;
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
    BuildCircleTables(DrawState());
}

namespace {

RVertex Vertex(double x, double y, uint32_t colour) {
    return {float(x), float(y), float(DrawState().draw_depth), colour, 0, 0};
}

void DrawColoured(PrimitiveKind kind, std::span<const RVertex> vertices) { DrawVertices(kind, vertices, 0); }

uint32_t StateColour() { return DrawState().draw_colour; }
uint32_t Colour(int64_t colour) { return DeviceColour(colour, DrawState().draw_alpha); }

int64_t ColourArgument(const RValue& value) { return RoundToInt(value.real()); }

void DrawLine(double x1, double y1, double x2, double y2, uint32_t c1, uint32_t c2) {
    const RVertex v[2] = {Vertex(x1, y1, c1), Vertex(x2, y2, c2)};
    DrawColoured(PrimitiveKind::Lines, v);
}

void DrawThickLine(double x1, double y1, double x2, double y2, double w, uint32_t c1, uint32_t c2) {
    const double len = std::hypot(x2 - x1, y2 - y1);
    if (len == 0) return;
    const double ax = (y2 - y1) * (w / 2) / len, ay = (x2 - x1) * (w / 2) / len;
    const RVertex v[4] = {Vertex(x1 - ax, y1 + ay, c1), Vertex(x2 - ax, y2 + ay, c2), Vertex(x2 + ax, y2 - ay, c2),
                          Vertex(x1 + ax, y1 - ay, c1)};
    DrawColoured(PrimitiveKind::TriangleFan, v);
}

void DrawTriangle(const double (&p)[6], const std::array<uint32_t, 3>& c, bool outline) {
    const RVertex v[4] = {Vertex(p[0], p[1], c[0]), Vertex(p[2], p[3], c[1]), Vertex(p[4], p[5], c[2]),
                          Vertex(p[0], p[1], c[0])};
    if (outline) DrawColoured(PrimitiveKind::LineStrip, v);
    else DrawColoured(PrimitiveKind::Triangles, std::span(v, 3));
}

// The right and bottom edges of a box given in whole numbers cover the last pixel.
void OrderAndWiden(double& x1, double& y1, double& x2, double& y2) {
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
    std::vector<RVertex> fan;
    fan.reserve(rim.size() + 1);
    fan.push_back(Vertex(cx, cy, c1));
    fan.insert(fan.end(), rim.begin(), rim.end());
    DrawColoured(PrimitiveKind::TriangleFan, fan);
}

void DrawEllipse(double x1, double y1, double x2, double y2, uint32_t c1, uint32_t c2, bool outline) {
    const RDrawState& state = DrawState();
    const double cx = (x1 + x2) / 2, cy = (y1 + y2) / 2;
    const double rx = std::fabs(x2 - x1) / 2, ry = std::fabs(y2 - y1) / 2;
    std::vector<RVertex> rim;
    for (int32_t i = 0; i <= state.circle_precision; ++i) {
        rim.push_back(Vertex(cx + rx * state.circle_cos[size_t(i)], cy + ry * state.circle_sin[size_t(i)], c2));
    }
    DrawRim(cx, cy, rim, c1, outline);
}

void DrawRoundRect(double x1, double y1, double x2, double y2, uint32_t c1, uint32_t c2, bool outline) {
    OrderAndWiden(x1, y1, x2, y2);
    const RDrawState& state = DrawState();
    const double cw = std::min(10.0, x2 - x1), ch = std::min(10.0, y2 - y1);
    const double cx = (x1 + x2) / 2, cy = (y1 + y2) / 2;
    const double gx = (x2 - x1) / 2 - cw / 2, gy = (y2 - y1) / 2 - ch / 2;
    const int32_t quarter = state.circle_precision / 4;
    const double centres[4][2] = {{cx + gx, cy + gy}, {cx - gx, cy + gy}, {cx - gx, cy - gy}, {cx + gx, cy - gy}};
    std::vector<RVertex> rim;
    for (int32_t corner = 0; corner < 4; ++corner) {
        for (int32_t i = 0; i <= quarter; ++i) {
            const size_t k = size_t(corner * quarter + i);
            rim.push_back(Vertex(centres[corner][0] + cw / 2 * state.circle_cos[k],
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
        result |= (RoundToInt((1 - amount) * a + amount * b) & 255) << shift;
    }
    return result;
}

}  // namespace

void DrawClear(uint32_t colour) {
    if (Device()) Device()->Clear(colour);
}

void DrawRectangle(double x1, double y1, double x2, double y2, const std::array<uint32_t, 4>& c, bool outline) {
    OrderAndWiden(x1, y1, x2, y2);
    const RVertex v[5] = {Vertex(x1, y1, c[0]), Vertex(x2, y1, c[1]), Vertex(x2, y2, c[2]), Vertex(x1, y2, c[3]),
                          Vertex(x1, y1, c[0])};
    if (outline) DrawColoured(PrimitiveKind::LineStrip, v);
    else DrawColoured(PrimitiveKind::TriangleFan, std::span(v, 4));
}

namespace {

// ---- Drawing state ----------------------------------------------------------------

void draw_set_color(int64_t c) { DrawState().draw_colour = Colour(c); }

void draw_set_alpha(double a) {
    RDrawState& state = DrawState();
    state.draw_alpha = std::clamp(a, 0.0, 1.0);
    state.draw_colour = (state.draw_colour & 0xFFFFFF) | (DeviceColour(0, state.draw_alpha) & 0xFF000000);
}

double draw_get_color() {
    const uint32_t c = DrawState().draw_colour;
    return double(((c >> 16) & 255) | (c & 0xFF00) | ((c & 255) << 16));
}

double draw_get_alpha() { return DrawState().draw_alpha; }

void draw_set_blend_mode(int64_t mode) {
    using namespace platform;
    static constexpr int32_t kModes[4][2] = {{kBlendSrcAlpha, kBlendInvSrcAlpha},
                                             {kBlendSrcAlpha, kBlendOne},
                                             {kBlendSrcAlpha, kBlendInvSrcColour},
                                             {kBlendZero, kBlendInvSrcColour}};
    const size_t m = mode >= 0 && mode <= 3 ? size_t(mode) : 0;
    DeviceState().blend_source = kModes[m][0];
    DeviceState().blend_dest = kModes[m][1];
}

void draw_set_blend_mode_ext(int64_t source, int64_t dest) {
    DeviceState().blend_source = int32_t(source);
    DeviceState().blend_dest = int32_t(dest);
}

void draw_set_circle_precision(int64_t n) {
    RDrawState& state = DrawState();
    state.circle_precision = int32_t(std::clamp<int64_t>(n, 4, 64) / 4 * 4);
    BuildCircleTables(state);
}

// ---- Colours ----------------------------------------------------------------------

double make_color_rgb(double r, double g, double b) {
    return double(RoundToInt(r) + 256 * RoundToInt(g) + 65536 * RoundToInt(b));
}

double make_color_hsv(double h, double s, double v) {
    double hue = h * 360 / 255;
    if (hue == 360) hue = 0;
    const double sat = s / 255, val = v / 255;
    double r = val, g = val, b = val;
    if (sat != 0) {
        const double d = hue / 60;
        const int i = int(std::trunc(d));
        const double f = d - i;
        const double p = val * (1 - sat), q = val * (1 - sat * f), t = val * (1 - sat * (1 - f));
        switch (i) {
            case 0: r = val, g = t, b = p; break;
            case 1: r = q, g = val, b = p; break;
            case 2: r = p, g = val, b = t; break;
            case 3: r = p, g = q, b = val; break;
            case 4: r = t, g = p, b = val; break;
            default: r = val, g = p, b = q; break;
        }
    }
    return std::trunc(r * 255) + 256 * std::trunc(g * 255) + 65536 * std::trunc(b * 255);
}

template <int Shift>
double color_get_channel(int64_t c) {
    return double((c >> Shift) & 255);
}

// 0 hue, 1 saturation, 2 value.
template <int Which>
double color_get_hsv(int64_t c) {
    const double r = double(c & 255) / 255, g = double((c >> 8) & 255) / 255, b = double((c >> 16) & 255) / 255;
    const double max = std::max({r, g, b}), min = std::min({r, g, b}), delta = max - min;
    const double saturation = max == 0 ? 0 : delta / max;
    if (Which == 2) return std::trunc(max * 255);
    if (Which == 1) return std::trunc(saturation * 255);
    double hue = 0;
    if (saturation != 0) {
        if (r == max) hue = 60 * (g - b) / delta;
        else if (g == max) hue = 60 * (b - r) / delta + 120;
        else hue = 60 * (r - g) / delta + 240;
        if (hue < 0) hue += 360;
    }
    return std::trunc(hue * 255 / 360);
}

double merge_color(int64_t c1, int64_t c2, double amount) { return double(MergeColour(c1, c2, amount)); }

// ---- Primitives -------------------------------------------------------------------

void draw_clear(int64_t c) { DrawClear(DeviceColour(c, 1)); }
void draw_clear_alpha(int64_t c, double a) { DrawClear(DeviceColour(c, a)); }

void DrawPoint(double x, double y, uint32_t c) {
    const RVertex v = Vertex(x, y, c);
    DrawColoured(PrimitiveKind::Points, std::span(&v, 1));
}
void draw_point(double x, double y) { DrawPoint(x, y, StateColour()); }
void draw_point_color(double x, double y, int64_t c) { DrawPoint(x, y, Colour(c)); }

void draw_line(double x1, double y1, double x2, double y2) { DrawLine(x1, y1, x2, y2, StateColour(), StateColour()); }
void draw_line_color(double x1, double y1, double x2, double y2, int64_t c1, int64_t c2) {
    DrawLine(x1, y1, x2, y2, Colour(c1), Colour(c2));
}
void draw_line_width(double x1, double y1, double x2, double y2, double w) {
    DrawThickLine(x1, y1, x2, y2, w, StateColour(), StateColour());
}
void draw_line_width_color(double x1, double y1, double x2, double y2, double w, int64_t c1, int64_t c2) {
    DrawThickLine(x1, y1, x2, y2, w, Colour(c1), Colour(c2));
}

void draw_rectangle(double x1, double y1, double x2, double y2, double outline) {
    const uint32_t c = StateColour();
    DrawRectangle(x1, y1, x2, y2, {c, c, c, c}, outline >= 0.5);
}
void draw_rectangle_color(CInstance*, CInstance*, int, RValue* a, RValue&) {
    DrawRectangle(a[0].real(), a[1].real(), a[2].real(), a[3].real(),
                  {Colour(ColourArgument(a[4])), Colour(ColourArgument(a[5])), Colour(ColourArgument(a[6])),
                   Colour(ColourArgument(a[7]))},
                  a[8].real() >= 0.5);
}

void draw_roundrect(double x1, double y1, double x2, double y2, double outline) {
    DrawRoundRect(x1, y1, x2, y2, StateColour(), StateColour(), outline >= 0.5);
}
void draw_roundrect_color(CInstance*, CInstance*, int, RValue* a, RValue&) {
    DrawRoundRect(a[0].real(), a[1].real(), a[2].real(), a[3].real(), Colour(ColourArgument(a[4])),
                  Colour(ColourArgument(a[5])), a[6].real() >= 0.5);
}

void draw_triangle(CInstance*, CInstance*, int, RValue* a, RValue&) {
    const double p[6] = {a[0].real(), a[1].real(), a[2].real(), a[3].real(), a[4].real(), a[5].real()};
    const uint32_t c = StateColour();
    DrawTriangle(p, {c, c, c}, a[6].real() >= 0.5);
}
void draw_triangle_color(CInstance*, CInstance*, int, RValue* a, RValue&) {
    const double p[6] = {a[0].real(), a[1].real(), a[2].real(), a[3].real(), a[4].real(), a[5].real()};
    DrawTriangle(p, {Colour(ColourArgument(a[6])), Colour(ColourArgument(a[7])), Colour(ColourArgument(a[8]))},
                 a[9].real() >= 0.5);
}

void draw_circle(double x, double y, double r, double outline) {
    DrawEllipse(x - r, y - r, x + r, y + r, StateColour(), StateColour(), outline >= 0.5);
}
void draw_circle_color(CInstance*, CInstance*, int, RValue* a, RValue&) {
    const double x = a[0].real(), y = a[1].real(), r = a[2].real();
    DrawEllipse(x - r, y - r, x + r, y + r, Colour(ColourArgument(a[3])), Colour(ColourArgument(a[4])),
                a[5].real() >= 0.5);
}
void draw_ellipse(double x1, double y1, double x2, double y2, double outline) {
    DrawEllipse(x1, y1, x2, y2, StateColour(), StateColour(), outline >= 0.5);
}
void draw_ellipse_color(CInstance*, CInstance*, int, RValue* a, RValue&) {
    DrawEllipse(a[0].real(), a[1].real(), a[2].real(), a[3].real(), Colour(ColourArgument(a[4])),
                Colour(ColourArgument(a[5])), a[6].real() >= 0.5);
}

void draw_arrow(double x1, double y1, double x2, double y2, double size) {
    const double len = std::hypot(x2 - x1, y2 - y1);
    if (len == 0) return;
    size = std::min(size, len);
    const double tx = (x2 - x1) * size / len, ty = (y2 - y1) * size / len;
    const uint32_t c = StateColour();
    DrawLine(x1, y1, x2, y2, c, c);
    const double p[6] = {x2, y2, x2 - tx - ty / 3, y2 - ty + tx / 3, x2 - tx + ty / 3, y2 - ty - tx / 3};
    DrawTriangle(p, {c, c, c}, false);
}

void draw_button(double x1, double y1, double x2, double y2, double up) {
    uint32_t light = Colour(16777215), dark = Colour(8421504);
    if (up < 0.5) std::swap(light, dark);
    const double upper[6] = {x1, y1, x2, y1, x1, y2};
    const double lower[6] = {x1, y2, x2, y1, x2, y2};
    DrawTriangle(upper, {light, light, light}, false);
    DrawTriangle(lower, {dark, dark, dark}, false);
    const uint32_t c = StateColour();
    DrawRectangle(x1 + 2, y1 + 2, x2 - 2, y2 - 2, {c, c, c, c}, false);
}

void draw_healthbar(CInstance*, CInstance*, int, RValue* a, RValue&) {
    double x1 = a[0].real(), y1 = a[1].real(), x2 = a[2].real(), y2 = a[3].real();
    const double amount = std::clamp(a[4].real(), 0.0, 100.0);
    const int64_t back = ColourArgument(a[5]), minColour = ColourArgument(a[6]), maxColour = ColourArgument(a[7]);
    const int64_t direction = RoundToInt(a[8].real());
    const bool showBack = a[9].real() >= 0.5, showBorder = a[10].real() >= 0.5;
    const uint32_t black = Colour(0);
    if (showBack) {
        const uint32_t b = Colour(back);
        DrawRectangle(x1, y1, x2, y2, {b, b, b, b}, false);
        if (showBorder) DrawRectangle(x1, y1, x2, y2, {black, black, black, black}, true);
    }
    const double w = amount / 100;
    switch (direction) {
        case 1: x1 = x2 - (x2 - x1) * w; break;
        case 2: y2 = y1 + (y2 - y1) * w; break;
        case 3: y1 = y2 - (y2 - y1) * w; break;
        default: x2 = x1 + (x2 - x1) * w; break;
    }
    const int64_t mid = MergeColour(minColour, maxColour, 0.5);
    const int64_t bar = amount <= 50 ? MergeColour(minColour, mid, amount / 50) : MergeColour(mid, maxColour, (amount - 50) / 50);
    const uint32_t c = Colour(bar);
    DrawRectangle(x1, y1, x2, y2, {c, c, c, c}, false);
    if (showBorder) DrawRectangle(x1, y1, x2, y2, {black, black, black, black}, true);
}

void draw_path(CInstance*, CInstance*, int, RValue* a, RValue&) {
    const CPath* path = Paths().Get(int32_t(RoundToInt(a[0].real())));
    if (!path) {
        ReportRuntimeError("Trying to drawn non-existing path.", false);
        return;
    }
    const int64_t d = RoundToInt(path->Length() / 4);
    if (d <= 0) return;
    const bool absolute = a[3].real() >= 0.5;
    const CPath::Point start = path->Position(0);
    const double dx = absolute ? 0 : a[1].real() - start.x, dy = absolute ? 0 : a[2].real() - start.y;
    std::vector<RVertex> strip;
    for (int64_t i = 0; i <= d; ++i) {
        const CPath::Point p = path->Position(double(i) / double(d));
        strip.push_back(Vertex(p.x + dx, p.y + dy, StateColour()));
        if (i >= 1 && i % 500 == 0) {
            DrawColoured(PrimitiveKind::LineStrip, strip);
            strip.erase(strip.begin(), strip.end() - 1);
        }
    }
    DrawColoured(PrimitiveKind::LineStrip, strip);
}

// ---- Primitive lists --------------------------------------------------------------

void BeginList(int64_t kind, int64_t texture) {
    RDrawState& state = DrawState();
    state.list_kind = int32_t(kind);
    state.list_texture = int32_t(texture);
    state.list.clear();
}
void draw_primitive_begin(int64_t kind) { BeginList(kind, -1); }
void draw_primitive_begin_texture(int64_t kind, int64_t texture) { BeginList(kind, texture); }

void AddListVertex(double x, double y, double u, double v, uint32_t colour) {
    RDrawState& state = DrawState();
    if (state.list.size() >= size_t(kMaxListVertices)) return;
    state.list.push_back({float(x), float(y), float(state.draw_depth), colour, float(u), float(v)});
}
void draw_vertex(double x, double y) { AddListVertex(x, y, 0, 0, StateColour()); }
void draw_vertex_color(double x, double y, int64_t c, double a) { AddListVertex(x, y, 0, 0, DeviceColour(c, a)); }
void draw_vertex_texture(double x, double y, double u, double v) { AddListVertex(x, y, u, v, StateColour()); }
void draw_vertex_texture_color(CInstance*, CInstance*, int, RValue* a, RValue&) {
    AddListVertex(a[0].real(), a[1].real(), a[2].real(), a[3].real(), DeviceColour(ColourArgument(a[4]), a[5].real()));
}

void draw_primitive_end() {
    const RDrawState& state = DrawState();
    if (state.list_kind < 1 || state.list_kind > 6) return;
    const RTexture* texture = GetTexture(state.list_texture);
    DrawVertices(PrimitiveKind(state.list_kind), state.list, texture ? texture->texture : 0);
}

// ---- Images -----------------------------------------------------------------------

// What an image function draws: a texture with its origin, or nothing after the
// message for an unknown resource.
struct Image {
    int32_t texture = -1;
    double xorigin = 0, yorigin = 0;
    double width = 1, height = 1;
    bool found = false;
};

enum class Source { Sprite, Background, Surface };

Image ImageOf(Source source, const RValue* a, CInstance* self) {
    Image image;
    const int32_t index = int32_t(RoundToInt(a[0].real()));
    if (source == Source::Sprite) {
        const CSprite* sprite = Sprites().Get(index);
        if (!sprite) {
            ReportRuntimeError("Trying to draw non-existing sprite.", false);
            return image;
        }
        image = {SpriteSubimageTexture(*sprite, self, a[1].real()), double(sprite->origin_x),
                 double(sprite->origin_y), double(sprite->Width()), double(sprite->Height()), true};
    } else if (source == Source::Background) {
        const CBackground* background = Backgrounds().Get(index);
        if (!background) {
            ReportRuntimeError("Trying to draw non-existing background.", false);
            return image;
        }
        image = {background->texture, 0, 0, double(background->image.width), double(background->image.height), true};
    } else {
        const RSurface* surface = GetSurface(index);
        if (!surface) {
            ReportRuntimeError("Trying to use non-existing surface.", false);
            return image;
        }
        image = {surface->texture_id, 0, 0, double(surface->width), double(surface->height), true};
    }
    return image;
}

// The arguments after the resource (and the subimage of a sprite).
template <Source S>
const RValue* Rest(const RValue* a) {
    return a + (S == Source::Sprite ? 2 : 1);
}

double Real(const RValue& v) { return v.real(); }
uint32_t ColourAlpha(const RValue& c, const RValue& alpha) { return DeviceColour(ColourArgument(c), alpha.real()); }

template <Source S>
void DrawPlain(CInstance* self, CInstance*, int, RValue* a, RValue&) {
    const Image image = ImageOf(S, a, self);
    const RValue* r = Rest<S>(a);
    DrawTexture(image.texture, Real(r[0]) - image.xorigin, Real(r[1]) - image.yorigin);
}

template <Source S>
void DrawExt(CInstance* self, CInstance*, int, RValue* a, RValue&) {
    const Image image = ImageOf(S, a, self);
    const RValue* r = Rest<S>(a);
    DrawTextureTransformed(image.texture, Real(r[0]), Real(r[1]), Real(r[2]), Real(r[3]), Real(r[4]),
                           ColourAlpha(r[5], r[6]), image.xorigin, image.yorigin);
}

template <Source S, bool Ext>
void DrawStretched(CInstance* self, CInstance*, int, RValue* a, RValue&) {
    const Image image = ImageOf(S, a, self);
    const RValue* r = Rest<S>(a);
    const double w = Real(r[2]), h = Real(r[3]);
    if (!image.found || w <= 0 || h <= 0) return;
    const uint32_t colour = Ext ? ColourAlpha(r[4], r[5]) : 0xFFFFFFFF;
    DrawTextureTransformed(image.texture, Real(r[0]), Real(r[1]), w / image.width, h / image.height, 0, colour, 0, 0);
}

template <Source S, bool Ext>
void DrawPart(CInstance* self, CInstance*, int, RValue* a, RValue&) {
    const Image image = ImageOf(S, a, self);
    const RValue* r = Rest<S>(a);
    const double xscale = Ext ? Real(r[6]) : 1, yscale = Ext ? Real(r[7]) : 1;
    const uint32_t colour = Ext ? ColourAlpha(r[8], r[9]) : 0xFFFFFFFF;
    DrawTexturePart(image.texture, Real(r[0]), Real(r[1]), Real(r[2]), Real(r[3]), Real(r[4]), Real(r[5]), xscale,
                    yscale, 0, QuadColours::All(colour));
}

template <Source S>
void DrawGeneral(CInstance* self, CInstance*, int, RValue* a, RValue&) {
    const Image image = ImageOf(S, a, self);
    const RValue* r = Rest<S>(a);
    const double alpha = Real(r[13]);
    const QuadColours colours{DeviceColour(ColourArgument(r[9]), alpha), DeviceColour(ColourArgument(r[10]), alpha),
                              DeviceColour(ColourArgument(r[11]), alpha), DeviceColour(ColourArgument(r[12]), alpha)};
    DrawTexturePart(image.texture, Real(r[0]), Real(r[1]), Real(r[2]), Real(r[3]), Real(r[4]), Real(r[5]), Real(r[6]),
                    Real(r[7]), Real(r[8]), colours);
}

// Tiles cover the whole room.
TileCover RoomCover() {
    const RDrawState& state = DrawState();
    return TileCover{0, 0, double(state.room_width), double(state.room_height), true, true};
}

template <Source S, bool Ext>
void DrawTiled(CInstance* self, CInstance*, int, RValue* a, RValue&) {
    const Image image = ImageOf(S, a, self);
    const RValue* r = Rest<S>(a);
    const double xscale = Ext ? Real(r[2]) : 1, yscale = Ext ? Real(r[3]) : 1;
    const uint32_t colour = Ext ? ColourAlpha(r[4], r[5]) : 0xFFFFFFFF;
    DrawTextureTiled(image.texture, Real(r[0]), Real(r[1]), xscale, yscale, colour, image.xorigin, image.yorigin,
                     RoomCover());
}

}  // namespace

void DrawSpriteExt(int32_t sprite, double subimg, double x, double y, double xscale, double yscale, double angle,
                   int64_t colour, double alpha, CInstance* self) {
    const CSprite* s = Sprites().Get(sprite);
    if (!s) return;
    DrawTextureTransformed(SpriteSubimageTexture(*s, self, subimg), x, y, xscale, yscale, angle,
                           DeviceColour(colour, alpha), s->origin_x, s->origin_y);
}

namespace {

constexpr FunctionDef kDrawFunctions[] = {
    Def<draw_set_color>("draw_set_color"),
    Def<draw_set_alpha>("draw_set_alpha"),
    Def<draw_get_color>("draw_get_color"),
    Def<draw_get_alpha>("draw_get_alpha"),
    Def<draw_set_blend_mode>("draw_set_blend_mode"),
    Def<draw_set_blend_mode_ext>("draw_set_blend_mode_ext"),
    Def<draw_set_circle_precision>("draw_set_circle_precision"),
    Def<make_color_rgb>("make_color_rgb"),
    Def<make_color_rgb>("make_color"),
    Def<make_color_hsv>("make_color_hsv"),
    Def<color_get_channel<0>>("color_get_red"),
    Def<color_get_channel<8>>("color_get_green"),
    Def<color_get_channel<16>>("color_get_blue"),
    Def<color_get_hsv<0>>("color_get_hue"),
    Def<color_get_hsv<1>>("color_get_saturation"),
    Def<color_get_hsv<2>>("color_get_value"),
    Def<merge_color>("merge_color"),
    Def<draw_clear>("draw_clear"),
    Def<draw_clear_alpha>("draw_clear_alpha"),
    Def<draw_point>("draw_point"),
    Def<draw_point_color>("draw_point_color"),
    Def<draw_line>("draw_line"),
    Def<draw_line_color>("draw_line_color"),
    Def<draw_line_width>("draw_line_width"),
    Def<draw_line_width_color>("draw_line_width_color"),
    Def<draw_rectangle>("draw_rectangle"),
    {"draw_rectangle_color", draw_rectangle_color, 9},
    Def<draw_roundrect>("draw_roundrect"),
    {"draw_roundrect_color", draw_roundrect_color, 7},
    {"draw_triangle", draw_triangle, 7},
    {"draw_triangle_color", draw_triangle_color, 10},
    Def<draw_circle>("draw_circle"),
    {"draw_circle_color", draw_circle_color, 6},
    Def<draw_ellipse>("draw_ellipse"),
    {"draw_ellipse_color", draw_ellipse_color, 7},
    Def<draw_arrow>("draw_arrow"),
    Def<draw_button>("draw_button"),
    {"draw_healthbar", draw_healthbar, 11},
    {"draw_path", draw_path, 4},
    Def<draw_primitive_begin>("draw_primitive_begin"),
    Def<draw_primitive_begin_texture>("draw_primitive_begin_texture"),
    Def<draw_vertex>("draw_vertex"),
    Def<draw_vertex_color>("draw_vertex_color"),
    Def<draw_vertex_texture>("draw_vertex_texture"),
    {"draw_vertex_texture_color", draw_vertex_texture_color, 6},
    Def<draw_primitive_end>("draw_primitive_end"),
    {"draw_sprite", DrawPlain<Source::Sprite>, 4},
    {"draw_sprite_ext", DrawExt<Source::Sprite>, 9},
    {"draw_sprite_stretched", DrawStretched<Source::Sprite, false>, 6},
    {"draw_sprite_stretched_ext", DrawStretched<Source::Sprite, true>, 8},
    {"draw_sprite_part", DrawPart<Source::Sprite, false>, 8},
    {"draw_sprite_part_ext", DrawPart<Source::Sprite, true>, 12},
    {"draw_sprite_general", DrawGeneral<Source::Sprite>, 16},
    {"draw_sprite_tiled", DrawTiled<Source::Sprite, false>, 4},
    {"draw_sprite_tiled_ext", DrawTiled<Source::Sprite, true>, 8},
    {"draw_background", DrawPlain<Source::Background>, 3},
    {"draw_background_ext", DrawExt<Source::Background>, 8},
    {"draw_background_stretched", DrawStretched<Source::Background, false>, 5},
    {"draw_background_stretched_ext", DrawStretched<Source::Background, true>, 7},
    {"draw_background_part", DrawPart<Source::Background, false>, 7},
    {"draw_background_part_ext", DrawPart<Source::Background, true>, 11},
    {"draw_background_general", DrawGeneral<Source::Background>, 15},
    {"draw_background_tiled", DrawTiled<Source::Background, false>, 3},
    {"draw_background_tiled_ext", DrawTiled<Source::Background, true>, 7},
    {"draw_surface", DrawPlain<Source::Surface>, 3},
    {"draw_surface_ext", DrawExt<Source::Surface>, 8},
    {"draw_surface_stretched", DrawStretched<Source::Surface, false>, 5},
    {"draw_surface_stretched_ext", DrawStretched<Source::Surface, true>, 7},
    {"draw_surface_part", DrawPart<Source::Surface, false>, 7},
    {"draw_surface_part_ext", DrawPart<Source::Surface, true>, 11},
    {"draw_surface_general", DrawGeneral<Source::Surface>, 15},
    {"draw_surface_tiled", DrawTiled<Source::Surface, false>, 3},
    {"draw_surface_tiled_ext", DrawTiled<Source::Surface, true>, 7},
};

}  // namespace

std::span<const FunctionDef> DrawFunctions() { return kDrawFunctions; }

}  // namespace quillon
