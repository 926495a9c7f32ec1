// The runner's own windows beside the game window (the splash window, the game
// information window) and web pages, which open in the user's browser.
//
// Such a window only shows a picture that the caller composes, and has its own events:
// its keys, clicks and close button never reach the game's input. Headless, no window
// opens: a splash announces itself with one line on standard error and counts as closed
// at once, and a web page is printed instead of opened.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Platform_Input.h"
#include "platform/Platform_Renderer.h"

namespace quillon::platform {

struct SplashWindowStyle {
    std::string caption;
    WindowRect client;  // on the desktop
    bool full_screen = false;
    bool border = true;
    bool sizeable = false;
    bool stay_on_top = false;
    bool cursor = true;
};

class SplashWindow {
public:
    virtual ~SplashWindow() = default;
    // Shows the picture (rows from the top, bytes blue, green, red, alpha) over the
    // client area.
    virtual void Show(const std::vector<uint8_t>& bgra, int32_t width, int32_t height) = 0;
    // Appends this window's events since the last call: key downs and ups (virtual
    // keys, as the game window's), button downs and ups (at their place in the client
    // area), wheel notches, and Close for its close button.
    virtual void Poll(std::vector<InputEvent>& events) = 0;
    // Where the pointer was last seen over the client area, or held by a button pressed
    // there (outside it while dragging).
    virtual void Pointer(int32_t& x, int32_t& y) const = 0;
};

class SplashWindows {
public:
    virtual ~SplashWindows() = default;
    // Whether the player can see a splash at all. Where not, `line` is printed to
    // standard error and the caller treats the splash as closed at once.
    virtual bool CanShow(std::string_view line) = 0;
    // A window of its own; null when none can be opened.
    virtual std::unique_ptr<SplashWindow> Open(const SplashWindowStyle& style) = 0;
    // Opens the address in the user's browser (xdg-open, never through a shell); false
    // when that could not be started.
    virtual bool OpenWebPage(std::string_view address) = 0;
};

SplashWindows& DesktopSplashWindows();
SplashWindows& HeadlessSplashWindows();

}  // namespace quillon::platform
