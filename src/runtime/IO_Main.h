// The input state the game sees: keys, mouse buttons and wheel, two joysticks. Input
// arrives as the platform's events when window messages are processed (between steps,
// or when a script asks); the step reads the state to raise the keyboard, joystick and
// mouse events, and clears what describes changes at its end. The runner's own keys
// and the window's close button are handled here too.
//
// Every event passes one door (ProcessMessages), so a run's input can be recorded with
// the step at which the game saw it and fed back at the same steps instead of the
// devices.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "code/Code_Function.h"
#include "code/Code_Variable.h"
#include "platform/Platform_Input.h"

namespace quillon {

inline constexpr int32_t kKeyCount = 256;
inline constexpr size_t kKeyboardStringLimit = 1024;

struct RJoystick {
    bool present = false;
    std::string name;
    int32_t axis_count = 0, button_count = 0, hat_count = 0;
    std::array<int32_t, 6> axes{32767, 32767, 32767, 32767, 32767, 32767};  // 0..65535
    uint32_t buttons = 0;                                                   // bit b: button b + 1 held
    int32_t pov = platform::kHatCentred;                                    // hundredths of a degree
};

struct RInputState {
    std::array<bool, kKeyCount> key_down{}, key_pressed{}, key_released{};
    std::array<int32_t, kKeyCount> key_map{};
    std::array<bool, 4> mouse_down{}, mouse_pressed{}, mouse_released{};  // 1 left, 2 right, 3 middle
    bool wheel_up = false, wheel_down = false;
    bool active = true;  // the game window is the active window
    double previous_mouse_x = 0, previous_mouse_y = 0;
    std::array<RJoystick, platform::kJoystickSlots> joysticks;

    // Where the game is when input arrives: steps begun, and the processing calls that
    // scripts made within the current step (0 between steps).
    int64_t step = 0;
    int32_t point = 0;
    int32_t last_mouse_x = 0, last_mouse_y = 0;  // the mouse as last recorded

    RInputState();
};

RInputState& InputState();
// Everything back to the start, the key map to the identity (a new game window).
void ResetInput();

// ClearAll: typed text, keys, buttons and wheel flags.
void ClearInput();
// EndOfStep: the pressed and released flags of keys and buttons, and the wheel flags.
void ClearInputChanges();

// One event through the window's handlers.
void HandleInputEvent(const platform::InputEvent& event);

// Processes window messages between steps: input arrives. Script calls (io_handle and
// the waiting functions) go through ProcessMessagesInStep.
void ProcessMessages();
void ProcessMessagesInStep();
// A new step begins: the place that recorded input refers to.
void BeginInputStep();

// Record and replay. The source, when set, replaces the devices: it appends the events
// the game saw at (step, point) and tells whether more can still come at this step. The recorder sees every event the game handles, with
// its step and point. Both are installed once at start-up and stay across resets.
using InputSource = std::function<bool(int64_t step, int32_t point, std::vector<platform::InputEvent>& events)>;
using InputRecorder = std::function<void(int64_t step, int32_t point, const platform::InputEvent& event)>;
void SetInputSource(InputSource source);
void SetInputRecorder(InputRecorder recorder);

// The mouse in room coordinates, through the views as the last drawing showed them.
void MouseRoomPosition(double& x, double& y);

// The runner's own keys, examined at the start of every step that is not frozen.
void HandleRunnerKeys();
// Whether the step is skipped because the window is not active and the game freezes then.
bool StepFrozen();
// The input phases of the step: keyboard, joysticks, mouse. Each ends early when a room
// change becomes pending.
void KeyboardPhase();
void JoystickPhase();
void MousePhase();

// The name F9 writes: "screenshot" + n + ".png", n the first number from 100 up whose
// file does not exist in `folder`.
std::string ScreenshotName(const std::string& folder);

// keyboard_*, mouse_*, joystick_*, io_clear, io_handle.
std::span<const FunctionDef> InputFunctions();
// mouse_x, mouse_y, mouse_button, mouse_lastbutton and the keyboard_ variables.
std::span<const VariableDef> InputVariables();

}  // namespace quillon
