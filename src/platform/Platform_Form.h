// The runner's own windows besides the game window (the loading window, message boxes,
// the high-score table): each shows a picture its owner draws and reports its own keys,
// characters and mouse. Nothing is drawn with the game's graphics device here, so such a
// window can show before the device exists.
//
// Headless, and wherever no window can be shown (no display, SDL's offscreen driver),
// Open gives null and the owner answers as headless.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/Platform_Input.h"

namespace quillon::platform {

struct FormSpec {
    std::string caption;
    bool border = false;      // a dialog border with a caption bar, else none
    bool stay_on_top = false;
    int32_t x = -1, y = -1;   // position of the client area on the screen; -1 centres
    int32_t width = 1, height = 1;
    int32_t opacity = 255;    // 0 ... 255
    // See-through wherever the picture has this colour (0x00RRGGBB), where the desktop
    // can shape windows.
    std::optional<uint32_t> transparent_colour;
};

class FormWindow {
public:
    virtual ~FormWindow() = default;
    // Shows a picture of the window's size: rows from the top, bytes blue, green, red,
    // alpha (alpha is ignored).
    virtual void Show(const std::vector<uint8_t>& bgra) = 0;
    // Appends the window's events since the last call: KeyDown (b: 1 when Alt is held),
    // KeyUp, Char, ButtonDown, ButtonUp, MouseMove (a, b in the client area) and Close.
    // Keys and mouse of other windows are dropped: while a runner's window is shown it
    // has the player's whole attention; their window events (focus, close) wait until
    // this window closes.
    virtual void Poll(std::vector<InputEvent>& events) = 0;
    // Waits at most `milliseconds` for an event.
    virtual void Wait(int32_t milliseconds) = 0;
};

class FormWindows {
public:
    virtual ~FormWindows() = default;
    virtual std::unique_ptr<FormWindow> Open(const FormSpec& spec) = 0;
    // The size of the screen the forms are centred on.
    virtual void ScreenSize(int32_t& width, int32_t& height) = 0;
};

FormWindows& DesktopForms();
FormWindows& HeadlessForms();

}  // namespace quillon::platform
