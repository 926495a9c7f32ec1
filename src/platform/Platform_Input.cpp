/*
 * Turns SDL's queue into InputEvent values, and offers a second source fed by synthesised keys
 * alone. On the desktop, Poll starts the joystick service, pumps SDL and passes each event to
 * Translate, which handles synthetic keys, window events and joysticks itself and leaves the rest
 * to TranslateKeysAndButtons. A slot table ties SDL's joystick ids to the small slot numbers that
 * events carry. Held-key queries bypass the event queue: the desktop source asks SDL's keyboard
 * state, the headless one a set that SynthesiseKey keeps.
 */
#include "platform/Platform_Input.h"
#include "platform/Platform_Input_Sdl.h"

#include <SDL.h>

#include <algorithm>
#include <array>
#include <deque>
#include <set>
#include <utility>

namespace quillon::platform {

namespace {

using Kind = InputEvent::Kind;

constexpr int32_t kNumLock = 144;
// The codes without a side: kKeys gives both keys of a pair the same one, so key events do not
// tell left from right.
constexpr int32_t kShift = 16, kControl = 17, kAlt = 18;
constexpr int32_t kLeftShift = 160, kRightShift = 161, kLeftControl = 162, kRightControl = 163, kLeftAlt = 164,
                  kRightAlt = 165;

// Physical keys and their virtual-key codes; punctuation as on a US layout. Letters
// follow the layout (see VirtualKey), everything else the key's place.
constexpr std::pair<SDL_Scancode, int32_t> kKeys[] = {
    {SDL_SCANCODE_BACKSPACE, 8}, {SDL_SCANCODE_TAB, 9}, {SDL_SCANCODE_CLEAR, 12}, {SDL_SCANCODE_RETURN, 13},
    {SDL_SCANCODE_KP_ENTER, 13}, {SDL_SCANCODE_LSHIFT, kShift}, {SDL_SCANCODE_RSHIFT, kShift},
    {SDL_SCANCODE_LCTRL, kControl}, {SDL_SCANCODE_RCTRL, kControl}, {SDL_SCANCODE_LALT, kAlt},
    {SDL_SCANCODE_RALT, kAlt}, {SDL_SCANCODE_PAUSE, 19}, {SDL_SCANCODE_CAPSLOCK, 20}, {SDL_SCANCODE_ESCAPE, 27},
    {SDL_SCANCODE_SPACE, 32}, {SDL_SCANCODE_PAGEUP, 33}, {SDL_SCANCODE_PAGEDOWN, 34}, {SDL_SCANCODE_END, 35},
    {SDL_SCANCODE_HOME, 36}, {SDL_SCANCODE_LEFT, 37}, {SDL_SCANCODE_UP, 38}, {SDL_SCANCODE_RIGHT, 39},
    {SDL_SCANCODE_DOWN, 40}, {SDL_SCANCODE_SELECT, 41}, {SDL_SCANCODE_EXECUTE, 43},
    {SDL_SCANCODE_PRINTSCREEN, 44}, {SDL_SCANCODE_INSERT, 45}, {SDL_SCANCODE_DELETE, 46}, {SDL_SCANCODE_HELP, 47},
    {SDL_SCANCODE_0, 48}, {SDL_SCANCODE_1, 49}, {SDL_SCANCODE_2, 50}, {SDL_SCANCODE_3, 51}, {SDL_SCANCODE_4, 52},
    {SDL_SCANCODE_5, 53}, {SDL_SCANCODE_6, 54}, {SDL_SCANCODE_7, 55}, {SDL_SCANCODE_8, 56}, {SDL_SCANCODE_9, 57},
    {SDL_SCANCODE_A, 65}, {SDL_SCANCODE_B, 66}, {SDL_SCANCODE_C, 67}, {SDL_SCANCODE_D, 68}, {SDL_SCANCODE_E, 69},
    {SDL_SCANCODE_F, 70}, {SDL_SCANCODE_G, 71}, {SDL_SCANCODE_H, 72}, {SDL_SCANCODE_I, 73}, {SDL_SCANCODE_J, 74},
    {SDL_SCANCODE_K, 75}, {SDL_SCANCODE_L, 76}, {SDL_SCANCODE_M, 77}, {SDL_SCANCODE_N, 78}, {SDL_SCANCODE_O, 79},
    {SDL_SCANCODE_P, 80}, {SDL_SCANCODE_Q, 81}, {SDL_SCANCODE_R, 82}, {SDL_SCANCODE_S, 83}, {SDL_SCANCODE_T, 84},
    {SDL_SCANCODE_U, 85}, {SDL_SCANCODE_V, 86}, {SDL_SCANCODE_W, 87}, {SDL_SCANCODE_X, 88}, {SDL_SCANCODE_Y, 89},
    {SDL_SCANCODE_Z, 90}, {SDL_SCANCODE_LGUI, 91}, {SDL_SCANCODE_RGUI, 92}, {SDL_SCANCODE_APPLICATION, 93},
    {SDL_SCANCODE_SLEEP, 95}, {SDL_SCANCODE_KP_0, 96}, {SDL_SCANCODE_KP_1, 97}, {SDL_SCANCODE_KP_2, 98},
    {SDL_SCANCODE_KP_3, 99}, {SDL_SCANCODE_KP_4, 100}, {SDL_SCANCODE_KP_5, 101}, {SDL_SCANCODE_KP_6, 102},
    {SDL_SCANCODE_KP_7, 103}, {SDL_SCANCODE_KP_8, 104}, {SDL_SCANCODE_KP_9, 105}, {SDL_SCANCODE_KP_MULTIPLY, 106},
    {SDL_SCANCODE_KP_PLUS, 107}, {SDL_SCANCODE_KP_COMMA, 108}, {SDL_SCANCODE_KP_MINUS, 109},
    {SDL_SCANCODE_KP_PERIOD, 110}, {SDL_SCANCODE_KP_DIVIDE, 111}, {SDL_SCANCODE_F1, 112}, {SDL_SCANCODE_F2, 113},
    {SDL_SCANCODE_F3, 114}, {SDL_SCANCODE_F4, 115}, {SDL_SCANCODE_F5, 116}, {SDL_SCANCODE_F6, 117},
    {SDL_SCANCODE_F7, 118}, {SDL_SCANCODE_F8, 119}, {SDL_SCANCODE_F9, 120}, {SDL_SCANCODE_F10, 121},
    {SDL_SCANCODE_F11, 122}, {SDL_SCANCODE_F12, 123}, {SDL_SCANCODE_F13, 124}, {SDL_SCANCODE_F14, 125},
    {SDL_SCANCODE_F15, 126}, {SDL_SCANCODE_F16, 127}, {SDL_SCANCODE_F17, 128}, {SDL_SCANCODE_F18, 129},
    {SDL_SCANCODE_F19, 130}, {SDL_SCANCODE_F20, 131}, {SDL_SCANCODE_F21, 132}, {SDL_SCANCODE_F22, 133},
    {SDL_SCANCODE_F23, 134}, {SDL_SCANCODE_F24, 135}, {SDL_SCANCODE_NUMLOCKCLEAR, kNumLock},
    {SDL_SCANCODE_SCROLLLOCK, 145}, {SDL_SCANCODE_MUTE, 173}, {SDL_SCANCODE_VOLUMEDOWN, 174},
    {SDL_SCANCODE_VOLUMEUP, 175}, {SDL_SCANCODE_AUDIONEXT, 176}, {SDL_SCANCODE_AUDIOPREV, 177},
    {SDL_SCANCODE_AUDIOSTOP, 178}, {SDL_SCANCODE_AUDIOPLAY, 179}, {SDL_SCANCODE_SEMICOLON, 186},
    {SDL_SCANCODE_EQUALS, 187}, {SDL_SCANCODE_COMMA, 188}, {SDL_SCANCODE_MINUS, 189}, {SDL_SCANCODE_PERIOD, 190},
    {SDL_SCANCODE_SLASH, 191}, {SDL_SCANCODE_GRAVE, 192}, {SDL_SCANCODE_LEFTBRACKET, 219},
    {SDL_SCANCODE_BACKSLASH, 220}, {SDL_SCANCODE_RIGHTBRACKET, 221}, {SDL_SCANCODE_APOSTROPHE, 222},
    {SDL_SCANCODE_NONUSBACKSLASH, 226},
};

// With Num Lock off the keypad's digits are the navigation keys printed on them.
constexpr std::pair<SDL_Scancode, int32_t> kKeypadNavigation[] = {
    {SDL_SCANCODE_KP_0, 45}, {SDL_SCANCODE_KP_1, 35}, {SDL_SCANCODE_KP_2, 40}, {SDL_SCANCODE_KP_3, 34},
    {SDL_SCANCODE_KP_4, 37}, {SDL_SCANCODE_KP_5, 12}, {SDL_SCANCODE_KP_6, 39}, {SDL_SCANCODE_KP_7, 36},
    {SDL_SCANCODE_KP_8, 38}, {SDL_SCANCODE_KP_9, 33}, {SDL_SCANCODE_KP_PERIOD, 46},
};

// The left and right forms, which only the direct query tells apart.
constexpr std::pair<int32_t, SDL_Scancode> kSidedKeys[] = {
    {kLeftShift, SDL_SCANCODE_LSHIFT}, {kRightShift, SDL_SCANCODE_RSHIFT}, {kLeftControl, SDL_SCANCODE_LCTRL},
    {kRightControl, SDL_SCANCODE_RCTRL}, {kLeftAlt, SDL_SCANCODE_LALT},   {kRightAlt, SDL_SCANCODE_RALT},
};

// Returns the first match. 0 can stand for "not found" because no table entry maps to 0.
template <size_t N>
int32_t Lookup(const std::pair<SDL_Scancode, int32_t> (&table)[N], SDL_Scancode code) {
    for (const auto& [scancode, key] : table) {
        if (scancode == code) return key;
    }
    return 0;
}

// 0 for a key the games have no code for: it is ignored, never given a wrong code.
int32_t VirtualKey(const SDL_Keysym& sym) {
    // The layout's letter wins over the key's place: on a French layout the key where a US
    // keyboard has Q yields SDLK_a, so 65. A layout without Latin letters falls through to the
    // places in kKeys.
    if (sym.sym >= SDLK_a && sym.sym <= SDLK_z) return 'A' + (sym.sym - SDLK_a);
    // This must come before kKeys, which also lists the keypad: with Num Lock off keypad 7 gives
    // 36 here, with it on 103 below. Keys absent from the navigation table go on to kKeys either
    // way.
    if (!(sym.mod & KMOD_NUM)) {
        if (const int32_t key = Lookup(kKeypadNavigation, sym.scancode)) return key;
    }
    return Lookup(kKeys, sym.scancode);
}

// The characters Windows sends for keys that SDL's text input leaves out.
int32_t ControlCharacter(int32_t key) {
    switch (key) {
        // Both Return and keypad Enter have code 13, so both send character 13.
        case 8: case 9: case 13: case 27: return key;
        default: return 0;
    }
}

// Angles run clockwise from up in steps of 45 degrees, so right is 9000. The centre position, and
// any value that is not one of the eight directions, gives kHatCentred.
int32_t HatAngle(Uint8 hat) {
    switch (hat) {
        case SDL_HAT_UP: return 0;
        case SDL_HAT_RIGHTUP: return 4500;
        case SDL_HAT_RIGHT: return 9000;
        case SDL_HAT_RIGHTDOWN: return 13500;
        case SDL_HAT_DOWN: return 18000;
        case SDL_HAT_LEFTDOWN: return 22500;
        case SDL_HAT_LEFT: return 27000;
        case SDL_HAT_LEFTUP: return 31500;
        default: return kHatCentred;
    }
}

// Shifts SDL's -32768..32767 to 0..65535, so a centred axis reads 32768. Widening before the
// addition keeps the sum in range.
int32_t AxisValue(Sint16 value) { return int32_t(value) + 32768; }

// SDL numbers the middle button 2 and the right one 3, so the number cannot be passed on as it is.
// Further buttons give 0, which the caller drops.
int32_t MouseButton(Uint8 button) {
    switch (button) {
        case SDL_BUTTON_LEFT: return 1;
        case SDL_BUTTON_RIGHT: return 2;
        case SDL_BUTTON_MIDDLE: return 3;
        default: return 0;
    }
}

}  // namespace

void TranslateKeysAndButtons(const SDL_Event& event, std::vector<InputEvent>& events) {
    switch (event.type) {
        case SDL_KEYDOWN:
        case SDL_KEYUP: {
            const int32_t key = VirtualKey(event.key.keysym);
            if (key == 0) return;
            const bool down = event.type == SDL_KEYDOWN;
            events.push_back({down ? Kind::KeyDown : Kind::KeyUp, key});
            // The character follows its key-down in the list, and auto-repeat sends both again.
            // Pressing Tab gives KeyDown 9, then Char 9; an ordinary letter's character comes from
            // SDL_TEXTINPUT instead.
            if (down && ControlCharacter(key)) events.push_back({Kind::Char, ControlCharacter(key)});
            return;
        }
        case SDL_TEXTINPUT:
            // One text event may hold several characters, each its own Char. The cast keeps codes
            // above 127 positive where char is signed: 0xE9 becomes 233, not -23.
            for (const char c : ToSingleByte(event.text.text)) events.push_back({Kind::Char, uint8_t(c)});
            return;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
            if (const int32_t button = MouseButton(event.button.button)) {
                events.push_back({event.type == SDL_MOUSEBUTTONDOWN ? Kind::ButtonDown : Kind::ButtonUp, button});
            }
            return;
        case SDL_MOUSEWHEEL: {
            // With a flipped ("natural") wheel SDL reports the opposite sign; negating it restores
            // the usual direction.
            const int32_t y = event.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -event.wheel.y : event.wheel.y;
            // One event per SDL event, whatever the distance: y of 3 still adds a single WheelUp.
            // Purely sideways scrolling has y of 0 and adds nothing.
            if (y != 0) events.push_back({y > 0 ? Kind::WheelUp : Kind::WheelDown});
            return;
        }
        default: return;
    }
}

namespace {

// Keeps the joystick handles and the registered event type between calls. Poll and SynthesiseKey
// do nothing unless SDL's event subsystem is running.
class SdlInput final : public Input {
public:
    void Poll(std::vector<InputEvent>& events) override {
        if (!SDL_WasInit(SDL_INIT_EVENTS)) return;
        StartJoysticks();
        // SDL_PeepEvents takes only what is already queued, so the pump must come before the loop.
        SDL_PumpEvents();
        SDL_Event event;
        while (SDL_PeepEvents(&event, 1, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) == 1) Translate(event, events);
    }

