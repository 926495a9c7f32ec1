/*
 * Turns keyboard, mouse, joystick and window events into input state, game events and answers to
 * scripts. Process fetches a batch from the devices or from a replay and passes each event to
 * HandleInputEvent, which updates the one InputState and the input variables in GameState. The
 * phase functions then read those flags and dispatch the keyboard, joystick and mouse events.
 * Pressed and released flags stay set until they are cleared, so the phases have to run before
 * ClearInputChanges. A step number and a point within the step label each batch, which lets a
 * replay hand back the same events at the same place.
 */
#include "runtime/IO_Main.h"

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <numeric>
#include <thread>
#include <utility>

#include "code/Variable_BuiltIn.h"
#include "graphics/Graphics_D3D.h"
#include "graphics/Graphics_Surface.h"
#include "graphics/Graphics_Window.h"
#include "platform/Platform.h"
#include "platform/Signals.h"
#include "resources/Object_Class.h"
#include "runner/Help_Main.h"
#include "runner/Option_Main.h"
#include "runtime/Event_Main.h"
#include "runtime/Room_Main.h"
#include "runtime/Run_Handle_Collision.h"
#include "runtime/Run_Main.h"

namespace quillon {

namespace {

using platform::InputEvent;
using Kind = InputEvent::Kind;

constexpr int32_t kEscape = 27;
// The highest key number with an event table entry.
constexpr int32_t kLastKeyEvent = 128;

// Mouse event numbers.
constexpr int32_t kLeftButton = 0, kNoButton = 3, kLeftPress = 4, kLeftRelease = 7, kMouseEnter = 10,
                  kMouseLeave = 11, kGlobalPress = 12, kGlobalRelease = 13, kJoystick1Left = 16,
                  kJoystick2Left = 31, kJoystickButton1Offset = 5, kGlobalLeftButton = 50, kGlobalLeftPress = 53,
                  kGlobalLeftRelease = 56, kWheelUp = 60, kWheelDown = 61;
constexpr int32_t kCloseButton = 30;  // other event

// Stick positions that count as pushed, in the 0..65535 range.
constexpr int32_t kStickLow = 20000, kStickHigh = 44000;

// An empty function means that the hook is not in use.
struct InputHooks {
    InputSource source;
    InputRecorder recorder;
};

InputHooks& Hooks() {
    static InputHooks hooks;
    return hooks;
}

// Takes 64 bits so that a script's number is tested before it is narrowed to an index.
bool InRange(int64_t key) { return key >= 0 && key < kKeyCount; }

void KeyDown(int32_t code) {
    if (!InRange(code)) return;
    // The map turns the device's code into the key the game sees. keyboard_set_map stores any
    // target, so the mapped key needs a range check of its own before it serves as an index.
    const int32_t key = InputState().key_map[size_t(code)];
    if (!InRange(key)) return;
    RInputState& input = InputState();
    GameState().keyboard_key = GameState().keyboard_lastkey = key;
    // Only the change from up to down counts as a press. Repeated key-down events from a key that
    // is held keep it down without setting the flag again, which is why this test comes before the
    // next line.
    if (!input.key_down[size_t(key)]) input.key_pressed[size_t(key)] = true;
    input.key_down[size_t(key)] = true;
}

void KeyUp(int32_t code) {
    if (!InRange(code)) return;
    const int32_t key = InputState().key_map[size_t(code)];
    if (!InRange(key)) return;
    RInputState& input = InputState();
    // Cleared only for the key that is going up, so letting go of an older key does not hide the
    // one pressed after it.
    if (GameState().keyboard_key == key) GameState().keyboard_key = 0;
    input.key_down[size_t(key)] = false;
    input.key_released[size_t(key)] = true;
}

void CharTyped(int32_t c) {
    // One byte is stored for each character, so codes above 255 are dropped.
    if (c <= 0 || c > 255) return;
    RGameState& game = GameState();
    game.keyboard_lastchar = std::string(1, char(c));
    std::string& text = game.keyboard_string;
    // Trims from the front before adding, so the oldest characters go first. The excess can be
    // more than one character, because scripts may assign keyboard_string as they like.
    if (text.size() > kKeyboardStringLimit) text.erase(0, text.size() - kKeyboardStringLimit);
    // Backspace takes the last character away and other control codes below 32 add nothing. Both
    // kinds have already been stored in keyboard_lastchar.
    if (c == 8) {
        if (!text.empty()) text.pop_back();
    } else if (c >= 32) {
        text += char(c);
    }
}

void ButtonChange(int32_t button, bool down) {
    // Buttons are numbered from 1. Entry 0 of the flag arrays is not used, and any other number is
    // ignored.
    if (button < 1 || button > 3) return;
    RInputState& input = InputState();
    if (down) {
        GameState().mouse_button = GameState().mouse_lastbutton = button;
        input.mouse_down[size_t(button)] = input.mouse_pressed[size_t(button)] = true;
    } else {
        GameState().mouse_button = 0;
        input.mouse_down[size_t(button)] = false;
        input.mouse_released[size_t(button)] = true;
    }
}

// The close button never closes the window: it is the Escape key or the game's event.
void CloseRequested() {
    // As Escape it goes past the key map, so a remapped Escape does not matter. Setting
    // keyboard_lastkey is what lets HandleRunnerKeys end the game when its Escape setting is on.
    if (Settings().close_as_esc) {
        InputState().key_down[kEscape] = true;
        GameState().keyboard_key = GameState().keyboard_lastkey = kEscape;
    } else {
        PerformEventAll(ev_other, kCloseButton);
    }
}

// Null for a slot outside the table, so an event for such a joystick is dropped.
RJoystick* Joystick(int32_t slot) {
    return slot >= 0 && slot < platform::kJoystickSlots ? &InputState().joysticks[size_t(slot)] : nullptr;
}

void JoystickEvent(const InputEvent& e) {
    RJoystick* joystick = Joystick(e.a);
    if (!joystick) return;
    switch (e.kind) {
        // The whole record is replaced, so no axis or button state of a joystick that used the
        // slot before remains. The name is cut to 32 bytes.
        case Kind::JoyAdded:
            *joystick = RJoystick{true, e.name.substr(0, 32), e.b, e.c, e.d};
            return;
        case Kind::JoyRemoved: *joystick = RJoystick{}; return;
        case Kind::JoyAxis:
            if (e.b >= 0 && e.b < int32_t(joystick->axes.size())) joystick->axes[size_t(e.b)] = e.c;
            return;
        case Kind::JoyButton:
            // The buttons are bits of one 32-bit word, and the range check keeps the shift valid.
            // Button 3 is bit value 8, set when e.c is not 0 and cleared when it is.
            if (e.b >= 0 && e.b < 32) {
                const uint32_t bit = 1u << e.b;
                joystick->buttons = e.c ? joystick->buttons | bit : joystick->buttons & ~bit;
            }
            return;
        case Kind::JoyHat: joystick->pov = e.c; return;
        default: return;
    }
}

// The event's coordinates count from the client area, so its origin is added before the pointer is
// placed. Without a window the move is ignored.
void MoveMouse(int32_t x, int32_t y) {
    if (!WindowState().form) return;
    int32_t ox = 0, oy = 0;
    ClientOrigin(ox, oy);
    WindowState().form->SetMousePosition(ox + x, oy + y);
}

// A recording holds the mouse as it was whenever input was processed and it had moved.
void RecordMouse(const InputRecorder& recorder) {
    RInputState& input = InputState();
    int32_t x = 0, y = 0;
    WindowMouse(x, y);
    // Compared with the position last recorded, so a resting mouse adds nothing to the recording.
    if (x == input.last_mouse_x && y == input.last_mouse_y) return;
    input.last_mouse_x = x;
    input.last_mouse_y = y;
    recorder(input.step, input.point, InputEvent{Kind::MouseMove, x, y});
}

// Processes messages at the current place; whether more input can still arrive there.
bool Process() {
    const RInputState& input = InputState();
    const InputHooks& hooks = Hooks();
    std::vector<InputEvent> events;
    platform::Input& devices = *platform::ActiveBackend().input;
    // The devices are polled during a replay too, and their events are thrown away below. Left
    // alone, they would still be waiting when the replay ends.
    devices.Poll(events);
    FollowWindowGeometry();
    bool more = devices.HasDevices();
    if (hooks.source) {
        // A replay speaks instead of the devices, whose events are dropped.
        events.clear();
        // The source fills in the events for this step and point, and its answer replaces that of
        // the devices as to whether more can come.
        more = hooks.source(input.step, input.point, events);
    } else if (hooks.recorder) {
        // The mouse position is recorded before the batch's own events, so that on replay a click
        // finds the pointer already in place.
        RecordMouse(hooks.recorder);
    }
    for (const InputEvent& event : events) {
        // Recorded before it is handled, since handling can run game code. Nothing is recorded
        // while a source is installed.
        if (hooks.recorder && !hooks.source) hooks.recorder(input.step, input.point, event);
        HandleInputEvent(event);
    }
    return more;
}

// Processes messages and sleeps 50 ms at a time until `done`; also stops when no input
// can arrive any more or the runner is asked to stop, rather than hanging.
template <typename Done>
void WaitFor(Done done) {
    for (;;) {
        // Input is processed before the test, so a wait ends in the same pass in which the awaited
        // input arrives.
        const bool more = Process();
        if (done() || !more || platform::StopRequested()) return;
        // Each pass gets its own point, so a recording can tell in which pass of the wait an event
        // came.
        ++InputState().point;
        // A backend that is not paced goes round without sleeping.
        if (platform::ActiveBackend().paced) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
}

bool InstanceUnder(const CInstance* instance, double x, double y) { return PointIn(instance, true, x, y); }

// The local mouse event for the instances under the mouse.
void LocalMouseEvent(int32_t number, double x, double y) {
    // Only instances visited for this event number are tested against the point, and each one hit
    // gets the event with itself as both self and other.
    ForEachInTable(ev_mouse, number, [&](CInstance* i) {
        if (InstanceUnder(i, x, y)) PerformEvent(i, i, ev_mouse, number);
    });
}

// One file for each game, such as _save42.sav for game id 42. The save and load keys share it, so
// a new save replaces the last one.
std::string SaveFileName() { return "_save" + std::to_string(Runner().game_id) + ".sav"; }

}  // namespace

// Starts with every key mapped to itself.
RInputState::RInputState() { std::iota(key_map.begin(), key_map.end(), 0); }

RInputState& InputState() {
    static RInputState state;
    return state;
}

// Puts back everything in the input state, including the key map, the joysticks and the step
// number. The keyboard and mouse variables in GameState are left alone; ClearInput handles those.
void ResetInput() { InputState() = RInputState{}; }

// Forgets held and changed keys and buttons together with the matching variables. The key map,
// joysticks, focus and step numbers are kept. A key still physically held counts as newly pressed
// at its next key-down event.
void ClearInput() {
    RInputState& input = InputState();
    RGameState& game = GameState();
    game.keyboard_string.clear();
    game.keyboard_key = game.keyboard_lastkey = 0;
    game.keyboard_lastchar.clear();
    input.key_down.fill(false);
    input.key_pressed.fill(false);
    input.key_released.fill(false);
    game.mouse_button = game.mouse_lastbutton = 0;
    input.mouse_down.fill(false);
    input.mouse_pressed.fill(false);
    input.mouse_released.fill(false);
    input.wheel_up = input.wheel_down = false;
}

// Drops what changed but keeps what is held. A key held over several steps therefore shows as
// pressed once and as down until it is released.
void ClearInputChanges() {
    RInputState& input = InputState();
    input.key_pressed.fill(false);
    input.key_released.fill(false);
    input.mouse_pressed.fill(false);
    input.mouse_released.fill(false);
    input.wheel_up = input.wheel_down = false;
}

// Device events and replayed ones both come through here, so a replay changes the state in the
// same way as live input.
void HandleInputEvent(const InputEvent& event) {
    switch (event.kind) {
        case Kind::KeyDown: KeyDown(event.a); return;
        case Kind::KeyUp: KeyUp(event.a); return;
        case Kind::Char: CharTyped(event.a); return;
        case Kind::ButtonDown: ButtonChange(event.a, true); return;
        case Kind::ButtonUp: ButtonChange(event.a, false); return;
        case Kind::WheelUp: InputState().wheel_up = true; return;
        case Kind::WheelDown: InputState().wheel_down = true; return;
        case Kind::Close: CloseRequested(); return;
        case Kind::Focus: InputState().active = event.a != 0; return;
        case Kind::MouseMove: MoveMouse(event.a, event.b); return;
        case Kind::JoyAdded:
        case Kind::JoyRemoved:
        case Kind::JoyAxis:
        case Kind::JoyButton:
        case Kind::JoyHat: JoystickEvent(event); return;
    }
}

// Uses point 0, while processing inside a step takes the next number each time. In step 7 the
// batches are (7, 0), then (7, 1) for the first io_handle, then (7, 2). Recording and replay have
// to pass through the same sequence to match.
void ProcessMessages() {
    InputState().point = 0;
    Process();
}

void ProcessMessagesInStep() {
    ++InputState().point;
    Process();
}

// The point goes back to 0 with each new step, so the pair of numbers does not repeat as the game
// goes on.
void BeginInputStep() {
    ++InputState().step;
    InputState().point = 0;
}

// Passing an empty function removes the hook. If a source and a recorder are both set, the source
// wins and nothing is recorded.
void SetInputSource(InputSource source) { Hooks().source = std::move(source); }
void SetInputRecorder(InputRecorder recorder) { Hooks().recorder = std::move(recorder); }

void MouseRoomPosition(double& x, double& y) { MouseInViews(x, y); }

void HandleRunnerKeys() {
    const GameSettings& settings = Settings();
    // Works on the last key variable, not on the pressed flags. A script that assigns
    // keyboard_lastkey can therefore trigger these actions, and one that sets it to 0 in time
    // prevents them.
    int32_t& key = GameState().keyboard_lastkey;
    if (key == 27 && settings.key_esc) {
        RequestChange(kChangeEndGame);
    } else if (key == 112 && settings.key_f1) {
        ShowGameInformation();
        // Drops the keys and buttons used while the information was showing, so the game does not
        // react to them.
        ClearInput();
    } else if (key == 115 && settings.key_f4) {
        SetFullScreen(!WindowState().full_screen);
    } else if (key == 116 && settings.key_f5_f6) {
        SaveGame(SaveFileName());
    } else if (key == 117 && settings.key_f5_f6) {
        LoadGame(SaveFileName());
    } else if (key == 120 && settings.key_f9) {
        SaveScreenImage(ScreenshotName(""), 0, 0, DeviceState().device_w, DeviceState().device_h);
    } else {
        // A key that has no action here, or whose setting is off, stays in the variable for
        // scripts to read.
        return;
    }
    // Cleared after the action, including after a load, so that one key press does not repeat the
    // action in the next step.
    key = 0;
}

bool StepFrozen() { return Settings().freeze_unfocused && !InputState().active; }

// Raises the held, pressed and released events in that order. The flags are read as the loop goes,
// so an event that clears a key also stops the later events of that key.
void KeyboardPhase() {
    const RInputState& input = InputState();
    const std::pair<int32_t, const std::array<bool, kKeyCount>*> phases[] = {
        {ev_keyboard, nullptr}, {ev_keypress, &input.key_pressed}, {ev_keyrelease, &input.key_released}};
    for (const auto& [type, flags] : phases) {
        bool any = false;
        // Starts at 8 because entries 0 and 1 of the event table mean no key and any key, as
        // dispatched after the loop.
        for (int32_t key = 8; key < kKeyCount; ++key) {
            // For the held event a press counts as well, so a key that went down and up again
            // between two steps still gets one keyboard event.
            const bool on = flags ? (*flags)[size_t(key)] : input.key_down[size_t(key)] || input.key_pressed[size_t(key)];
            if (!on) continue;
            any = true;
            // Higher keys have no event of their own, but they do count for the any-key event.
            if (key <= kLastKeyEvent) DispatchTableEvent(type, key);
        }
        // With only key 65 held, event 65 runs and then event 1. With nothing held, event 0 runs.
        // The same holds for presses and releases.
        DispatchTableEvent(type, any ? 1 : 0);
        // Once an event has asked for a change such as another room, the remaining phases are
        // skipped.
        if (ChangePending()) return;
    }
}

void JoystickPhase() {
    for (int32_t slot = 0; slot < platform::kJoystickSlots; ++slot) {
        const RJoystick& joystick = InputState().joysticks[size_t(slot)];
        if (!joystick.present) continue;
        const int32_t base = slot == 0 ? kJoystick1Left : kJoystick2Left;
        const int32_t x = joystick.axes[0], y = joystick.axes[1];
        // Left, right, up, down, in the order of the event numbers. Values from 20000 to 44000 are
        // the rest zone, and a diagonal raises two events.
        const bool directions[] = {x < kStickLow, x > kStickHigh, y < kStickLow, y > kStickHigh};
        for (int32_t d = 0; d < 4; ++d) {
            if (directions[d]) DispatchTableEvent(ev_mouse, base + d);
        }
        // Only the first eight buttons have events. Button 1 of the second joystick is 31 + 5 + 0
        // = 36.
        for (int32_t b = 0; b < 8; ++b) {
            if (joystick.buttons & (1u << b)) DispatchTableEvent(ev_mouse, base + kJoystickButton1Offset + b);
        }
        if (ChangePending()) return;
    }
}

void MousePhase() {
    RInputState& input = InputState();
    // The old position is taken out and the new one stored before any event runs, so enter and
    // leave below compare the positions of two successive calls.
    const double previousX = input.previous_mouse_x, previousY = input.previous_mouse_y;
    double x = 0, y = 0;
    MouseRoomPosition(x, y);
    input.previous_mouse_x = x;
    input.previous_mouse_y = y;
    bool anyHeld = false;
    for (int32_t b = 1; b <= 3; ++b) {
        // A click that began and ended since the last step is no longer down, but its press flag
        // still gives it one held event.
        if (!input.mouse_down[size_t(b)] && !input.mouse_pressed[size_t(b)]) continue;
        anyHeld = true;
        // The local event goes to the instances under the mouse, the global one to its table
        // wherever they are. For button 2 these are events 1 and 51.
        LocalMouseEvent(kLeftButton + b - 1, x, y);
        DispatchTableEvent(ev_mouse, kGlobalLeftButton + b - 1);
    }
    // The no-button event has only a local form.
    if (!anyHeld) LocalMouseEvent(kNoButton, x, y);
    for (int32_t b = 1; b <= 3; ++b) {
        if (!input.mouse_pressed[size_t(b)]) continue;
        // Three events for each press: local, global for any button, global for this button.
        // Button 2 gives 5, 12 and 54. Releases below follow the same pattern with 8, 13 and 57.
        LocalMouseEvent(kLeftPress + b - 1, x, y);
        DispatchTableEvent(ev_mouse, kGlobalPress);
        DispatchTableEvent(ev_mouse, kGlobalLeftPress + b - 1);
    }
    for (int32_t b = 1; b <= 3; ++b) {
        if (!input.mouse_released[size_t(b)]) continue;
        LocalMouseEvent(kLeftRelease + b - 1, x, y);
        DispatchTableEvent(ev_mouse, kGlobalRelease);
        DispatchTableEvent(ev_mouse, kGlobalLeftRelease + b - 1);
    }
    // Both positions are tested against the instance's present shape. It is therefore the mouse's
    // movement that raises enter and leave, and a resting mouse raises neither.
    ForEachInTable(ev_mouse, kMouseEnter, [&](CInstance* i) {
        if (InstanceUnder(i, x, y) && !InstanceUnder(i, previousX, previousY)) PerformEvent(i, i, ev_mouse, kMouseEnter);
    });
    ForEachInTable(ev_mouse, kMouseLeave, [&](CInstance* i) {
        if (InstanceUnder(i, previousX, previousY) && !InstanceUnder(i, x, y)) PerformEvent(i, i, ev_mouse, kMouseLeave);
    });
    if (input.wheel_up) DispatchTableEvent(ev_mouse, kWheelUp);
    if (input.wheel_down) DispatchTableEvent(ev_mouse, kWheelDown);
}

std::string ScreenshotName(const std::string& folder) {
    // Takes the first free name from screenshot100.png upwards, so existing pictures are not
    // overwritten.
    for (int32_t n = 100;; ++n) {
        const std::string name = "screenshot" + std::to_string(n) + ".png";
        std::error_code error;
        const std::filesystem::path path = folder.empty() ? std::filesystem::path(name) : std::filesystem::path(folder) / name;
        // The error form of exists answers false when the path cannot be examined, so the loop
        // ends with that name and does not throw.
        if (!std::filesystem::exists(path, error)) return path.string();
    }
}

// ---------------------------------------------------------------------------------
// Script functions

namespace {

int64_t IntArg(const RValue& value) { return RoundToInt(value.real()); }
bool FlagArg(const RValue& value) { return value.real() >= 0.5; }
void Answer(RValue& result, bool yes) { result = yes ? 1.0 : 0.0; }

// vk_nokey: no key held; vk_anykey: some key; 2..255 that key's flag.
bool CheckKeys(const std::array<bool, kKeyCount>& flags, int64_t key) {
    // Key 0 asks whether nothing is set and key 1 whether something is. A number outside the table
    // answers false.
    const bool any = std::any_of(flags.begin(), flags.end(), [](bool f) { return f; });
    if (key == 0) return !any;
    if (key == 1) return any;
    return key >= 2 && key < kKeyCount && flags[size_t(key)];
}

// One body serves the down, pressed and released checks, with the flag array chosen at compile
// time. It answers from the state as last processed and does not fetch new input.
template <std::array<bool, kKeyCount> RInputState::*Flags>
void keyboard_check_flags(CInstance*, CInstance*, int, RValue* args, RValue& result) {
    Answer(result, CheckKeys(InputState().*Flags, IntArg(args[0])));
}

// Asks the device at this moment, so neither the key map nor a replay affects the answer.
void keyboard_check_direct(CInstance*, CInstance*, int, RValue* args, RValue& result) {
    const int64_t key = IntArg(args[0]);
    Answer(result, InRange(key) && platform::ActiveBackend().input->KeyDirect(int32_t(key)));
}

void keyboard_get_numlock(CInstance*, CInstance*, int, RValue*, RValue& result) {
    Answer(result, platform::ActiveBackend().input->NumLock());
}

void keyboard_set_numlock(CInstance*, CInstance*, int, RValue* args, RValue&) {
    platform::Input& input = *platform::ActiveBackend().input;
    // The key toggles the lock, so it is pressed only when the present state differs from the
    // wanted one.
    if (input.NumLock() == FlagArg(args[0])) return;
    input.SynthesiseKey(144, true);
    input.SynthesiseKey(144, false);
}

// Sends the key to the platform and leaves the input state itself alone.
template <bool Down>
void keyboard_key_synthesise(CInstance*, CInstance*, int, RValue* args, RValue&) {
    const int64_t key = IntArg(args[0]);
    if (InRange(key)) platform::ActiveBackend().input->SynthesiseKey(int32_t(key), Down);
}

// The map is applied once and is not followed further. With 65 mapped to 66 and 66 to 67, pressing
// 65 gives 66. The target is not checked here, but KeyDown and KeyUp ignore one that is out of
// range.
void keyboard_set_map(CInstance*, CInstance*, int, RValue* args, RValue&) {
    const int64_t key = IntArg(args[0]);
    if (InRange(key)) InputState().key_map[size_t(key)] = int32_t(IntArg(args[1]));
}

void keyboard_get_map(CInstance*, CInstance*, int, RValue* args, RValue& result) {
    const int64_t key = IntArg(args[0]);
    // A key outside the map is answered with its own number.
    result = double(InRange(key) ? InputState().key_map[size_t(key)] : key);
}

void keyboard_unset_map(CInstance*, CInstance*, int, RValue*, RValue&) {
    std::iota(InputState().key_map.begin(), InputState().key_map.end(), 0);
}

void keyboard_clear(CInstance*, CInstance*, int, RValue* args, RValue&) {
    // Waiting events are taken in first. Otherwise a press already queued would set the key again
    // right after it was cleared.
    ProcessMessagesInStep();
    const int64_t key = IntArg(args[0]);
    if (!InRange(key)) return;
    RInputState& input = InputState();
    input.key_down[size_t(key)] = input.key_pressed[size_t(key)] = input.key_released[size_t(key)] = false;
}

void keyboard_wait(CInstance*, CInstance*, int, RValue*, RValue&) {
    // Reset first, so that a key pressed before the call does not end the wait at once.
    GameState().keyboard_lastkey = 0;
    WaitFor([] { return GameState().keyboard_lastkey != 0; });
}

// mb_any: some button held; mb_none: none; 1..3 that button.
bool CheckButtons(const std::array<bool, 4>& flags, int64_t button) {
    const bool any = flags[1] || flags[2] || flags[3];
    // The numbers differ from those for keys: here -1 means any button and 0 means none.
    if (button == -1) return any;
    if (button == 0) return !any;
    return button >= 1 && button <= 3 && flags[size_t(button)];
}

template <std::array<bool, 4> RInputState::*Flags>
void mouse_check_flags(CInstance*, CInstance*, int, RValue* args, RValue& result) {
    Answer(result, CheckButtons(InputState().*Flags, IntArg(args[0])));
}

// The wheel has no held state. Its flag stays set from the wheel event until the input or its
// changes are cleared.
template <bool RInputState::*Flag>
void mouse_wheel(CInstance*, CInstance*, int, RValue*, RValue& result) {
    Answer(result, InputState().*Flag);
}

void mouse_clear(CInstance*, CInstance*, int, RValue* args, RValue&) {
    ProcessMessagesInStep();
    const int64_t button = IntArg(args[0]);
    // Clears a single button only, so the numbers for any button and no button do nothing.
    if (button < 1 || button > 3) return;
    RInputState& input = InputState();
    input.mouse_down[size_t(button)] = input.mouse_pressed[size_t(button)] = input.mouse_released[size_t(button)] =
        false;
}

void mouse_wait(CInstance*, CInstance*, int, RValue*, RValue&) {
    WaitFor([] { return GameState().mouse_lastbutton != 0; });
}

void io_clear(CInstance*, CInstance*, int, RValue*, RValue&) {
    // Processing comes first so that events still waiting are thrown away along with the rest.
    ProcessMessagesInStep();
    ClearInput();
}

void io_handle(CInstance*, CInstance*, int, RValue*, RValue&) { ProcessMessagesInStep(); }

// Joystick 2 is the second; any other id the first. Null when it does not answer.
const RJoystick* JoystickArg(const RValue& id) {
    // The id is rounded first and then picks one of two fixed slots, so no script value can reach
    // outside the table.
    const RJoystick& joystick = InputState().joysticks[IntArg(id) == 2 ? 1 : 0];
    return joystick.present ? &joystick : nullptr;
}

void joystick_exists(CInstance*, CInstance*, int, RValue* args, RValue& result) {
    Answer(result, JoystickArg(args[0]) != nullptr);
}

void joystick_direction(CInstance*, CInstance*, int, RValue* args, RValue& result) {
    const RJoystick* joystick = JoystickArg(args[0]);
    if (!joystick) {
        // The same value that a stick at rest gives below, so a missing joystick reads as centred.
        result = 101.0;
        return;
    }
    const int32_t x = joystick->axes[0], y = joystick->axes[1];
    // The answer is the numeric keypad key that points the same way, 96 plus the digit. Stick up
    // and left gives row 6 and column 1, so 103, the 7 key. At rest it is 96 + 3 + 2 = 101, the 5
    // key.
    const int32_t row = y < kStickLow ? 6 : y <= kStickHigh ? 3 : 0;
    const int32_t column = x < kStickLow ? 1 : x <= kStickHigh ? 2 : 3;
    result = double(96 + row + column);
}

void joystick_name(CInstance*, CInstance*, int, RValue* args, RValue& result) {
    const RJoystick* joystick = JoystickArg(args[0]);
    result = RValue(joystick ? joystick->name : std::string());
}

// Serves both the axis count and the button count, with the member chosen at compile time. A
// missing joystick has 0.
template <int32_t RJoystick::*Count>
void joystick_count(CInstance*, CInstance*, int, RValue* args, RValue& result) {
    const RJoystick* joystick = JoystickArg(args[0]);
    result = double(joystick ? joystick->*Count : 0);
}

void joystick_has_pov(CInstance*, CInstance*, int, RValue* args, RValue& result) {
    const RJoystick* joystick = JoystickArg(args[0]);
    Answer(result, joystick && joystick->hat_count > 0);
}

void joystick_check_button(CInstance*, CInstance*, int, RValue* args, RValue& result) {
    const RJoystick* joystick = JoystickArg(args[0]);
    const int64_t button = IntArg(args[1]);
    // Scripts count buttons from 1 and the bits count from 0, so button 3 tests bit value 4. The
    // limit of 32 keeps the shift valid, and the test for a joystick comes first because the later
    // ones read it.
    Answer(result, joystick && button >= 1 && button <= 32 && button <= joystick->button_count &&
                       (joystick->buttons & (1u << (button - 1))) != 0);
}

// Axis 0..5 (x, y, z, r, u, v) as raw / 32767 - 1; 0 for an axis the joystick lacks.
template <int32_t Axis>
void joystick_pos(CInstance*, CInstance*, int, RValue* args, RValue& result) {
    const RJoystick* joystick = JoystickArg(args[0]);
    // Raw 0 gives -1 and 32767 gives 0. The top value 65535 gives slightly more than 1, so scripts
    // should not count on an exact 1.
    result = joystick && Axis < joystick->axis_count ? joystick->axes[Axis] / 32767.0 - 1 : 0.0;
}

void joystick_pov(CInstance*, CInstance*, int, RValue* args, RValue& result) {
    const RJoystick* joystick = JoystickArg(args[0]);
    // The raw value is in hundredths of a degree: 9000 gives 90. A joystick without a hat gives
    // -1.
    const double angle = joystick && joystick->hat_count > 0 ? joystick->pov / 100.0 : -1;
    // A raw value above 36000 is not a direction and is answered with -1, the same as no hat.
    result = angle > 360 ? -1.0 : angle;
}

// As with the instance functions, the number in each row has to match the arguments the function
// reads.
constexpr FunctionDef kInputFunctions[] = {
    {"keyboard_check", keyboard_check_flags<&RInputState::key_down>, 1},
    {"keyboard_check_pressed", keyboard_check_flags<&RInputState::key_pressed>, 1},
    {"keyboard_check_released", keyboard_check_flags<&RInputState::key_released>, 1},
    {"keyboard_check_direct", keyboard_check_direct, 1},
    {"keyboard_get_numlock", keyboard_get_numlock, 0},
    {"keyboard_set_numlock", keyboard_set_numlock, 1},
    {"keyboard_key_press", keyboard_key_synthesise<true>, 1},
    {"keyboard_key_release", keyboard_key_synthesise<false>, 1},
    {"keyboard_set_map", keyboard_set_map, 2},
    {"keyboard_get_map", keyboard_get_map, 1},
    {"keyboard_unset_map", keyboard_unset_map, 0},
    {"keyboard_clear", keyboard_clear, 1},
    {"keyboard_wait", keyboard_wait, 0},
    {"mouse_check_button", mouse_check_flags<&RInputState::mouse_down>, 1},
    {"mouse_check_button_pressed", mouse_check_flags<&RInputState::mouse_pressed>, 1},
    {"mouse_check_button_released", mouse_check_flags<&RInputState::mouse_released>, 1},
    {"mouse_wheel_up", mouse_wheel<&RInputState::wheel_up>, 0},
    {"mouse_wheel_down", mouse_wheel<&RInputState::wheel_down>, 0},
    {"mouse_clear", mouse_clear, 1},
    {"mouse_wait", mouse_wait, 0},
    {"io_clear", io_clear, 0},
    {"io_handle", io_handle, 0},
    {"joystick_exists", joystick_exists, 1},
    {"joystick_direction", joystick_direction, 1},
    {"joystick_name", joystick_name, 1},
    {"joystick_axes", joystick_count<&RJoystick::axis_count>, 1},
    {"joystick_buttons", joystick_count<&RJoystick::button_count>, 1},
    {"joystick_has_pov", joystick_has_pov, 1},
    {"joystick_check_button", joystick_check_button, 2},
    {"joystick_xpos", joystick_pos<0>, 1},
    {"joystick_ypos", joystick_pos<1>, 1},
    {"joystick_zpos", joystick_pos<2>, 1},
    {"joystick_rpos", joystick_pos<3>, 1},
    {"joystick_upos", joystick_pos<4>, 1},
    {"joystick_vpos", joystick_pos<5>, 1},
    {"joystick_pov", joystick_pov, 1},
};

// Worked out afresh at each read, so the value follows the mouse and the views even within one
// step.
template <int Axis>
bool GetMouse(CInstance*, int64_t, RValue& out) {
    double position[2] = {0, 0};
    MouseRoomPosition(position[0], position[1]);
    out = position[Axis];
    return true;
}

// Input variables take only values in their range; others are ignored.
template <auto Field, int32_t Low, int32_t High>
bool SetGameInRange(CInstance*, int64_t, const RValue& value) {
    // Assigning changes only the variable, not the key or button flags, so the check functions do
    // not notice it. A value out of range, such as 300 for keyboard_key, leaves the old one and
    // still returns true.
    const int64_t v = RoundToInt(value.real());
    if (v >= Low && v <= High) GameState().*Field = int32_t(v);
    return true;
}

bool SetLastChar(CInstance*, int64_t, const RValue& value) {
    const std::string text = value.textCopy();
    // Keeps the first character of the text. An empty text is ignored, so the variable cannot be
    // emptied this way.
    if (!text.empty()) GameState().keyboard_lastchar = text.substr(0, 1);
    return true;
}

// The mouse position has no setter. The numbers given to SetGameInRange are the lowest and highest
// values accepted, both included.
const VariableDef kInputVariables[] = {
    {"mouse_x", GetMouse<0>, nullptr},
    {"mouse_y", GetMouse<1>, nullptr},
    {"mouse_button", GetGame<&RGameState::mouse_button>, SetGameInRange<&RGameState::mouse_button, 1, 3>},
    {"mouse_lastbutton", GetGame<&RGameState::mouse_lastbutton>, SetGameInRange<&RGameState::mouse_lastbutton, 1, 3>},
    {"keyboard_key", GetGame<&RGameState::keyboard_key>, SetGameInRange<&RGameState::keyboard_key, 0, 255>},
    {"keyboard_lastkey", GetGame<&RGameState::keyboard_lastkey>, SetGameInRange<&RGameState::keyboard_lastkey, 0, 255>},
    {"keyboard_lastchar", GetGame<&RGameState::keyboard_lastchar>, SetLastChar},
    {"keyboard_string", GetGame<&RGameState::keyboard_string>, SetGame<&RGameState::keyboard_string>},
};

}  // namespace

std::span<const FunctionDef> InputFunctions() { return kInputFunctions; }

std::span<const VariableDef> InputVariables() { return kInputVariables; }

}  // namespace quillon
