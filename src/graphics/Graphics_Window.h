// The game window: its remembered geometry and flags, the region (the game's drawing
// area in pixels) and how it is scaled into the client area, the caption, and the view
// mapping table through which mouse positions become room positions.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <string>

#include "platform/Platform_Window.h"

namespace quillon {

inline constexpr int32_t kViewMappingCount = 32;

// One visible view as room drawing last showed it.
struct RViewMapping {
    bool active = false;
    double view_x = 0, view_y = 0, view_w = 0, view_h = 0;
    double port_x = 0, port_y = 0, port_w = 0, port_h = 0;
    double angle = 0;
};

struct RWindowState {
    // Null until start-up opens it; then it stays open until the process ends (closing
    // an OpenGL context leaves allocations of the software driver's generated code behind).
    platform::Window* form = nullptr;
    int32_t client_x = 100, client_y = 100, client_w = 640, client_h = 480;
    bool full_screen = false, show_border = true, show_icons = true, sizeable = false, stay_on_top = false;
    int32_t region_w = 640, region_h = 480;
    double region_scale = 1.0;  // > 0 fixed factor, 0 stretch, < 0 keep aspect ratio
    int32_t colour = 0;         // the client area outside the region
    int32_t cursor = 0;
    bool visible = false;
    std::string caption;
    std::array<RViewMapping, kViewMappingCount> views;
};

RWindowState& WindowState();

// Opens the game window (hidden) with its drawing device through the chosen backend;
// false with the reason in `error`.
bool OpenGameWindow(std::string& error);
// Releases the device and brings the window's state back to its start; the window
// itself stays for the next game.
void ResetGameWindow();
// Closes the window at the end of the run, so that no driver thread outlives it.
void CloseGameWindow();

// The screen's size as the game sees it (Graphics_Display's ScreenMode).
int32_t ScreenWidth();
int32_t ScreenHeight();

void ApplyWindowLayout();
// Switches between full screen and window; nothing when the value is unchanged.
void SetFullScreen(bool full);
void SetWindowVisible(bool visible);
void SetWindowCaption(const std::string& caption);
void SetWindowSize(int32_t width, int32_t height);
// Takes the client area where the player moved or resized the window as the game's own;
// nothing in full screen, where the window covers the screen.
void FollowWindowGeometry();
void SetRegionSize(int32_t width, int32_t height, bool adapt);
void SetRegionScale(double scale, bool adapt);
void WindowDefault();
void CentreWindow();
// One of the cursor constants: cr_default 0, cr_none -1 and the other negative codes.
inline constexpr int32_t kDefaultCursor = 0, kNoCursor = -1;
void SetWindowCursor(int32_t cursor);

// Where the region is shown in the client area.
platform::WindowRect DestinationRect();

// Room point through view mapping v to region pixels, and back.
bool RoomToRegion(int32_t v, double x, double y, double& rx, double& ry);

// The client area's origin on the desktop, and the mouse relative to it.
void ClientOrigin(int32_t& x, int32_t& y);
void WindowMouse(int32_t& x, int32_t& y);
// The mouse in the room through view mapping v (the region position when v shows
// nothing), through whichever view holds it, and set through view v.
void MouseInView(int32_t v, double& x, double& y);
void MouseInViews(double& x, double& y);
void SetMouseInView(int32_t v, double x, double y);
int32_t LowestActiveView();  // -1 when no view is active


}  // namespace quillon
