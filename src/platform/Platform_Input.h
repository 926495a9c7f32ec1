// Keyboard, mouse buttons and wheel, the window's close request and focus, and
// joysticks, as events in the game's own terms: virtual-key codes, single-byte
// (Windows-1252) characters, buttons 1..3, joystick slots 0 and 1 with axes in the
// 0..65535 range.
//
// The desktop form reads SDL's event queue (and opens joysticks as they are plugged
// in); the headless form has no devices and delivers only what was synthesised, so a
// headless run gets its input from replay or from the game itself.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace quillon::platform {

struct InputEvent {
    enum class Kind : int32_t {
        KeyDown = 1,   // a: virtual key (again for every auto-repeat)
        KeyUp,         // a: virtual key
        Char,          // a: character code 1..255
        ButtonDown,    // a: 1 left, 2 right, 3 middle
        ButtonUp,      // a: button
        WheelUp,
        WheelDown,
        Close,         // the window's close button
        Focus,         // a: 1 the window became active, 0 it stopped being so
        JoyAdded,      // a: slot, b: axes, c: buttons, d: hats; name
        JoyRemoved,    // a: slot
        JoyAxis,       // a: slot, b: axis, c: 0..65535
        JoyButton,     // a: slot, b: button from 0, c: 1 held, 0 released
        JoyHat,        // a: slot, c: angle in hundredths of a degree, 65535 centred
        MouseMove,     // a, b: the mouse relative to the client area (only in recordings)
    };
    InputEvent(Kind kind_ = Kind::KeyDown, int32_t a_ = 0, int32_t b_ = 0, int32_t c_ = 0, int32_t d_ = 0,
               std::string name_ = {})
        : kind(kind_), a(a_), b(b_), c(c_), d(d_), name(std::move(name_)) {}

    Kind kind;
    int32_t a, b, c, d;
    std::string name;

    bool operator==(const InputEvent&) const = default;
};

inline constexpr int32_t kJoystickSlots = 2;
inline constexpr int32_t kHatCentred = 65535;

class Input {
public:
    virtual ~Input() = default;
    // Appends every event that arrived since the last call, in order.
    virtual void Poll(std::vector<InputEvent>& events) = 0;
    // Whether the key is physically held right now (virtual-key code; 160..165 are the
    // left and right shift, control and alt keys).
    virtual bool KeyDirect(int32_t key) = 0;
    virtual bool NumLock() = 0;
    // Queues a key-down or key-up of a virtual key that the next Poll delivers as a real
    // one; Num Lock going down also flips its toggle, as a real press does.
    virtual void SynthesiseKey(int32_t key, bool down) = 0;
    // False once nothing can arrive any more but what the game synthesises itself (the
    // headless form), so that waiting for input cannot hang.
    virtual bool HasDevices() const = 0;
};

Input& DesktopInput();
Input& HeadlessInput();
// Closes the joysticks and SDL's joystick service when the desktop form opened them.
void StopDesktopInput();

// Text typed as UTF-8 in the game's single-byte code page (Windows-1252); characters it
// cannot hold are dropped.
std::string ToSingleByte(const std::string& utf8);

}  // namespace quillon::platform
