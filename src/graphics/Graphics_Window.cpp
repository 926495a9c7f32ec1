/*
 * Holds one shared record of the game window's layout, hands it to the platform window, and
 * converts mouse positions between client area, region and room. The size, scale and full-screen
 * setters change the record and then call ApplyWindowLayout, which does nothing while no window is
 * open, so earlier settings wait in the record for the next call. FollowWindowGeometry copies the
 * real window's rectangle back. Mouse reading goes from client area to region by RegionMapping and
 * on to the room by a view mapping; setting the mouse takes the reverse path.
 */
#include "graphics/Graphics_Window.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "graphics/Graphics_D3D.h"
#include "graphics/Graphics_Display.h"
#include "graphics/Graphics_Surface.h"
#include "platform/Platform.h"

namespace quillon {

RWindowState& WindowState() {
    static RWindowState state;
    return state;
}

namespace {
int32_t Scaled(int32_t size, double scale) { return int32_t(RoundHalfEven(size * scale)); }

// The region at its fixed scale, for a region_scale above 0.
int32_t ScaledRegionWidth() { return Scaled(WindowState().region_w, WindowState().region_scale); }
int32_t ScaledRegionHeight() { return Scaled(WindowState().region_h, WindowState().region_scale); }
}  // namespace

bool OpenGameWindow(std::string& error) {
    RWindowState& state = WindowState();
    if (state.form) return true;
    // Ownership passes from the smart pointer to the raw pointer in the state; CloseGameWindow
    // deletes it.
    state.form = platform::ActiveBackend().windows->Open(error).release();
    return state.form != nullptr;
}

void CloseGameWindow() {
    // The reset releases the device and restores the display mode while the window still exists,
    // and it keeps the pointer that is deleted next.
    ResetGameWindow();
    delete WindowState().form;
    WindowState().form = nullptr;
}

void ResetGameWindow() {
    ReleaseDevice();
    RestoreDisplayMode();
    platform::Window* form = WindowState().form;
    // A fresh state would drop the pointer to the open window, so it is saved above and put back
    // below.
    WindowState() = RWindowState{};
    WindowState().form = form;
    if (form) form->SetVisible(false);
}

int32_t ScreenWidth() { return ScreenMode().width; }

int32_t ScreenHeight() { return ScreenMode().height; }

void ApplyWindowLayout() {
    RWindowState& state = WindowState();
    if (!state.form) return;
    platform::WindowStyle style;
    style.full_screen = state.full_screen;
    style.border = state.show_border;
    style.sizeable = state.sizeable;
    style.stay_on_top = state.stay_on_top;
    if (state.region_scale > 0) {
        // At a fixed scale the player cannot make the window smaller than the region.
        style.min_width = ScaledRegionWidth();
        style.min_height = ScaledRegionHeight();
    }
    state.form->SetStyle(style);
    // Full screen leaves the stored rectangle alone, so going back to a window restores its former
    // place and size.
    if (!state.full_screen) state.form->SetClientRect({state.client_x, state.client_y, state.client_w, state.client_h});
}

void SetWindowVisible(bool visible) {
    RWindowState& state = WindowState();
    state.visible = visible;
    if (state.form) state.form->SetVisible(visible);
}

void SetWindowCaption(const std::string& caption) {
    RWindowState& state = WindowState();
    // Setting the same caption repeatedly costs no call to the window system.
    if (caption == state.caption) return;
    state.caption = caption;
    if (state.form) state.form->SetCaption(caption);
}

namespace {
// The client size as the user sees it: the desktop in full screen.
void ClientSize(int32_t& width, int32_t& height) {
    const RWindowState& state = WindowState();
    width = state.full_screen ? ScreenWidth() : state.client_w;
    height = state.full_screen ? ScreenHeight() : state.client_h;
}

// At a fixed scale the window takes the scaled region's size (adapt) or grows to hold
// it; the smallest size the player may give it follows the region in any case.
void FitWindowToRegion(bool adapt) {
    RWindowState& state = WindowState();
    if (state.region_scale > 0) {
        const int32_t sw = ScaledRegionWidth(), sh = ScaledRegionHeight();
        // For a region of 320 x 240 at scale 2 and a client area of 800 x 600, adapting gives 640
        // x 480, while growing leaves 800 x 600.
        state.client_w = adapt ? sw : std::max(state.client_w, sw);
        state.client_h = adapt ? sh : std::max(state.client_h, sh);
    }
    ApplyWindowLayout();
}
}  // namespace

void SetWindowSize(int32_t width, int32_t height) {
    RWindowState& state = WindowState();
    state.client_w = width;
    state.client_h = height;
    // The request is stored first and then raised to the scaled region: 100 x 100 becomes 640 x
    // 480 for a region of 320 x 240 at scale 2.
    if (state.region_scale > 0) {
        state.client_w = std::max(state.client_w, ScaledRegionWidth());
        state.client_h = std::max(state.client_h, ScaledRegionHeight());
    }
    ApplyWindowLayout();
}

void FollowWindowGeometry() {
    RWindowState& state = WindowState();
    platform::WindowRect now;
    // In full screen the real rectangle is not taken over, as it would overwrite the one kept for
    // windowed mode.
    if (!state.form || state.full_screen || !state.form->CurrentClientRect(now)) return;
    state.client_x = now.x;
    state.client_y = now.y;
    state.client_w = now.width;
    state.client_h = now.height;
}

void SetRegionSize(int32_t width, int32_t height, bool adapt) {
    RWindowState& state = WindowState();
    // A size below 1 leaves that side as it was; both sides serve as divisors in ShownScale and
    // RegionMapping.
    if (width >= 1) state.region_w = width;
    if (height >= 1) state.region_h = height;
    FitWindowToRegion(adapt);
}

void SetRegionScale(double scale, bool adapt) {
    // Above 0 is a fixed factor, 0 stretches the region over the client area, and below 0 takes
    // the largest factor that fits with the proportions kept.
    WindowState().region_scale = scale;
    FitWindowToRegion(adapt);
}

void CentreWindow() {
    RWindowState& state = WindowState();
    // A client area larger than the screen gets a negative position and so overhangs both sides
    // equally.
    state.client_x = (ScreenWidth() - state.client_w) / 2;
    state.client_y = (ScreenHeight() - state.client_h) / 2;
    ApplyWindowLayout();
}

void WindowDefault() {
    RWindowState& state = WindowState();
    // Only a positive scale is a real factor; the stretching and fitting modes open at the
    // region's own size.
    const double scale = state.region_scale > 0 ? state.region_scale : 1;
    state.client_w = Scaled(state.region_w, scale);
    state.client_h = Scaled(state.region_h, scale);
    CentreWindow();
}

void SetFullScreen(bool full) {
    RWindowState& state = WindowState();
    if (state.full_screen == full) return;
    state.full_screen = full;
    ApplyWindowLayout();
}

void SetWindowCursor(int32_t cursor) {
    RWindowState& state = WindowState();
    state.cursor = cursor;
    // The window is told only whether to show a cursor; the number itself stays in the state.
    if (state.form) state.form->SetCursorShown(cursor != kNoCursor);
}

namespace {
// The factor the region is shown at, when it is not stretched.
double ShownScale() {
    const RWindowState& state = WindowState();
    int32_t cw = 0, ch = 0;
    ClientSize(cw, ch);
    // The smaller ratio fits both ways: 1000 x 600 over a region of 320 x 240 gives 3.125 and 2.5,
    // so 2.5. A scale of 0 would come back as 0, and callers handle that case before using the
    // result.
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
    // Centres the region, with bars on the sides left over: at 2.5 in the example of ShownScale it
    // is 800 x 600 at (100, 0). A region larger than the client area gets negative offsets.
    return {(cw - w) / 2, (ch - h) / 2, w, h};
}

bool RoomToRegion(int32_t v, double x, double y, double& rx, double& ry) {
    if (v < 0 || v >= kViewMappingCount) return false;
    const RViewMapping& m = WindowState().views[size_t(v)];
    // Empty views would divide by zero further down. On false, rx and ry are untouched, which
    // SetMouseInView relies on.
    if (!m.active || m.port_w == 0 || m.port_h == 0 || m.view_w == 0 || m.view_h == 0) return false;
    double dx = x - m.view_x, dy = y - m.view_y;
    if (std::fabs(m.angle) >= 0.01) {
        const double a = m.angle * std::numbers::pi / 180, c = std::cos(a), s = std::sin(a);
        // The view turns about its own centre, so the offset is taken from there and the centre
        // added back after the rotation.
        const double ox = dx - m.view_w / 2, oy = dy - m.view_h / 2;
        dx = m.view_w / 2 + ox * c - oy * s;
        dy = m.view_h / 2 + oy * c + ox * s;
    }
    // A view 320 wide shown in a port 640 wide puts a point 100 into the view at 200 into the
    // port.
    rx = m.port_x + dx * m.port_w / m.view_w;
    ry = m.port_y + dy * m.port_h / m.view_h;
    return true;
}


// Region pixel through view mapping v to the room; false when the view shows nothing.
static bool RegionToRoom(int32_t v, double x, double y, double& rx, double& ry) {
    if (v < 0 || v >= kViewMappingCount) return false;
    const RViewMapping& m = WindowState().views[size_t(v)];
    if (!m.active || m.port_w == 0 || m.port_h == 0 || m.view_w == 0 || m.view_h == 0) return false;
    // Undoes RoomToRegion in the opposite order: first the port scaling, then, below, the rotation
    // with its angle negated.
    const double mx = (x - m.port_x) * m.view_w / m.port_w, my = (y - m.port_y) * m.view_h / m.port_h;
    if (std::fabs(m.angle) < 0.01) {
        rx = double(RoundHalfEven(mx + m.view_x));
        ry = double(RoundHalfEven(my + m.view_y));
        return true;
    }
    const double a = -m.angle * std::numbers::pi / 180, c = std::cos(a), s = std::sin(a);
    const double dx = mx - m.view_w / 2, dy = my - m.view_h / 2;
    rx = double(RoundHalfEven(m.view_x + m.view_w / 2 + dx * c - dy * s));
    ry = double(RoundHalfEven(m.view_y + m.view_h / 2 + dy * c + dx * s));
    return true;
}

void ClientOrigin(int32_t& x, int32_t& y) {
    const RWindowState& state = WindowState();
    // In full screen the client area starts at the screen's corner, whatever window position is
    // stored.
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
static void RegionMapping(double& sx, double& sy, double& ox, double& oy) {
    const RWindowState& state = WindowState();
    int32_t cw = 0, ch = 0;
    ClientSize(cw, ch);
    if (state.region_scale == 0) {
        // Each axis has its own factor when stretched. The minimum of 1 keeps it above 0 for an
        // empty client area, since MouseInRegion divides by it.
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

static void MouseInRegion(double& x, double& y) {
    int32_t cx = 0, cy = 0;
    WindowMouse(cx, cy);
    double sx = 0, sy = 0, ox = 0, oy = 0;
    RegionMapping(sx, sy, ox, oy);
    // Undoes region x factor + offset: at offset 100 and factor 2.5, client position 350 is region
    // position 100. A factor of 0, from fitting into an empty client area, gives 0.
    x = sx == 0 ? 0 : double(RoundHalfEven((cx - ox) / sx));
    y = sy == 0 ? 0 : double(RoundHalfEven((cy - oy) / sy));
}

static void SetMouseInRegion(double x, double y) {
    if (!WindowState().form) return;
    double sx = 0, sy = 0, ox = 0, oy = 0;
    RegionMapping(sx, sy, ox, oy);
    int32_t cx = 0, cy = 0;
    ClientOrigin(cx, cy);
    // The reverse of MouseInRegion, with the client origin added because the window takes the
    // position in the coordinates WindowMouse subtracts it from.
    WindowState().form->SetMousePosition(cx + int32_t(RoundHalfEven(ox + x * sx)), cy + int32_t(RoundHalfEven(oy + y * sy)));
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
    // The region position is the answer when no view shows anything.
    x = rx, y = ry;
    int32_t lowest = -1;
    for (int32_t v = kViewMappingCount - 1; v >= 0; --v) {
        const RViewMapping& m = WindowState().views[size_t(v)];
        double vx = 0, vy = 0;
        if (!RegionToRoom(v, rx, ry, vx, vy)) continue;
        // The loop counts down, so the last value stored is the lowest view that shows something.
        lowest = v;
        // The far edges are excluded, so views that adjoin in the room do not both claim a point:
        // a view from 0 with width 320 holds 319 but not 320.
        if (vx >= m.view_x && vx < m.view_x + m.view_w && vy >= m.view_y && vy < m.view_y + m.view_h) {
            x = vx, y = vy;
            return;
        }
    }
    if (lowest >= 0) RegionToRoom(lowest, rx, ry, x, y);
}

void SetMouseInView(int32_t v, double x, double y) {
    double rx = x, ry = y;
    // The result may be ignored: when the view shows nothing, rx and ry still hold x and y, which
    // are then taken as a region position.
    RoomToRegion(v, x, y, rx, ry);
    SetMouseInRegion(rx, ry);
}

int32_t LowestActiveView() {
    for (int32_t v = 0; v < kViewMappingCount; ++v) {
        // Checks the active flag alone, not the sizes that RegionToRoom also requires.
        if (WindowState().views[size_t(v)].active) return v;
    }
    return -1;
}


}  // namespace quillon