    bool KeyDirect(int32_t key) override {
        int count = 0;
        const Uint8* state = SDL_GetKeyboardState(&count);
        // SDL's scancode 0 means an unknown key, and the state array has count entries, so both
        // ends are checked before indexing.
        const auto held = [&](SDL_Scancode code) { return code > 0 && code < count && state[code] != 0; };
        for (const auto& [sided, code] : kSidedKeys) {
            if (sided == key) return held(code);
        }
        // The reverse of the letter rule in VirtualKey, so that events and this query agree on the
        // layout. A letter no key produces gives scancode 0, hence not held.
        if (key >= 'A' && key <= 'Z') return held(SDL_GetScancodeFromKey(SDLK_a + (key - 'A')));
        // The search goes on past a match that is not held, because several keys share a code: 13
        // is held when either Return or keypad Enter is down.
        for (const auto& [code, mapped] : kKeys) {
            if (mapped == key && held(code)) return true;
        }
        return false;
    }

    // Reads the same modifier state that SynthesiseKey flips.
    bool NumLock() override { return (SDL_GetModState() & KMOD_NUM) != 0; }

    // The key travels through SDL's own queue as a user event, so it keeps its place among the
    // real events. It does not alter the keyboard state that KeyDirect reads.
    void SynthesiseKey(int32_t key, bool down) override {
        if (!SDL_WasInit(SDL_INIT_EVENTS)) return;
        // The event type is registered on first use and then kept. SDL's user types start well
        // above 0, so 0 can mean "not registered yet"; the largest Uint32 means SDL had none left,
        // and the key is dropped.
        if (synthetic_ == 0) synthetic_ = SDL_RegisterEvents(1);
        if (synthetic_ == Uint32(-1)) return;
        // Only the press flips the toggle, so a press and release together change it once.
        if (key == kNumLock && down) SDL_SetModState(SDL_Keymod(SDL_GetModState() ^ KMOD_NUM));
        SDL_Event event{};
        event.type = synthetic_;
        event.user.code = key;
        // The pointer serves only as a flag: non-null means down. Translate tests it and does not
        // read through it.
        event.user.data1 = down ? &synthetic_ : nullptr;
        SDL_PushEvent(&event);
    }

