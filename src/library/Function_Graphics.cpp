/*
 * Implements the built-in functions with which scripts control the window and display, manage
 * textures and surfaces, compute colours and draw shapes and images. Plain C++ functions enter the
 * closing table through Def, while raw handlers read the argument array themselves and are listed
 * with their argument count. Both kinds convert script numbers and then work on the shared
 * WindowState, DeviceState and DrawState or call the graphics layer. Order matters for scripts:
 * colour, alpha and blend settings are kept in that state for later draws, and a primitive list
 * must be begun, filled and then ended.
 */
#include "library/Function_Graphics.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "code/RValue.h"
#include "debug/Code_Error.h"
#include "graphics/Graphics_D3D.h"
#include "graphics/Graphics_Display.h"
#include "graphics/Graphics_Draw.h"
#include "graphics/Graphics_Surface.h"
#include "graphics/Graphics_Sync.h"
#include "graphics/Graphics_Texture.h"
#include "graphics/Graphics_Window.h"
#include "library/Function_File.h"
#include "resources/Background_Main.h"
#include "resources/Path_Main.h"
#include "resources/Sprite_Main.h"
#include "runtime/Instance_Class.h"
#include "runtime/Room_Draw.h"

namespace quillon {

using platform::PrimitiveKind;
using platform::RVertex;

namespace {

// Raw handlers get a real from the script and round it here, because the colour conversions below
// work on the integer's separate bytes.
int64_t ColourArgument(const RValue& value) { return RoundToInt(value.real()); }

// ---- Window, display and screen ----------------------------------------------------

bool Flag(double value) { return value >= 0.5; }

// The getters' two axes: 0 is x, 1 is y.
template <int Axis>
double display_mouse_get() {
    // The zeros are the answer when there is no form yet, so a script asking early reads 0 on both
    // axes.
    int32_t p[2] = {0, 0};
    if (WindowState().form) WindowState().form->MousePosition(p[0], p[1]);
    return p[Axis];
}
void display_mouse_set(int64_t x, int64_t y) {
    if (WindowState().form) WindowState().form->SetMousePosition(int32_t(x), int32_t(y));
}
template <int Axis>
double window_mouse_get() {
    int32_t p[2] = {0, 0};
    WindowMouse(p[0], p[1]);
    return p[Axis];
}
// The script's position is relative to the client area but the form expects screen coordinates, so
// the client origin is added. With the origin at (100, 50), a script position of (10, 10) becomes
// (110, 60).
void window_mouse_set(int64_t x, int64_t y) {
    int32_t ox = 0, oy = 0;
    ClientOrigin(ox, oy);
    if (WindowState().form) WindowState().form->SetMousePosition(ox + int32_t(x), oy + int32_t(y));
}
template <int Axis>
double window_view_mouse_get(int64_t v) {
    // MouseInView fills both axes and the template parameter picks one, so the x and y getters
    // share one conversion and cannot drift apart.
    double p[2] = {0, 0};
    MouseInView(int32_t(v), p[0], p[1]);
    return p[Axis];
}
void window_view_mouse_set(int64_t v, double x, double y) { SetMouseInView(int32_t(v), x, y); }
template <int Axis>
double window_views_mouse_get() {
    double p[2] = {0, 0};
    MouseInViews(p[0], p[1]);
    return p[Axis];
}
// Setting needs one definite view, so the lowest active one is used, whereas the getter above
// leaves the choice to MouseInViews.
void window_views_mouse_set(double x, double y) { SetMouseInView(LowestActiveView(), x, y); }

double display_get_width() { return ScreenWidth(); }
double display_get_height() { return ScreenHeight(); }
double display_get_colordepth() { return ScreenMode().bits; }
double display_get_frequency() { return ScreenMode().frequency; }

// A mode's field from a script value; any value below 1 leaves the field as it is.
int32_t ModeField(int64_t value) { return int32_t(std::clamp<int64_t>(value, 0, 1 << 30)); }

// A change of mode resets the device whether or not the mode was accepted.
bool SetDisplay(int64_t w, int64_t h, int64_t frequency, int64_t depth) {
    // Scripts pass frequency before depth, but ChangeDisplayMode takes depth before frequency, so
    // the two swap places here. Keep that in mind when adding a caller, since both are plain
    // integers and the compiler will not notice a mix-up.
    const bool changed = ChangeDisplayMode(ModeField(w), ModeField(h), ModeField(depth), ModeField(frequency), false);
    ResetDevice();
    return changed;
}
// The zeros stand for fields to leave alone, so this and the next two functions each change just
// their own part of the mode.
bool display_set_size(int64_t w, int64_t h) { return SetDisplay(w, h, 0, 0); }
bool display_set_colordepth(int64_t depth) { return SetDisplay(0, 0, 0, depth); }
bool display_set_frequency(int64_t frequency) { return SetDisplay(0, 0, frequency, 0); }
bool display_set_all(int64_t w, int64_t h, int64_t frequency, int64_t depth) { return SetDisplay(w, h, frequency, depth); }
// Makes the same call as SetDisplay with the last argument true instead of false, and leaves the
// device as it is, because a test needs no reset.
bool display_test_all(int64_t w, int64_t h, int64_t frequency, int64_t depth) {
    return ChangeDisplayMode(ModeField(w), ModeField(h), ModeField(depth), ModeField(frequency), true);
}
// The mode is restored first, so that the device is reset against the mode it will go on using.
void display_reset() {
    RestoreDisplayMode();
    ResetDevice();
}

void window_set_visible(double b) { SetWindowVisible(Flag(b)); }
bool window_get_visible() { return WindowState().visible; }

void window_set_fullscreen(double b) { SetFullScreen(Flag(b)); }
bool window_get_fullscreen() { return WindowState().full_screen; }

// One body serves each boolean layout option: the member pointer picks the field at compile time,
// and the table below binds it to a script name. The flag is stored before ApplyWindowLayout runs,
// so that the layout is built from the new value.
template <bool RWindowState::*Field>
void SetLayoutFlag(double b) {
    WindowState().*Field = Flag(b);
    ApplyWindowLayout();
}
template <bool RWindowState::*Field>
bool GetLayoutFlag() {
    return WindowState().*Field;
}

void window_set_caption(std::string_view caption) { SetWindowCaption(std::string(caption)); }
std::string window_get_caption() { return WindowState().caption; }

void window_set_cursor(int64_t c) { SetWindowCursor(int32_t(c)); }
double window_get_cursor() { return WindowState().cursor; }
// Only stores the colour; nothing is redrawn or laid out here.
void window_set_color(int64_t c) { WindowState().colour = int32_t(c); }
double window_get_color() { return WindowState().colour; }

// The position is that of the client area, not of the outer frame, and the getters below return
// these same stored fields.
void window_set_position(int64_t x, int64_t y) {
    WindowState().client_x = int32_t(x);
    WindowState().client_y = int32_t(y);
    ApplyWindowLayout();
}
void window_set_size(int64_t w, int64_t h) { SetWindowSize(int32_t(w), int32_t(h)); }
// The corner goes into the state before SetWindowSize is called, so that the new position is
// already in place when the size changes. There is no separate ApplyWindowLayout call as in
// window_set_position.
void window_set_rectangle(int64_t x, int64_t y, int64_t w, int64_t h) {
    WindowState().client_x = int32_t(x);
    WindowState().client_y = int32_t(y);
    SetWindowSize(int32_t(w), int32_t(h));
}
void window_center() { CentreWindow(); }
void window_default() { WindowDefault(); }
double window_get_x() { return WindowState().client_x; }
double window_get_y() { return WindowState().client_y; }
double window_get_width() { return WindowState().client_w; }
double window_get_height() { return WindowState().client_h; }

void window_set_region_size(int64_t w, int64_t h, double adapt) { SetRegionSize(int32_t(w), int32_t(h), Flag(adapt)); }
double window_get_region_width() { return WindowState().region_w; }
double window_get_region_height() { return WindowState().region_h; }
void window_set_region_scale(double scale, double adapt) { SetRegionScale(scale, Flag(adapt)); }
double window_get_region_scale() { return WindowState().region_scale; }

// The device state keeps the wish even when there is no form to receive it, so the setting is not
// lost before the window exists.
void set_synchronization(double b) {
    DeviceState().vsync = Flag(b);
    if (WindowState().form) WindowState().form->SetVsync(DeviceState().vsync);
}

void screen_refresh() { PresentFrame(); }

// Shared by both screen functions, so an empty file name is reported once here and nothing reaches
// the image writer.
void SaveScreen(const std::string& name, int32_t x, int32_t y, int32_t w, int32_t h) {
    if (name.empty()) {
        ReportRuntimeError("Trying to save screen to empty image file name.", false);
        return;
    }
    SaveScreenImage(name, x, y, w, h);
}

// Saves the whole picture by using the device's own size, which need not equal the window's client
// size.
void screen_save(std::string_view name) {
    SaveScreen(std::string(name), 0, 0, DeviceState().device_w, DeviceState().device_h);
}

void screen_save_part(std::string_view name, int64_t x, int64_t y, int64_t w, int64_t h) {
    SaveScreen(std::string(name), int32_t(x), int32_t(y), int32_t(w), int32_t(h));
}

// ---- Textures -----------------------------------------------------------------------

void sprite_get_texture(CInstance* self, CInstance*, int, RValue* args, RValue& result) {
    // A sprite number that finds nothing is reported and the handler returns without writing to
    // the result.
    const CSprite* sprite = Sprites().Get(int32_t(RoundToInt(args[0].real())));
    if (!sprite) {
        ReportRuntimeError("Trying to get texture from non-existing sprite.", false);
        return;
    }
    // The calling instance goes along with the subimage number, so the choice of subimage can
    // depend on that instance. The script receives the texture's number as a real.
    result = double(SpriteSubimageTexture(*sprite, self, args[1].real()));
}

void background_get_texture(CInstance*, CInstance*, int, RValue* args, RValue& result) {
    const CBackground* background = Backgrounds().Get(int32_t(RoundToInt(args[0].real())));
    if (!background) {
        ReportRuntimeError("Trying to get texture from non-existing background.", false);
        return;
    }
    result = double(background->texture);
}

bool texture_exists(int64_t id) { return TextureExists(int32_t(id)); }

// Gives a fraction, not pixels: the part of the texture's width that the image covers. An image
// 100 wide in a texture 128 wide gives 0.78125, which is the u coordinate of its right edge. The
// cast keeps the division from being done in integers, and an unknown texture gives 1.
double texture_get_width(int64_t id) {
    const RTexture* slot = GetTexture(int32_t(id));
    return slot ? double(slot->width) / slot->tex_width : 1.0;
}

double texture_get_height(int64_t id) {
    const RTexture* slot = GetTexture(int32_t(id));
    return slot ? double(slot->height) / slot->tex_height : 1.0;
}

void texture_set_interpolation(double on) { DeviceState().interpolate = on >= 0.5; }
void texture_set_blending(double on) { DeviceState().blending = on >= 0.5; }

// Two fields change together: the script's setting and the addressing mode now in force, so the
// new value holds for the next draw.
void texture_set_repeat(double on) {
    DeviceState().repeat = on >= 0.5;
    DeviceState().address_repeat = DeviceState().repeat;
}

// OpenGL keeps no managed pool that pages textures in and out: a texture is on the
// device from its upload (made at "Preparing graphics"), where it stays until freed.
// So preloading has nothing left to move, and no texture is ever evicted by priority.
void texture_preload(int64_t) {}
void texture_set_priority(int64_t, double) {}

// ---- Surfaces -----------------------------------------------------------------------

const char* const kNoSurface = "Trying to use non-existing surface.";

// The surface of the first argument, or null after reporting.
const RSurface* SurfaceArgument(const RValue& value, int32_t& id) {
    // The number is handed back through the reference as well, so that callers can pass it to
    // functions that take a number without rounding the argument a second time.
    id = int32_t(RoundToInt(value.real()));
    const RSurface* surface = GetSurface(id);
    if (!surface) ReportRuntimeError(kNoSurface, false);
    return surface;
}

double surface_create(int64_t w, int64_t h) { return CreateSurface(int32_t(w), int32_t(h)); }

// The lookup comes first so that freeing an unknown surface produces a message instead of a call
// to FreeSurface.
void surface_free(CInstance*, CInstance*, int, RValue* args, RValue&) {
    int32_t id = 0;
    if (SurfaceArgument(args[0], id)) FreeSurface(id);
}

bool surface_exists(int64_t id) { return GetSurface(int32_t(id)) != nullptr; }

// The size and texture getters answer -1 for an unknown surface without reporting an error, unlike
// the handlers that go through SurfaceArgument.
double surface_get_width(int64_t id) {
    const RSurface* s = GetSurface(int32_t(id));
    return s ? s->width : -1;
}

double surface_get_height(int64_t id) {
    const RSurface* s = GetSurface(int32_t(id));
    return s ? s->height : -1;
}

double surface_get_texture(int64_t id) {
    const RSurface* s = GetSurface(int32_t(id));
    return s ? s->texture_id : -1;
}

// The result is written only for a surface that exists: 1 when the switch of target succeeded, 0
// when it did not. After an unknown surface the message is the sole outcome.
void surface_set_target(CInstance*, CInstance*, int, RValue* args, RValue& result) {
    int32_t id = 0;
    if (SurfaceArgument(args[0], id)) result = SetSurfaceTarget(id) ? 1.0 : 0.0;
}

bool surface_reset_target() { return ResetSurfaceTarget(); }

void surface_getpixel(CInstance*, CInstance*, int, RValue* args, RValue& result) {
    int32_t id = 0;
    TBitmap32 pixel;
    if (!SurfaceArgument(args[0], id)) return;
    // When the read fails there is no pixel data to index, so the handler leaves before touching
    // it and the result stays unwritten.
    if (!ReadSurface(id, int32_t(RoundToInt(args[1].real())), int32_t(RoundToInt(args[2].real())), 1, 1, pixel)) return;
    // The bitmap holds its bytes as blue, green, red, while a script colour has red in the lowest
    // byte, so the order is reversed. Bytes 0x10, 0x20, 0x30 become 0x102030, which has red 0x30
    // and blue 0x10.
    result = double(pixel.pixels[2] | (pixel.pixels[1] << 8) | (pixel.pixels[0] << 16));
}

// Checks the surface before the file name, so a call with both wrong gives one message, the one
// about the surface.
void SaveSurface(RValue* args, int32_t x, int32_t y, int32_t w, int32_t h) {
    int32_t id = 0;
    if (!SurfaceArgument(args[0], id)) return;
    const std::string name = args[1].textCopy();
    if (name.empty()) {
        ReportRuntimeError("Trying to save surface to empty image file name.", false);
        return;
    }
    TBitmap32 image;
    // A file is written only after a successful read, so a failed read leaves an existing file of
    // that name alone.
    if (ReadSurface(id, x, y, w, h, image)) SaveImageFile(name, image, false);
}

void surface_save(CInstance*, CInstance*, int, RValue* args, RValue&) {
    // This lookup is silent and serves just to find the full size. For an unknown surface the
    // zeros are never used, because SaveSurface looks again, reports the error and returns.
    const RSurface* s = GetSurface(int32_t(RoundToInt(args[0].real())));
    SaveSurface(args, 0, 0, s ? s->width : 0, s ? s->height : 0);
}

void surface_save_part(CInstance*, CInstance*, int, RValue* args, RValue&) {
    SaveSurface(args, int32_t(RoundToInt(args[2].real())), int32_t(RoundToInt(args[3].real())),
                int32_t(RoundToInt(args[4].real())), int32_t(RoundToInt(args[5].real())));
}

// Copies the source from its corner (0, 0) at full size. An unknown source becomes a request of
// size 0 by 0, and dealing with its number is left to CopySurface.
void surface_copy(int64_t dest, int64_t x, int64_t y, int64_t src) {
    const RSurface* from = GetSurface(int32_t(src));
    CopySurface(int32_t(dest), x, y, int32_t(src), 0, 0, from ? from->width : 0, from ? from->height : 0);
}

void surface_copy_part(int64_t dest, int64_t x, int64_t y, int64_t src, int64_t xs, int64_t ys, int64_t ws,
                       int64_t hs) {
    CopySurface(int32_t(dest), x, y, int32_t(src), xs, ys, ws, hs);
}

// ---- Drawing state ----------------------------------------------------------------

void draw_set_color(int64_t c) { DrawState().draw_colour = DrawingColour(c); }

// The current colour is stored packed, with alpha in the top byte and the colour in the lower 24
// bits. Changing alpha must therefore also replace that byte, or later draws would keep the old
// opacity. The clamp keeps the stored alpha in 0 to 1, which is also what draw_get_alpha returns.
void draw_set_alpha(double a) {
    RDrawState& state = DrawState();
    state.draw_alpha = std::clamp(a, 0.0, 1.0);
    state.draw_colour = (state.draw_colour & 0xFFFFFF) | (DeviceColour(0, state.draw_alpha) & 0xFF000000);
}

double draw_get_color() { return double(DrawingScriptColour()); }

double draw_get_alpha() { return DrawState().draw_alpha; }

void draw_set_blend_mode(int64_t mode) {
    using namespace platform;
    // Each row is a source factor and a destination factor. Row 0 is ordinary transparency, row 1
    // adds the source on top of what is there, row 2 dims the destination by the source's colour
    // while adding, and row 3 adds nothing and only darkens by the source's colour.
    static constexpr int32_t kModes[4][2] = {{kBlendSrcAlpha, kBlendInvSrcAlpha},
                                             {kBlendSrcAlpha, kBlendOne},
                                             {kBlendSrcAlpha, kBlendInvSrcColour},
                                             {kBlendZero, kBlendInvSrcColour}};
    // A mode outside 0 to 3 falls back to ordinary transparency, which also keeps the index inside
    // the table.
    const size_t m = mode >= 0 && mode <= 3 ? size_t(mode) : 0;
    DeviceState().blend_source = kModes[m][0];
    DeviceState().blend_dest = kModes[m][1];
}

// The numbers are stored exactly as given and land in the same fields as the constants above, so
// scripts must use the numbering of those platform blend constants.
void draw_set_blend_mode_ext(int64_t source, int64_t dest) {
    DeviceState().blend_source = int32_t(source);
    DeviceState().blend_dest = int32_t(dest);
}

void draw_set_circle_precision(int64_t n) { SetCirclePrecision(n); }

// ---- Colours ----------------------------------------------------------------------

double make_color_rgb(double r, double g, double b) {
    // Red sits in the lowest byte, then green, then blue: (255, 128, 0) gives 255 + 32768 = 33023.
    // The channels are rounded one by one and not clamped, so each is expected to lie in 0 to 255.
    return double(RoundToInt(r) + 256 * RoundToInt(g) + 65536 * RoundToInt(b));
}

double make_color_hsv(double h, double s, double v) {
    // Hue, saturation and value all run from 0 to 255 in scripts. Hue 255 maps to 360 degrees,
    // which is the same red as 0, so it is wrapped before the sector is chosen.
    double hue = h * 360 / 255;
    if (hue == 360) hue = 0;
    const double sat = s / 255, val = v / 255;
    double r = val, g = val, b = val;
    if (sat != 0) {
        const double d = hue / 60;
        // The colour circle is cut into six sectors of 60 degrees; i is the sector and f how far
        // into it the hue lies. Hue 85 with full saturation and value gives 120 degrees, so i is 2
        // and f is 0; then p and t are both 0 and the result is pure green, 65280.
        const int i = int(std::trunc(d));
        const double f = d - i;
        const double p = val * (1 - sat), q = val * (1 - sat * f), t = val * (1 - sat * (1 - f));
        switch (i) {
            case 0: r = val, g = t, b = p; break;
            case 1: r = q, g = val, b = p; break;
            case 2: r = p, g = val, b = t; break;
            case 3: r = p, g = q, b = val; break;
            case 4: r = t, g = p, b = val; break;
            // Takes the last sector, from magenta back to red, as well as a sector number outside
            // 0 to 4.
            default: r = val, g = p, b = q; break;
        }
    }
    // Channels are truncated here, whereas make_color_rgb rounds them, so the two can differ by
    // one step for the same colour.
    return std::trunc(r * 255) + 256 * std::trunc(g * 255) + 65536 * std::trunc(b * 255);
}

// Shift is 0 for red, 8 for green and 16 for blue, following the byte order of make_color_rgb.
template <int Shift>
double color_get_channel(int64_t c) {
    return double((c >> Shift) & 255);
}

// 0 hue, 1 saturation, 2 value.
template <int Which>
double color_get_hsv(int64_t c) {
    // The channels are scaled to 0 to 1 first, so that the results can be scaled back to the
    // script's range of 0 to 255 at the end.
    const double r = double(c & 255) / 255, g = double((c >> 8) & 255) / 255, b = double((c >> 16) & 255) / 255;
    const double max = std::max({r, g, b}), min = std::min({r, g, b}), delta = max - min;
    // Black has no brightest channel to divide by, so its saturation is defined as 0.
    const double saturation = max == 0 ? 0 : delta / max;
    if (Which == 2) return std::trunc(max * 255);
    if (Which == 1) return std::trunc(saturation * 255);
    double hue = 0;
    // A grey has equal channels, so delta is 0 and there is no hue to compute; skipping it gives 0
    // and avoids a division by zero.
    if (saturation != 0) {
        // The brightest channel decides which third of the circle the hue lies in, and the other
        // two give the offset. Comparing reals exactly is sound here because max is a copy of one
        // of them. Pure blue gives 240 degrees, returned as 240 * 255 / 360 = 170.
        if (r == max) hue = 60 * (g - b) / delta;
        else if (g == max) hue = 60 * (b - r) / delta + 120;
        else hue = 60 * (r - g) / delta + 240;
        // Happens when red is brightest and blue exceeds green. Magenta gives -60 degrees, which
        // becomes 300 and is returned as 212.
        if (hue < 0) hue += 360;
    }
    return std::trunc(hue * 255 / 360);
}

double merge_color(int64_t c1, int64_t c2, double amount) { return double(MergeColour(c1, c2, amount)); }

// ---- Primitives -------------------------------------------------------------------

void draw_clear(int64_t c) { DrawClear(DeviceColour(c, 1)); }
// The alpha comes from the argument, and draw_clear passes 1, so neither depends on the alpha set
// with draw_set_alpha.
void draw_clear_alpha(int64_t c, double a) { DrawClear(DeviceColour(c, a)); }

// The span refers to the local vertex, which is enough because it is needed only for the duration
// of the call.
void DrawPoint(double x, double y, uint32_t c) {
    const RVertex v = ColouredVertex(x, y, c);
    DrawColoured(PrimitiveKind::Points, std::span(&v, 1));
}
void draw_point(double x, double y) { DrawPoint(x, y, DrawingColour()); }
void draw_point_color(double x, double y, int64_t c) { DrawPoint(x, y, DrawingColour(c)); }

// The line routine takes a colour for each end, so a single-coloured line passes the current
// colour twice.
void draw_line(double x1, double y1, double x2, double y2) { DrawLine(x1, y1, x2, y2, DrawingColour(), DrawingColour()); }
void draw_line_color(double x1, double y1, double x2, double y2, int64_t c1, int64_t c2) {
    DrawLine(x1, y1, x2, y2, DrawingColour(c1), DrawingColour(c2));
}
void draw_line_width(double x1, double y1, double x2, double y2, double w) {
    DrawThickLine(x1, y1, x2, y2, w, DrawingColour(), DrawingColour());
}
void draw_line_width_color(double x1, double y1, double x2, double y2, double w, int64_t c1, int64_t c2) {
    DrawThickLine(x1, y1, x2, y2, w, DrawingColour(c1), DrawingColour(c2));
}

// The routine takes four colours, one for each corner, and equal ones give a plain fill. An
// outline value of 0.5 or more draws just the frame.
void draw_rectangle(double x1, double y1, double x2, double y2, double outline) {
    const uint32_t c = DrawingColour();
    DrawRectangle(x1, y1, x2, y2, {c, c, c, c}, outline >= 0.5);
}
// Arguments 0 to 3 are the two corners, 4 to 7 the corner colours and 8 the outline switch.
void draw_rectangle_color(CInstance*, CInstance*, int, RValue* a, RValue&) {
    DrawRectangle(a[0].real(), a[1].real(), a[2].real(), a[3].real(),
                  {DrawingColour(ColourArgument(a[4])), DrawingColour(ColourArgument(a[5])), DrawingColour(ColourArgument(a[6])),
                   DrawingColour(ColourArgument(a[7]))},
                  a[8].real() >= 0.5);
}

void draw_roundrect(double x1, double y1, double x2, double y2, double outline) {
    DrawRoundRect(x1, y1, x2, y2, DrawingColour(), DrawingColour(), outline >= 0.5);
}
void draw_roundrect_color(CInstance*, CInstance*, int, RValue* a, RValue&) {
    DrawRoundRect(a[0].real(), a[1].real(), a[2].real(), a[3].real(), DrawingColour(ColourArgument(a[4])),
                  DrawingColour(ColourArgument(a[5])), a[6].real() >= 0.5);
}

// The six coordinates are gathered as x and y pairs, the form DrawTriangle expects, and the
// seventh argument is the outline switch.
void draw_triangle(CInstance*, CInstance*, int, RValue* a, RValue&) {
    const double p[6] = {a[0].real(), a[1].real(), a[2].real(), a[3].real(), a[4].real(), a[5].real()};
    const uint32_t c = DrawingColour();
    DrawTriangle(p, {c, c, c}, a[6].real() >= 0.5);
}
void draw_triangle_color(CInstance*, CInstance*, int, RValue* a, RValue&) {
    const double p[6] = {a[0].real(), a[1].real(), a[2].real(), a[3].real(), a[4].real(), a[5].real()};
    DrawTriangle(p, {DrawingColour(ColourArgument(a[6])), DrawingColour(ColourArgument(a[7])), DrawingColour(ColourArgument(a[8]))},
                 a[9].real() >= 0.5);
}

// A circle is drawn as the ellipse that fills its bounding square: centre (50, 50) with radius 10
// becomes the box from (40, 40) to (60, 60).
void draw_circle(double x, double y, double r, double outline) {
    DrawEllipse(x - r, y - r, x + r, y + r, DrawingColour(), DrawingColour(), outline >= 0.5);
}
// Takes two colours in place of the current one, in the order in which DrawEllipse expects them.
void draw_circle_color(CInstance*, CInstance*, int, RValue* a, RValue&) {
    const double x = a[0].real(), y = a[1].real(), r = a[2].real();
    DrawEllipse(x - r, y - r, x + r, y + r, DrawingColour(ColourArgument(a[3])), DrawingColour(ColourArgument(a[4])),
                a[5].real() >= 0.5);
}
void draw_ellipse(double x1, double y1, double x2, double y2, double outline) {
    DrawEllipse(x1, y1, x2, y2, DrawingColour(), DrawingColour(), outline >= 0.5);
}
void draw_ellipse_color(CInstance*, CInstance*, int, RValue* a, RValue&) {
    DrawEllipse(a[0].real(), a[1].real(), a[2].real(), a[3].real(), DrawingColour(ColourArgument(a[4])),
                DrawingColour(ColourArgument(a[5])), a[6].real() >= 0.5);
}

void draw_arrow(double x1, double y1, double x2, double y2, double size) {
    const double len = std::hypot(x2 - x1, y2 - y1);
    // A line of no length has no direction, and going on would divide by zero below.
    if (len == 0) return;
    // The head may not be longer than the line itself, or its base would lie behind the starting
    // point.
    size = std::min(size, len);
    // This is the vector along the line with the length of the head; turned by a right angle and
    // divided by three, it also gives half the width of the head's base.
    const double tx = (x2 - x1) * size / len, ty = (y2 - y1) * size / len;
    const uint32_t c = DrawingColour();
    DrawLine(x1, y1, x2, y2, c, c);
    // The tip comes first, then the two corners of the base. For a line from (0, 0) to (100, 0)
    // with size 30, the points are (100, 0), (70, 10) and (70, -10).
    const double p[6] = {x2, y2, x2 - tx - ty / 3, y2 - ty + tx / 3, x2 - tx + ty / 3, y2 - ty - tx / 3};
    DrawTriangle(p, {c, c, c}, false);
}

void draw_button(double x1, double y1, double x2, double y2, double up) {
    uint32_t light = DrawingColour(16777215), dark = DrawingColour(8421504);
    // Swapping the two edge colours is the whole difference between raised and pressed: a pressed
    // button has the dark colour along its top and left.
    if (up < 0.5) std::swap(light, dark);
    // Two triangles meeting on the diagonal from bottom left to top right cover the whole button,
    // one for the lit edges and one for the shaded ones.
    const double upper[6] = {x1, y1, x2, y1, x1, y2};
    const double lower[6] = {x1, y2, x2, y1, x2, y2};
    DrawTriangle(upper, {light, light, light}, false);
    DrawTriangle(lower, {dark, dark, dark}, false);
    const uint32_t c = DrawingColour();
    // Painted last, over the triangles, so that only a frame two units wide remains of them as the
    // bevel.
    DrawRectangle(x1 + 2, y1 + 2, x2 - 2, y2 - 2, {c, c, c, c}, false);
}

void draw_healthbar(CInstance*, CInstance*, int, RValue* a, RValue&) {
    double x1 = a[0].real(), y1 = a[1].real(), x2 = a[2].real(), y2 = a[3].real();
    // The amount is a percentage; clamping keeps the bar inside its rectangle and the colour
    // mixing factors below between 0 and 1.
    const double amount = std::clamp(a[4].real(), 0.0, 100.0);
    const int64_t back = ColourArgument(a[5]), minColour = ColourArgument(a[6]), maxColour = ColourArgument(a[7]);
    const int64_t direction = RoundToInt(a[8].real());
    const bool showBack = a[9].real() >= 0.5, showBorder = a[10].real() >= 0.5;
    const uint32_t black = DrawingColour(0);
    // The background must be drawn before the corners are moved below, because it covers the full
    // rectangle and not just the filled part. Its border depends on both switches, so without a
    // background there is no frame around the empty part.
    if (showBack) {
        const uint32_t b = DrawingColour(back);
        DrawRectangle(x1, y1, x2, y2, {b, b, b, b}, false);
        if (showBorder) DrawRectangle(x1, y1, x2, y2, {black, black, black, black}, true);
    }
    const double w = amount / 100;
    // The direction names the side at which the bar is anchored: 1 right, 2 top, 3 bottom, and
    // other values left. With x from 0 to 200 and an amount of 25, the default ends the bar at 50,
    // while direction 1 starts it at 150.
    switch (direction) {
        case 1: x1 = x2 - (x2 - x1) * w; break;
        case 2: y2 = y1 + (y2 - y1) * w; break;
        case 3: y1 = y2 - (y2 - y1) * w; break;
        default: x2 = x1 + (x2 - x1) * w; break;
    }
    const int64_t mid = MergeColour(minColour, maxColour, 0.5);
    // The colour passes through the midpoint in two halves, each with its own factor from 0 to 1.
    // An amount of 25 lies halfway between the minimum colour and the midpoint, and 75 halfway
    // between the midpoint and the maximum colour.
    const int64_t bar = amount <= 50 ? MergeColour(minColour, mid, amount / 50) : MergeColour(mid, maxColour, (amount - 50) / 50);
    const uint32_t c = DrawingColour(bar);
    DrawRectangle(x1, y1, x2, y2, {c, c, c, c}, false);
    // The corners have moved by now, so this border frames the filled part only.
    if (showBorder) DrawRectangle(x1, y1, x2, y2, {black, black, black, black}, true);
}

void draw_path(CInstance*, CInstance*, int, RValue* a, RValue&) {
    const CPath* path = Paths().Get(int32_t(RoundToInt(a[0].real())));
    if (!path) {
        ReportRuntimeError("Trying to drawn non-existing path.", false);
        return;
    }
    // The path is sampled about once every four units of its length, so a length of 4000 gives
    // 1000 steps.
    const int64_t d = RoundToInt(path->Length() / 4);
    // A path too short for one step draws nothing, which also keeps d from being the zero divisor
    // in the loop.
    if (d <= 0) return;
    const bool absolute = a[3].real() >= 0.5;
    const CPath::Point start = path->Position(0);
    // For a relative path the offset moves its first point onto the given position. An absolute
    // path stays where it was made, and its x and y arguments are not read.
    const double dx = absolute ? 0 : a[1].real() - start.x, dy = absolute ? 0 : a[2].real() - start.y;
    std::vector<RVertex> strip;
    for (int64_t i = 0; i <= d; ++i) {
        const CPath::Point p = path->Position(double(i) / double(d));
        strip.push_back(ColouredVertex(p.x + dx, p.y + dy, DrawingColour()));
        // Long paths are drawn in batches of 500 steps to limit the size of one strip. The last
        // vertex is kept as the first of the next batch, since otherwise a gap would show between
        // the two.
        if (i >= 1 && i % 500 == 0) {
            DrawColoured(PrimitiveKind::LineStrip, strip);
            strip.erase(strip.begin(), strip.end() - 1);
        }
    }
    // Draws what is left after the last full batch. With 1200 steps these are the points from 1000
    // to 1200, 201 vertices in all.
    DrawColoured(PrimitiveKind::LineStrip, strip);
}

// ---- Primitive lists --------------------------------------------------------------

void BeginList(int64_t kind, int64_t texture) {
    RDrawState& state = DrawState();
    state.list_kind = int32_t(kind);
    state.list_texture = int32_t(texture);
    // Vertices left from an earlier list are dropped here, at the start, so each begin gives an
    // empty list whether or not the previous one was ended.
    state.list.clear();
}
// The texture number -1 stands for no texture.
void draw_primitive_begin(int64_t kind) { BeginList(kind, -1); }
void draw_primitive_begin_texture(int64_t kind, int64_t texture) { BeginList(kind, texture); }

void AddListVertex(double x, double y, double u, double v, uint32_t colour) {
    RDrawState& state = DrawState();
    // Once the list is full, further vertices are ignored without a message, and those already
    // added are still drawn.
    if (state.list.size() >= size_t(kMaxListVertices)) return;
    // Depth and colour are fixed when the vertex is added, so a script can change the drawing
    // colour between vertices to get a gradient.
    state.list.push_back({float(x), float(y), float(state.draw_depth), colour, float(u), float(v)});
}
void draw_vertex(double x, double y) { AddListVertex(x, y, 0, 0, DrawingColour()); }
// This one takes its own alpha, while draw_vertex uses the current colour with the alpha already
// packed into it.
void draw_vertex_color(double x, double y, int64_t c, double a) { AddListVertex(x, y, 0, 0, DeviceColour(c, a)); }
void draw_vertex_texture(double x, double y, double u, double v) { AddListVertex(x, y, u, v, DrawingColour()); }
void draw_vertex_texture_color(CInstance*, CInstance*, int, RValue* a, RValue&) {
    AddListVertex(a[0].real(), a[1].real(), a[2].real(), a[3].real(), DeviceColour(ColourArgument(a[4]), a[5].real()));
}

void draw_primitive_end() {
    const RDrawState& state = DrawState();
    // The number is converted straight to PrimitiveKind below, so one outside 1 to 6 must stop
    // here. An invalid kind passed to a begin function is therefore noticed only now, and
    // silently.
    if (state.list_kind < 1 || state.list_kind > 6) return;
    const RTexture* texture = GetTexture(state.list_texture);
    // A missing texture becomes 0, so the vertices are drawn untextured. The list is not emptied
    // here; the next begin does that.
    DrawVertices(PrimitiveKind(state.list_kind), state.list, texture ? texture->texture : 0);
}

// ---- Images -----------------------------------------------------------------------

// What an image function draws: a texture with its origin, or nothing after the
// message for an unknown resource.
struct Image {
    // These defaults are what a drawing function receives after a failed lookup. Except for
    // DrawStretched, which tests found, the functions below pass the -1 on to the texture
    // routines.
    int32_t texture = -1;
    double xorigin = 0, yorigin = 0;
    double width = 1, height = 1;
    bool found = false;
};

enum class Source { Sprite, Background, Surface };

// Turns the leading arguments into an image. The first is the resource number and, for sprites
// only, the second is the subimage. Only sprites have an origin of their own; backgrounds and
// surfaces use their top left corner.
Image ImageOf(Source source, const RValue* a, CInstance* self) {
    Image image;
    const int32_t index = int32_t(RoundToInt(a[0].real()));
    if (source == Source::Sprite) {
        const CSprite* sprite = Sprites().Get(index);
        if (!sprite) {
            ReportRuntimeError("Trying to draw non-existing sprite.", false);
            return image;
        }
        // The values are assigned by position, so they must stay in the order of the struct's
        // fields, with found last.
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
    // Sprites have the extra subimage argument, so skipping two instead of one lets the functions
    // below count from x at index 0 for every kind of source.
    return a + (S == Source::Sprite ? 2 : 1);
}

double Real(const RValue& v) { return v.real(); }
// Combines a colour argument with the alpha argument beside it, for the variants that ignore the
// current drawing colour.
uint32_t ColourAlpha(const RValue& c, const RValue& alpha) { return DeviceColour(ColourArgument(c), alpha.real()); }

// DrawTexture knows no origin, so it is subtracted here: a sprite with x origin 16 drawn at x 100
// has its left edge at 84.
template <Source S>
void DrawPlain(CInstance* self, CInstance*, int, RValue* a, RValue&) {
    const Image image = ImageOf(S, a, self);
    const RValue* r = Rest<S>(a);
    DrawTexture(image.texture, Real(r[0]) - image.xorigin, Real(r[1]) - image.yorigin);
}

// The origin is passed on instead of being subtracted, because scaling and rotation have to turn
// about it.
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
    // Besides a failed lookup, a width or height of zero or less draws nothing, so a negative size
    // does not mirror the image here.
    if (!image.found || w <= 0 || h <= 0) return;
    // Full white at full alpha leaves the texture's own colours unchanged, so the plain variant
    // ignores the current colour and alpha.
    const uint32_t colour = Ext ? ColourAlpha(r[4], r[5]) : 0xFFFFFFFF;
    // The wanted size becomes a scale: an image 64 wide drawn 96 wide gets 1.5. The origin is
    // passed as zero, so the position is the top left corner even for a sprite whose origin lies
    // elsewhere.
    DrawTextureTransformed(image.texture, Real(r[0]), Real(r[1]), w / image.width, h / image.height, 0, colour, 0, 0);
}

template <Source S, bool Ext>
void DrawPart(CInstance* self, CInstance*, int, RValue* a, RValue&) {
    const Image image = ImageOf(S, a, self);
    const RValue* r = Rest<S>(a);
    // The arguments from index 6 on are read only in the extended variant, because the table
    // registers the plain one with fewer arguments. The sprite's origin plays no part in either.
    const double xscale = Ext ? Real(r[6]) : 1, yscale = Ext ? Real(r[7]) : 1;
    const uint32_t colour = Ext ? ColourAlpha(r[8], r[9]) : 0xFFFFFFFF;
    DrawTexturePart(image.texture, Real(r[0]), Real(r[1]), Real(r[2]), Real(r[3]), Real(r[4]), Real(r[5]), xscale,
                    yscale, 0, QuadColours::All(colour));
}

template <Source S>
void DrawGeneral(CInstance* self, CInstance*, int, RValue* a, RValue&) {
    const Image image = ImageOf(S, a, self);
    const RValue* r = Rest<S>(a);
    // One alpha serves all four corners, although each corner has its own colour.
    const double alpha = Real(r[13]);
    const QuadColours colours{DeviceColour(ColourArgument(r[9]), alpha), DeviceColour(ColourArgument(r[10]), alpha),
                              DeviceColour(ColourArgument(r[11]), alpha), DeviceColour(ColourArgument(r[12]), alpha)};
    // This is the same call as in DrawPart, but with a rotation at index 8 and separate corner
    // colours.
    DrawTexturePart(image.texture, Real(r[0]), Real(r[1]), Real(r[2]), Real(r[3]), Real(r[4]), Real(r[5]), Real(r[6]),
                    Real(r[7]), Real(r[8]), colours);
}

// Tiles cover the whole room.
TileCover RoomCover() {
    // The room's size is read at each call, so the tiling follows the room now being drawn.
    const RDrawState& state = DrawState();
    return TileCover{0, 0, double(state.room_width), double(state.room_height), true, true};
}

template <Source S, bool Ext>
void DrawTiled(CInstance* self, CInstance*, int, RValue* a, RValue&) {
    const Image image = ImageOf(S, a, self);
    const RValue* r = Rest<S>(a);
    const double xscale = Ext ? Real(r[2]) : 1, yscale = Ext ? Real(r[3]) : 1;
    const uint32_t colour = Ext ? ColourAlpha(r[4], r[5]) : 0xFFFFFFFF;
    // Scale and colour are neutral in the plain variant. The origin goes along so that the tile
    // pattern lines up with where a single sprite at the same position would be.
    DrawTextureTiled(image.texture, Real(r[0]), Real(r[1]), xscale, yscale, colour, image.xorigin, image.yorigin,
                     RoomCover());
}

// Entries without Def state their argument count by hand, and it must cover the highest index the
// handler reads: draw_healthbar reads up to index 10 and so has 11. For the image templates a
// sprite entry has one more than the matching background or surface entry, for the subimage. Two
// names may share a handler, as make_color and make_color_rgb do.
constexpr FunctionDef kGraphicsFunctions[] = {
    Def<display_get_width>("display_get_width"),
    Def<display_get_height>("display_get_height"),
    Def<display_get_colordepth>("display_get_colordepth"),
    Def<display_get_frequency>("display_get_frequency"),
    Def<display_set_size>("display_set_size"),
    Def<display_set_colordepth>("display_set_colordepth"),
    Def<display_set_frequency>("display_set_frequency"),
    Def<display_set_all>("display_set_all"),
    Def<display_test_all>("display_test_all"),
    Def<display_reset>("display_reset"),
    Def<window_set_visible>("window_set_visible"),
    Def<window_get_visible>("window_get_visible"),
    Def<window_set_fullscreen>("window_set_fullscreen"),
    Def<window_get_fullscreen>("window_get_fullscreen"),
    Def<SetLayoutFlag<&RWindowState::show_border>>("window_set_showborder"),
    Def<GetLayoutFlag<&RWindowState::show_border>>("window_get_showborder"),
    Def<SetLayoutFlag<&RWindowState::show_icons>>("window_set_showicons"),
    Def<GetLayoutFlag<&RWindowState::show_icons>>("window_get_showicons"),
    Def<SetLayoutFlag<&RWindowState::sizeable>>("window_set_sizeable"),
    Def<GetLayoutFlag<&RWindowState::sizeable>>("window_get_sizeable"),
    Def<SetLayoutFlag<&RWindowState::stay_on_top>>("window_set_stayontop"),
    Def<GetLayoutFlag<&RWindowState::stay_on_top>>("window_get_stayontop"),
    Def<window_set_caption>("window_set_caption"),
    Def<window_get_caption>("window_get_caption"),
    Def<window_set_cursor>("window_set_cursor"),
    Def<window_get_cursor>("window_get_cursor"),
    Def<window_set_color>("window_set_color"),
    Def<window_get_color>("window_get_color"),
    Def<window_set_position>("window_set_position"),
    Def<window_set_size>("window_set_size"),
    Def<window_set_rectangle>("window_set_rectangle"),
    Def<window_center>("window_center"),
    Def<window_default>("window_default"),
    Def<window_get_x>("window_get_x"),
    Def<window_get_y>("window_get_y"),
    Def<window_get_width>("window_get_width"),
    Def<window_get_height>("window_get_height"),
    Def<window_set_region_size>("window_set_region_size"),
    Def<window_get_region_width>("window_get_region_width"),
    Def<window_get_region_height>("window_get_region_height"),
    Def<window_set_region_scale>("window_set_region_scale"),
    Def<window_get_region_scale>("window_get_region_scale"),
    Def<display_mouse_get<0>>("display_mouse_get_x"),
    Def<display_mouse_get<1>>("display_mouse_get_y"),
    Def<display_mouse_set>("display_mouse_set"),
    Def<window_mouse_get<0>>("window_mouse_get_x"),
    Def<window_mouse_get<1>>("window_mouse_get_y"),
    Def<window_mouse_set>("window_mouse_set"),
    Def<window_view_mouse_get<0>>("window_view_mouse_get_x"),
    Def<window_view_mouse_get<1>>("window_view_mouse_get_y"),
    Def<window_view_mouse_set>("window_view_mouse_set"),
    Def<window_views_mouse_get<0>>("window_views_mouse_get_x"),
    Def<window_views_mouse_get<1>>("window_views_mouse_get_y"),
    Def<window_views_mouse_set>("window_views_mouse_set"),
    Def<set_synchronization>("set_synchronization"),
    Def<screen_refresh>("screen_refresh"),
    Def<WaitVerticalBlank>("screen_wait_vsync"),
    Def<screen_save>("screen_save"),
    Def<screen_save_part>("screen_save_part"),

    {"sprite_get_texture", sprite_get_texture, 2},
    {"background_get_texture", background_get_texture, 1},
    Def<texture_exists>("texture_exists"),
    Def<texture_get_width>("texture_get_width"),
    Def<texture_get_height>("texture_get_height"),
    Def<texture_set_interpolation>("texture_set_interpolation"),
    Def<texture_set_blending>("texture_set_blending"),
    Def<texture_set_repeat>("texture_set_repeat"),
    Def<texture_preload>("texture_preload"),
    Def<texture_set_priority>("texture_set_priority"),

    Def<surface_create>("surface_create"),
    {"surface_free", surface_free, 1},
    Def<surface_exists>("surface_exists"),
    Def<surface_get_width>("surface_get_width"),
    Def<surface_get_height>("surface_get_height"),
    Def<surface_get_texture>("surface_get_texture"),
    {"surface_set_target", surface_set_target, 1},
    Def<surface_reset_target>("surface_reset_target"),
    {"surface_getpixel", surface_getpixel, 3},
    {"surface_save", surface_save, 2},
    {"surface_save_part", surface_save_part, 6},
    Def<surface_copy>("surface_copy"),
    Def<surface_copy_part>("surface_copy_part"),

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

// The table has static storage, so the span stays valid for the whole run and callers need not
// copy it.
std::span<const FunctionDef> GraphicsFunctions() { return kGraphicsFunctions; }

}  // namespace quillon
