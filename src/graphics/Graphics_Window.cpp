#include "graphics/Graphics_Window.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "code/RValue.h"
#include "debug/Code_Error.h"
#include "graphics/Graphics_D3D.h"
#include "graphics/Graphics_Surface.h"
#include "library/Function_File.h"

namespace quillon {

RWindowState& WindowState() {
    static RWindowState state;
    return state;
}

bool OpenGameWindow(bool headless, std::string& error) {
    RWindowState& state = WindowState();
    if (state.form) return true;
    state.form = platform::OpenWindow(headless, error);
    return state.form != nullptr;
}

void CloseGameWindow() {
    ReleaseDevice();
    WindowState() = RWindowState{};
}

int32_t ScreenWidth() {
    const RWindowState& state = WindowState();
    return state.form ? state.form->Desktop().width : 640;
}

int32_t ScreenHeight() {
    const RWindowState& state = WindowState();
    return state.form ? state.form->Desktop().height : 480;
}

void ApplyWindowLayout() {
    RWindowState& state = WindowState();
    if (!state.form) return;
    platform::WindowStyle style;
    style.full_screen = state.full_screen;
    style.border = state.show_border;
    style.sizeable = state.sizeable;
    style.stay_on_top = state.stay_on_top;
    state.form->SetStyle(style);
    if (!state.full_screen) state.form->SetClientRect({state.client_x, state.client_y, state.client_w, state.client_h});
}

void SetWindowVisible(bool visible) {
    RWindowState& state = WindowState();
    state.visible = visible;
    if (state.form) state.form->SetVisible(visible);
}

void SetWindowCaption(const std::string& caption) {
    RWindowState& state = WindowState();
    if (caption == state.caption) return;
    state.caption = caption;
    if (state.form) state.form->SetCaption(caption);
}

namespace {
int32_t Scaled(int32_t size, double scale) { return int32_t(RoundToInt(size * scale)); }

// The client size as the user sees it: the desktop in full screen.
void ClientSize(int32_t& width, int32_t& height) {
    const RWindowState& state = WindowState();
    width = state.full_screen ? ScreenWidth() : state.client_w;
    height = state.full_screen ? ScreenHeight() : state.client_h;
}

void FitWindowToRegion(bool adapt) {
    RWindowState& state = WindowState();
    if (state.region_scale <= 0) return;
    const int32_t sw = Scaled(state.region_w, state.region_scale), sh = Scaled(state.region_h, state.region_scale);
    if (adapt) SetWindowSize(sw, sh);
    else if (state.client_w < sw || state.client_h < sh) SetWindowSize(std::max(state.client_w, sw), std::max(state.client_h, sh));
}
}  // namespace

void SetWindowSize(int32_t width, int32_t height) {
    RWindowState& state = WindowState();
    state.client_w = width;
    state.client_h = height;
    if (state.region_scale > 0) {
        state.client_w = std::max(state.client_w, Scaled(state.region_w, state.region_scale));
        state.client_h = std::max(state.client_h, Scaled(state.region_h, state.region_scale));
    }
    ApplyWindowLayout();
}

void SetRegionSize(int32_t width, int32_t height, bool adapt) {
    RWindowState& state = WindowState();
    if (width >= 1) state.region_w = width;
    if (height >= 1) state.region_h = height;
    FitWindowToRegion(adapt);
}

void SetRegionScale(double scale, bool adapt) {
    WindowState().region_scale = scale;
    FitWindowToRegion(adapt);
}

namespace {
void CentreWindow() {
    RWindowState& state = WindowState();
    state.client_x = (ScreenWidth() - state.client_w) / 2;
    state.client_y = (ScreenHeight() - state.client_h) / 2;
    ApplyWindowLayout();
}
}  // namespace

void WindowDefault() {
    RWindowState& state = WindowState();
    const double scale = state.region_scale > 0 ? state.region_scale : 1;
    state.client_w = Scaled(state.region_w, scale);
    state.client_h = Scaled(state.region_h, scale);
    CentreWindow();
}

void SetWindowCursor(int32_t cursor) {
    RWindowState& state = WindowState();
    state.cursor = cursor;
    if (state.form) state.form->SetCursorShown(cursor != kNoCursor);
}

namespace {
// The factor the region is shown at, when it is not stretched.
double ShownScale() {
    const RWindowState& state = WindowState();
    int32_t cw = 0, ch = 0;
    ClientSize(cw, ch);
    return state.region_scale < 0 ? std::min(double(cw) / state.region_w, double(ch) / state.region_h)
                                  : state.region_scale;
}
}  // namespace

platform::WindowRect DestinationRect() {
    const RWindowState& state = WindowState();
    int32_t cw = 0, ch = 0;
    ClientSize(cw, ch);
    if (state.region_scale == 0) return {0, 0, cw, ch};
    const double s = ShownScale();
    const int32_t w = Scaled(state.region_w, s), h = Scaled(state.region_h, s);
    return {(cw - w) / 2, (ch - h) / 2, w, h};
}

bool RoomToRegion(int32_t v, double x, double y, double& rx, double& ry) {
    if (v < 0 || v >= kViewMappingCount) return false;
    const RViewMapping& m = WindowState().views[size_t(v)];
    if (!m.active || m.port_w == 0 || m.port_h == 0 || m.view_w == 0 || m.view_h == 0) return false;
    double dx = x - m.view_x, dy = y - m.view_y;
    if (std::fabs(m.angle) >= 0.01) {
        const double a = m.angle * std::numbers::pi / 180, c = std::cos(a), s = std::sin(a);
        const double ox = dx - m.view_w / 2, oy = dy - m.view_h / 2;
        dx = m.view_w / 2 + ox * c - oy * s;
        dy = m.view_h / 2 + oy * c + ox * s;
    }
    rx = m.port_x + dx * m.port_w / m.view_w;
    ry = m.port_y + dy * m.port_h / m.view_h;
    return true;
}

namespace {

// Region pixel through view mapping v to the room; false when the view shows nothing.
bool RegionToRoom(int32_t v, double x, double y, double& rx, double& ry) {
    if (v < 0 || v >= kViewMappingCount) return false;
    const RViewMapping& m = WindowState().views[size_t(v)];
    if (!m.active || m.port_w == 0 || m.port_h == 0 || m.view_w == 0 || m.view_h == 0) return false;
    const double mx = (x - m.port_x) * m.view_w / m.port_w, my = (y - m.port_y) * m.view_h / m.port_h;
    if (std::fabs(m.angle) < 0.01) {
        rx = double(RoundToInt(mx + m.view_x));
        ry = double(RoundToInt(my + m.view_y));
        return true;
    }
    const double a = -m.angle * std::numbers::pi / 180, c = std::cos(a), s = std::sin(a);
    const double dx = mx - m.view_w / 2, dy = my - m.view_h / 2;
    rx = double(RoundToInt(m.view_x + m.view_w / 2 + dx * c - dy * s));
    ry = double(RoundToInt(m.view_y + m.view_h / 2 + dy * c + dx * s));
    return true;
}

void ClientOrigin(int32_t& x, int32_t& y) {
    const RWindowState& state = WindowState();
    x = state.full_screen ? 0 : state.client_x;
    y = state.full_screen ? 0 : state.client_y;
}

// The mouse relative to the client area.
void WindowMouse(int32_t& x, int32_t& y) {
    x = y = 0;
    if (WindowState().form) WindowState().form->MousePosition(x, y);
    int32_t ox = 0, oy = 0;
    ClientOrigin(ox, oy);
    x -= ox;
    y -= oy;
}

// The region's scale in the client area: the factor and the offset of each axis.
void RegionMapping(double& sx, double& sy, double& ox, double& oy) {
    const RWindowState& state = WindowState();
    int32_t cw = 0, ch = 0;
    ClientSize(cw, ch);
    if (state.region_scale == 0) {
        sx = double(std::max(cw, 1)) / state.region_w;
        sy = double(std::max(ch, 1)) / state.region_h;
        ox = oy = 0;
        return;
    }
    const platform::WindowRect dest = DestinationRect();
    sx = sy = ShownScale();
    ox = dest.x;
    oy = dest.y;
}

void MouseInRegion(double& x, double& y) {
    int32_t cx = 0, cy = 0;
    WindowMouse(cx, cy);
    double sx = 0, sy = 0, ox = 0, oy = 0;
    RegionMapping(sx, sy, ox, oy);
    x = sx == 0 ? 0 : double(RoundToInt((cx - ox) / sx));
    y = sy == 0 ? 0 : double(RoundToInt((cy - oy) / sy));
}

void SetMouseInRegion(double x, double y) {
    if (!WindowState().form) return;
    double sx = 0, sy = 0, ox = 0, oy = 0;
    RegionMapping(sx, sy, ox, oy);
    int32_t cx = 0, cy = 0;
    ClientOrigin(cx, cy);
    WindowState().form->SetMousePosition(cx + int32_t(RoundToInt(ox + x * sx)), cy + int32_t(RoundToInt(oy + y * sy)));
}

// The mouse in the room through view v, or in the region when v shows nothing.
void MouseInView(int32_t v, double& x, double& y) {
    double rx = 0, ry = 0;
    MouseInRegion(rx, ry);
    if (!RegionToRoom(v, rx, ry, x, y)) x = rx, y = ry;
}

// Through whichever view shows the mouse: views from the last down, the first whose
// room rectangle holds the position; failing that the lowest active view.
void MouseInViews(double& x, double& y) {
    double rx = 0, ry = 0;
    MouseInRegion(rx, ry);
    x = rx, y = ry;
    int32_t lowest = -1;
    for (int32_t v = kViewMappingCount - 1; v >= 0; --v) {
        const RViewMapping& m = WindowState().views[size_t(v)];
        double vx = 0, vy = 0;
        if (!RegionToRoom(v, rx, ry, vx, vy)) continue;
        lowest = v;
        if (vx >= m.view_x && vx < m.view_x + m.view_w && vy >= m.view_y && vy < m.view_y + m.view_h) {
            x = vx, y = vy;
            return;
        }
    }
    if (lowest >= 0) RegionToRoom(lowest, rx, ry, x, y);
}

void SetMouseInView(int32_t v, double x, double y) {
    double rx = x, ry = y;
    RoomToRegion(v, x, y, rx, ry);
    SetMouseInRegion(rx, ry);
}

int32_t LowestActiveView() {
    for (int32_t v = 0; v < kViewMappingCount; ++v) {
        if (WindowState().views[size_t(v)].active) return v;
    }
    return -1;
}

bool Flag(double value) { return value >= 0.5; }

// The getters' two axes: 0 is x, 1 is y.
template <int Axis>
double display_mouse_get() {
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
void window_mouse_set(int64_t x, int64_t y) {
    int32_t ox = 0, oy = 0;
    ClientOrigin(ox, oy);
    if (WindowState().form) WindowState().form->SetMousePosition(ox + int32_t(x), oy + int32_t(y));
}
template <int Axis>
double window_view_mouse_get(int64_t v) {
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
void window_views_mouse_set(double x, double y) { SetMouseInView(LowestActiveView(), x, y); }

double display_get_width() { return ScreenWidth(); }
double display_get_height() { return ScreenHeight(); }
double display_get_colordepth() { return WindowState().form ? WindowState().form->Desktop().bits : 32; }
double display_get_frequency() { return WindowState().form ? WindowState().form->Desktop().frequency : 0; }

void window_set_visible(double b) { SetWindowVisible(Flag(b)); }
bool window_get_visible() { return WindowState().visible; }

void window_set_fullscreen(double b) {
    RWindowState& state = WindowState();
    if (state.full_screen == Flag(b)) return;
    state.full_screen = Flag(b);
    ApplyWindowLayout();
}
bool window_get_fullscreen() { return WindowState().full_screen; }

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
void window_set_color(int64_t c) { WindowState().colour = int32_t(c); }
double window_get_color() { return WindowState().colour; }

void window_set_position(int64_t x, int64_t y) {
    WindowState().client_x = int32_t(x);
    WindowState().client_y = int32_t(y);
    ApplyWindowLayout();
}
void window_set_size(int64_t w, int64_t h) { SetWindowSize(int32_t(w), int32_t(h)); }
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

void set_synchronization(double b) {
    DeviceState().vsync = Flag(b);
    if (WindowState().form) WindowState().form->SetVsync(DeviceState().vsync);
}

void screen_refresh() { PresentFrame(); }

void SaveScreen(const std::string& name, int32_t x, int32_t y, int32_t w, int32_t h) {
    if (name.empty()) {
        ReportRuntimeError("Trying to save screen to empty image file name.", false);
        return;
    }
    TBitmap32 image;
    if (CaptureScreen(x, y, w, h, image)) SaveImageFile(name, image, true);
}

void screen_save(std::string_view name) {
    SaveScreen(std::string(name), 0, 0, DeviceState().device_w, DeviceState().device_h);
}

void screen_save_part(std::string_view name, int64_t x, int64_t y, int64_t w, int64_t h) {
    SaveScreen(std::string(name), int32_t(x), int32_t(y), int32_t(w), int32_t(h));
}

constexpr FunctionDef kWindowFunctions[] = {
    Def<display_get_width>("display_get_width"),
    Def<display_get_height>("display_get_height"),
    Def<display_get_colordepth>("display_get_colordepth"),
    Def<display_get_frequency>("display_get_frequency"),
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
    Def<screen_save>("screen_save"),
    Def<screen_save_part>("screen_save_part"),
};

}  // namespace

std::span<const FunctionDef> WindowFunctions() { return kWindowFunctions; }

}  // namespace quillon