    bool HasDevices() const override { return true; }

    // Handles are closed before the joystick service that owns them ends. Clearing the flag lets a
    // later Poll start the service again, and a second Stop finds nothing to do.
    void Stop() {
        for (Slot& slot : slots_) {
            if (slot.joystick) SDL_JoystickClose(slot.joystick);
            slot = Slot{};
        }
        if (joysticks_started_) SDL_QuitSubSystem(SDL_INIT_JOYSTICK);
        joysticks_started_ = false;
    }

private:
    // A null joystick marks a free slot. The id is SDL's instance id, by which later events name
    // the device.
    struct Slot {
        SDL_Joystick* joystick = nullptr;
        SDL_JoystickID id = -1;
    };

    void StartJoysticks() {
        if (joysticks_started_) return;
        // Joysticks are read whether or not the window has the focus, as a polled
        // joystick is; every joystick present now arrives as a device-added event.
        SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
        // On failure the flag stays false, so the next Poll tries again.
        joysticks_started_ = SDL_InitSubSystem(SDL_INIT_JOYSTICK) == 0;
    }

    // Gives -1 for a joystick that holds no slot, such as a third one; callers then drop its
    // events.
    int32_t SlotOf(SDL_JoystickID id) const {
        for (int32_t s = 0; s < kJoystickSlots; ++s) {
            if (slots_[size_t(s)].joystick && slots_[size_t(s)].id == id) return s;
        }
        return -1;
    }

