// The game window and its graphics device.
//
// Two backends behind one interface: a desktop window, and a headless one on SDL's
// offscreen video driver that is never shown. Both draw through the same OpenGL
// renderer, so a headless frame holds exactly the pixels a window would show.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/Platform_Renderer.h"

namespace quillon::platform {

struct DisplayMode {
    int32_t width = 0, height = 0;
    int32_t bits = 32;       // bits per pixel
    int32_t frequency = 0;   // refresh rate in hertz, 0 when unknown

    bool operator==(const DisplayMode&) const = default;
};

struct WindowStyle {
    bool full_screen = false;
    bool border = true;
    bool sizeable = false;
    bool stay_on_top = false;
    // The smallest client area the player may resize the window to.
    int32_t min_width = 1, min_height = 1;
};

class Window {
public:
    virtual ~Window() = default;

    virtual Renderer& GetRenderer() = 0;
    // The desktop's current mode.
    virtual DisplayMode Desktop() const = 0;
    // The modes the screen offers, the desktop's among them.
    virtual std::vector<DisplayMode> DisplayModes() const = 0;
    // The mode the window shows in full screen, one of DisplayModes(); null: the
    // desktop's, unchanged. Only the window's own full screen changes the display, and
    // the desktop gets its mode back when the window leaves full screen or closes.
    // False, with nothing changed, when the display refuses the mode.
    virtual bool SetFullScreenMode(const DisplayMode* mode) = 0;

    virtual void SetCaption(const std::string& caption) = 0;
    virtual void SetVisible(bool visible) = 0;
    virtual void SetStyle(const WindowStyle& style) = 0;
    // The client area on the desktop.
    virtual void SetClientRect(const WindowRect& rect) = 0;
    // Where the client area is now, the player's moves and resizes included; false
    // headless, where only SetClientRect places it.
    virtual bool CurrentClientRect(WindowRect& rect) const = 0;
    // Shows or hides the mouse pointer over the window.
    virtual void SetCursorShown(bool shown) = 0;
    virtual void SetVsync(bool vsync) = 0;
    // The mouse on the desktop, and moving it there. Headless, the mouse is a position
    // of its own that only these calls change.
    virtual void MousePosition(int32_t& x, int32_t& y) const = 0;
    virtual void SetMousePosition(int32_t x, int32_t y) = 0;

    // Shows the renderer's screen scaled into `dest` of the client area, the rest in
    // `outside` (0x00BBGGRR), and swaps.
    virtual void Present(const WindowRect& dest, uint32_t outside, bool interpolate) = 0;
};

// The backend's window service: opens the (hidden) game window with an OpenGL 3.3 core
// context. Null with the reason in `error` when no context can be made.
class WindowSystem {
public:
    virtual ~WindowSystem() = default;
    virtual std::unique_ptr<Window> Open(std::string& error) = 0;
};

WindowSystem& DesktopWindows();
// On SDL's offscreen driver, never shown.
WindowSystem& HeadlessWindows();

}  // namespace quillon::platform