    // A joystick plugged in takes the first free slot; its present state follows.
    void AddJoystick(int device, std::vector<InputEvent>& events) {
        // A device-added event carries a device index, while the other joystick events carry an
        // instance id, so it is converted before the lookup. A joystick that already has a slot is
        // not opened twice.
        if (SlotOf(SDL_JoystickGetDeviceInstanceID(device)) >= 0) return;
        const auto free = std::find_if(slots_.begin(), slots_.end(), [](const Slot& s) { return !s.joystick; });
        if (free == slots_.end()) return;
        SDL_Joystick* joystick = SDL_JoystickOpen(device);
        if (!joystick) return;
        *free = Slot{joystick, SDL_JoystickInstanceID(joystick)};
        const int32_t slot = int32_t(free - slots_.begin());
        const char* name = SDL_JoystickName(joystick);
        // SDL reports a negative count on error, which becomes 0 so the loops below do not run. A
        // missing name becomes empty, and a long one is cut to 32 bytes.
        InputEvent added{Kind::JoyAdded, slot, std::max(SDL_JoystickNumAxes(joystick), 0),
                         std::max(SDL_JoystickNumButtons(joystick), 0), std::max(SDL_JoystickNumHats(joystick), 0),
                         std::string(name ? name : "").substr(0, 32)};
        events.push_back(added);
        // JoyAdded goes first, so a reader knows the slot before its state arrives. Every axis is
        // reported, but only the buttons held now.
        for (int32_t a = 0; a < added.b; ++a) {
            events.push_back({Kind::JoyAxis, slot, a, AxisValue(SDL_JoystickGetAxis(joystick, a))});
        }
        for (int32_t b = 0; b < added.c; ++b) {
            if (SDL_JoystickGetButton(joystick, b)) events.push_back({Kind::JoyButton, slot, b, 1});
        }
        if (added.d > 0) events.push_back({Kind::JoyHat, slot, 0, HatAngle(SDL_JoystickGetHat(joystick, 0))});
    }

    // Frees the slot for the next joystick without renumbering the other. An id without a slot
    // adds nothing.
    void RemoveJoystick(SDL_JoystickID id, std::vector<InputEvent>& events) {
        const int32_t slot = SlotOf(id);
        if (slot < 0) return;
        SDL_JoystickClose(slots_[size_t(slot)].joystick);
        slots_[size_t(slot)] = Slot{};
        events.push_back({Kind::JoyRemoved, slot});
    }

    void Translate(const SDL_Event& event, std::vector<InputEvent>& events) {
        // The type is known only at run time, so it cannot be a case label below. Synthetic keys
        // skip VirtualKey, as their code is already virtual, and add no Char.
        if (synthetic_ != 0 && event.type == synthetic_) {
            events.push_back({event.user.data1 ? Kind::KeyDown : Kind::KeyUp, event.user.code});
            return;
        }
        switch (event.type) {
            case SDL_KEYDOWN:
            case SDL_KEYUP:
            case SDL_TEXTINPUT:
            case SDL_MOUSEBUTTONDOWN:
            case SDL_MOUSEBUTTONUP:
            case SDL_MOUSEWHEEL: TranslateKeysAndButtons(event, events); return;
            case SDL_WINDOWEVENT:
                if (event.window.event == SDL_WINDOWEVENT_CLOSE) events.push_back({Kind::Close});
                if (event.window.event == SDL_WINDOWEVENT_FOCUS_GAINED) events.push_back({Kind::Focus, 1});
                if (event.window.event == SDL_WINDOWEVENT_FOCUS_LOST) events.push_back({Kind::Focus, 0});
                return;
            case SDL_JOYDEVICEADDED: AddJoystick(event.jdevice.which, events); return;
            case SDL_JOYDEVICEREMOVED: RemoveJoystick(event.jdevice.which, events); return;
            case SDL_JOYAXISMOTION:
                if (const int32_t slot = SlotOf(event.jaxis.which); slot >= 0) {
                    events.push_back({Kind::JoyAxis, slot, event.jaxis.axis, AxisValue(event.jaxis.value)});
                }
                return;
            case SDL_JOYBUTTONDOWN:
            case SDL_JOYBUTTONUP:
                if (const int32_t slot = SlotOf(event.jbutton.which); slot >= 0) {
                    events.push_back({Kind::JoyButton, slot, event.jbutton.button, event.jbutton.state ? 1 : 0});
                }
                return;
            case SDL_JOYHATMOTION:
                // Only the first hat is reported, here and in AddJoystick.
                if (const int32_t slot = SlotOf(event.jhat.which); slot >= 0 && event.jhat.hat == 0) {
                    events.push_back({Kind::JoyHat, slot, 0, HatAngle(event.jhat.value)});
                }
                return;
            default: return;
        }
    }

    Uint32 synthetic_ = 0;
    bool joysticks_started_ = false;
    std::array<Slot, kJoystickSlots> slots_;
};

// No devices: only the keys the game synthesises arrive, and only they are held.
class HeadlessInputImpl final : public Input {
public:
    // Appends to the caller's list, leaving what it already holds, then empties the queue so
    // nothing is delivered twice.
    void Poll(std::vector<InputEvent>& events) override {
        events.insert(events.end(), queue_.begin(), queue_.end());
        queue_.clear();
    }
    bool KeyDirect(int32_t key) override { return held_.contains(key); }
    bool NumLock() override { return num_lock_; }
    void SynthesiseKey(int32_t key, bool down) override {
        if (key == kNumLock && down) num_lock_ = !num_lock_;
        // The held state changes at once, before Poll delivers the event, and even when a full
        // queue drops it. Pressing a held key again adds no second entry, so one release ends it.
        if (down) held_.insert(key);
        else held_.erase(key);
        // Like a window's message queue, it holds only so much until it is read.
        if (queue_.size() < kQueueLimit) queue_.push_back({down ? Kind::KeyDown : Kind::KeyUp, key});
    }
    bool HasDevices() const override { return false; }

private:
    static constexpr size_t kQueueLimit = 10000;
    std::deque<InputEvent> queue_;
    std::set<int32_t> held_;
    bool num_lock_ = false;
};

// Returns the concrete type because StopDesktopInput needs Stop, which Input does not have.
SdlInput& Desktop() {
    static SdlInput input;
    return input;
}

// Windows-1252's characters 0x80..0x9F; the rest of the code page is Latin-1.
constexpr std::pair<char32_t, uint8_t> kCodePage[] = {
    {0x20AC, 0x80}, {0x201A, 0x82}, {0x0192, 0x83}, {0x201E, 0x84}, {0x2026, 0x85}, {0x2020, 0x86},
    {0x2021, 0x87}, {0x02C6, 0x88}, {0x2030, 0x89}, {0x0160, 0x8A}, {0x2039, 0x8B}, {0x0152, 0x8C},
    {0x017D, 0x8E}, {0x2018, 0x91}, {0x2019, 0x92}, {0x201C, 0x93}, {0x201D, 0x94}, {0x2022, 0x95},
    {0x2013, 0x96}, {0x2014, 0x97}, {0x02DC, 0x98}, {0x2122, 0x99}, {0x0161, 0x9A}, {0x203A, 0x9B},
    {0x0153, 0x9C}, {0x017E, 0x9E}, {0x0178, 0x9F},
};

// Gives -1 for a character without a place in the code page. U+00E9 passes through as 233, U+20AC
// becomes 128 by the table, and U+0081 is in neither range nor table.
int SingleByte(char32_t c) {
    if (c < 0x80 || (c >= 0xA0 && c <= 0xFF)) return int(c);
    for (const auto& [point, byte] : kCodePage) {
        if (point == c) return byte;
    }
    return -1;
}

}  // namespace

std::string ToSingleByte(const std::string& utf8) {
    std::string out;
    for (size_t i = 0; i < utf8.size();) {
        const auto lead = uint8_t(utf8[i]);
        // The lead byte's top bits give the length: 110 starts two bytes, 1110 three, 11110 four.
        // A continuation byte or any other pattern gives 0.
        const size_t length = lead < 0x80 ? 1 : (lead >> 5) == 6 ? 2 : (lead >> 4) == 14 ? 3 : (lead >> 3) == 30 ? 4 : 0;
        if (length == 0 || i + length > utf8.size()) {
            ++i;  // a stray byte: not a character
            continue;
        }
        // The mask strips the length bits. For the euro sign, E2 82 AC, length 3 gives mask 0x0F
        // and c = 2; the next bytes add six bits each, making 0x82 and then 0x20AC, which
        // SingleByte turns into 0x80.
        char32_t c = length == 1 ? lead : lead & (0x7F >> length);
        bool valid = true;
        for (size_t k = 1; k < length; ++k) {
            const auto next = uint8_t(utf8[i + k]);
            valid = valid && (next >> 6) == 2;
            c = (c << 6) | (next & 0x3F);
        }
        // After a bad sequence only the lead byte is skipped, so a good character behind it
        // survives: C3 41 still yields "A".
        i += valid ? length : 1;
        const int byte = valid ? SingleByte(c) : -1;
        // Testing for more than 0 drops the zero character as well as the -1 of unmappable ones.
        if (byte > 0) out += char(byte);
    }
    return out;
}

Input& DesktopInput() { return Desktop(); }

Input& HeadlessInput() {
    static HeadlessInputImpl input;
    return input;
}

void StopDesktopInput() { Desktop().Stop(); }

}  // namespace quillon::platform
