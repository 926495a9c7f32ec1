// Input as a player gives it: SDL events pushed into SDL's own queue (on the offscreen
// video driver) go through the desktop input service and the window's handlers, and
// the next step raises the keyboard, mouse and joystick events in their order.
#include <SDL.h>
#include <gtest/gtest.h>

#include <filesystem>

#include "code/Variable_BuiltIn.h"
#include "graphics/Graphics_Window.h"
#include "platform/Platform.h"
#include "platform/Platform_Input.h"
#include "runtime/Game_Fixture.h"
#include "runtime/IO_Main.h"
#include "runtime/Run_Main.h"
#include "support/Code_Harness.h"
#include "support/Run_Program.h"

namespace quillon {
namespace {

using test::CodeEvent;

// Runs a program on the harness's blank instance; its returned value.
RValue Script(const std::string& code) {
    // A failed run is recorded with its code and error but does not stop the test: the result is
    // still returned, so the caller's own checks run as well.
    const test::CodeRun run = test::RunCode(code);
    EXPECT_TRUE(run.executed) << code << ": " << run.error;
    return run.result;
}

// Event types, the first argument of CodeEvent. The second argument then picks the key, the mouse
// event or the sub-event within that type.
constexpr int32_t kKeyboard = 5, kMouse = 6, kOther = 7, kKeyPress = 9, kKeyRelease = 10;

// A test pushes SDL events, lets ProcessMessages carry them into the game's input state, performs
// a step and compares the trace. Nothing pushed reaches the game before ProcessMessages runs.
class Input : public test::GameTest {
protected:
    // Starts the game, then lets the desktop input service read SDL's queue.
    void StartWithDevices(const pack::GameResources& game, const pack::SettingsRecord& settings = {}) {
        Start(game, settings);
        platform::ChooseBackend(false);
        ASSERT_NE(SDL_WasInit(SDL_INIT_EVENTS), 0u);
        // Events that SDL queued by itself while starting, such as window events, are dropped
        // here. Left in the queue, they would mix with the ones a test pushes and could change its
        // trace.
        SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
        ProcessMessages();
    }
    void TearDown() override {
        // The backend choice is global and outlives the test, so it is put back before the base
        // class takes the game down. Otherwise the next fixture would start on the desktop
        // services.
        platform::ChooseBackend(true);
        test::GameTest::TearDown();
    }

    // The layout's key and the physical key are given separately because they can differ. The
    // modifiers travel in the event too, which is how a keypad key is sent with or without num
    // lock.
    static void PushKey(SDL_Keycode key, SDL_Scancode code, bool down, bool repeat = false, uint16_t mod = 0) {
        SDL_Event event{};
        event.type = down ? SDL_KEYDOWN : SDL_KEYUP;
        event.key.state = down ? SDL_PRESSED : SDL_RELEASED;
        event.key.repeat = repeat ? 1 : 0;
        event.key.keysym.sym = key;
        event.key.keysym.scancode = code;
        event.key.keysym.mod = mod;
        // SDL_PushEvent returns 1 for a queued event, 0 for one that a filter dropped and a
        // negative number on failure, so only 1 will do.
        ASSERT_EQ(SDL_PushEvent(&event), 1);
    }
    static void PushText(const char* utf8) {
        SDL_Event event{};
        event.type = SDL_TEXTINPUT;
        // The event holds its text in a small fixed array. SDL_strlcpy cuts longer text to fit and
        // ends it with a null, so long input has to be pushed in pieces.
        SDL_strlcpy(event.text.text, utf8, sizeof(event.text.text));
        ASSERT_EQ(SDL_PushEvent(&event), 1);
    }
    static void PushButton(Uint8 button, bool down) {
        SDL_Event event{};
        event.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
        event.button.button = button;
        event.button.state = down ? SDL_PRESSED : SDL_RELEASED;
        ASSERT_EQ(SDL_PushEvent(&event), 1);
    }
    static void PushWheel(int32_t y) {
        SDL_Event event{};
        event.type = SDL_MOUSEWHEEL;
        event.wheel.y = y;
        ASSERT_EQ(SDL_PushEvent(&event), 1);
    }
    // The mouse at a room point (region scale 1, no views).
    static void MoveMouse(int32_t x, int32_t y) {
        // No SDL motion event is pushed: the position goes straight to the form, with the room
        // point shifted by the client area's origin.
        int32_t ox = 0, oy = 0;
        ClientOrigin(ox, oy);
        WindowState().form->SetMousePosition(ox + x, oy + y);
    }
    // Processes the queue between steps and performs one.
    void Step() {
        // The queue is read first, so everything pushed since the last step counts for this one. A
        // step that ends the game fails here; tests that expect an end call Steps themselves.
        ProcessMessages();
        ASSERT_TRUE(Steps(1));
    }
};

// One object that traces its keyboard events for A and B, and the no-key and any-key
// events of each phase.
pack::GameResources KeyGame() {
    std::vector<pack::ObjectEventRecord> events;
    // Key 0 is the no-key event and 1 the any-key event. An entry such as "kb 65 1 0" means the
    // keyboard event for A ran while A was held and B was not. The events are listed with 0 and 1
    // first, yet the traces show 65 before 1: the order comes from the runner.
    for (const auto& [type, label] : {std::pair{kKeyboard, "kb"}, {kKeyPress, "press"}, {kKeyRelease, "release"}}) {
        for (int32_t key : {0, 1, 65, 66}) {
            events.push_back(CodeEvent(type, key,
                                       std::string("trace('") + label + "', " + std::to_string(key) +
                                           ", keyboard_check(65), keyboard_check(66))"));
        }
    }
    return test::Game({test::Object(events)}, {test::Room({0})});
}

TEST_F(Input, AKeyPressedAndReleasedBetweenStepsGivesItsThreeEventsAndIsNotHeld) {
    StartWithDevices(KeyGame());
    PushKey(SDLK_a, SDL_SCANCODE_A, true);
    PushKey(SDLK_a, SDL_SCANCODE_A, false);
    // Both pushes are read before the step, so keyboard_check(65) is already 0 in every entry. The
    // press is still remembered for this one step and gives the held event too.
    Step();
    EXPECT_EQ(TraceText(), "kb 65 0 0 | kb 1 0 0 | press 65 0 0 | press 1 0 0 | release 65 0 0 | release 1 0 0");
    Trace().clear();
    Step();
    EXPECT_EQ(TraceText(), "kb 0 0 0 | press 0 0 0 | release 0 0 0");
}

TEST_F(Input, AHeldKeyPressesOnceAndAutoRepeatSetsTheLastKeyAgain) {
    StartWithDevices(KeyGame());
    PushKey(SDLK_a, SDL_SCANCODE_A, true);
    Step();
    EXPECT_EQ(TraceText(), "kb 65 1 0 | kb 1 1 0 | press 65 1 0 | press 1 1 0 | release 0 1 0");
    Trace().clear();
    // Cleared so that the 65 expected below can only come from the auto-repeat. The repeat is no
    // new press, so the press phase falls back to its no-key event while the held event goes on.
    GameState().keyboard_lastkey = 0;
    PushKey(SDLK_a, SDL_SCANCODE_A, true, true);
    Step();
    EXPECT_EQ(TraceText(), "kb 65 1 0 | kb 1 1 0 | press 0 1 0 | release 0 1 0");
    EXPECT_EQ(GameState().keyboard_lastkey, 65);
    // Releasing a key other than the one in keyboard_key leaves it alone.
    PushKey(SDLK_b, SDL_SCANCODE_B, true);
    PushKey(SDLK_a, SDL_SCANCODE_A, false);
    ProcessMessages();
    EXPECT_EQ(GameState().keyboard_key, 66);
    PushKey(SDLK_b, SDL_SCANCODE_B, false);
    ProcessMessages();
    EXPECT_EQ(GameState().keyboard_key, 0);
}

TEST_F(Input, TheKeyMapTranslatesKeysBeforeAnythingElse) {
    StartWithDevices(KeyGame());
    RValue result;
    // One number checks two answers: 65 now maps to 66, and 300, which has no mapping, comes back
    // as itself, giving 66 + 300 * 1000 = 300066.
    result = Script("keyboard_set_map(65, 66); return keyboard_get_map(65) + keyboard_get_map(300) * 1000");
    EXPECT_EQ(result.real(), 66 + 300000);
    PushKey(SDLK_a, SDL_SCANCODE_A, true);
    Step();
    // Only B's events run and only keyboard_check(66) is true, although the key pushed was A.
    EXPECT_EQ(TraceText(), "kb 66 0 1 | kb 1 0 1 | press 66 0 1 | press 1 0 1 | release 0 0 1");
    result = Script("keyboard_unset_map(); return keyboard_get_map(65)");
    EXPECT_EQ(result.real(), 65);
}

// One SDL key with its modifiers and the virtual key it should leave in keyboard_lastkey. Keypad 7
// appears twice: 103 with num lock, and 36, the Home key, without.
struct KeyCase {
    SDL_Keycode sym;
    SDL_Scancode code;
    uint16_t mod;
    int32_t expected;  // 0: ignored
};

TEST_F(Input, SdlKeysBecomeTheGamesVirtualKeysAndUnknownOnesAreIgnored) {
    StartWithDevices(KeyGame());
    const KeyCase cases[] = {
        {SDLK_z, SDL_SCANCODE_Z, 0, 90},                  {SDLK_5, SDL_SCANCODE_5, 0, 53},
        {SDLK_F12, SDL_SCANCODE_F12, 0, 123},             {SDLK_LEFT, SDL_SCANCODE_LEFT, 0, 37},
        {SDLK_RSHIFT, SDL_SCANCODE_RSHIFT, 0, 16},        {SDLK_LCTRL, SDL_SCANCODE_LCTRL, 0, 17},
        {SDLK_RALT, SDL_SCANCODE_RALT, 0, 18},            {SDLK_KP_7, SDL_SCANCODE_KP_7, KMOD_NUM, 103},
        {SDLK_KP_7, SDL_SCANCODE_KP_7, 0, 36},            {SDLK_KP_ENTER, SDL_SCANCODE_KP_ENTER, 0, 13},
        {SDLK_SEMICOLON, SDL_SCANCODE_SEMICOLON, 0, 186}, {SDLK_QUOTE, SDL_SCANCODE_APOSTROPHE, 0, 222},
        {SDLK_LEFTBRACKET, SDL_SCANCODE_LEFTBRACKET, 0, 219},
        // A French layout's A key sits where Q is: the layout decides.
        {SDLK_a, SDL_SCANCODE_Q, 0, 65},
        {SDLK_MODE, SDL_SCANCODE_MODE, 0, 0},             {SDLK_UNKNOWN, SDL_SCANCODE_UNKNOWN, 0, 0},
    };
    for (const KeyCase& c : cases) {
        // An ignored key leaves this 0 in place; without the reset it would show the previous
        // case's key. The release pushed below keeps keys from staying held into the next case,
        // and does not clear the last key.
        GameState().keyboard_lastkey = 0;
        PushKey(c.sym, c.code, true, false, c.mod);
        PushKey(c.sym, c.code, false, false, c.mod);
        ProcessMessages();
        EXPECT_EQ(GameState().keyboard_lastkey, c.expected) << SDL_GetKeyName(c.sym);
    }
}

TEST_F(Input, TypedTextArrivesInTheGamesCodePageAndTheStringKeepsItsLimit) {
    StartWithDevices(KeyGame());
    PushText("h\xc3\xa9\xe2\x82\xac!\xe4\xb8\xad");  // h, e acute, euro, '!', a CJK character
    PushKey(SDLK_BACKSPACE, SDL_SCANCODE_BACKSPACE, true);
    PushText("x");
    ProcessMessages();
    // Traced: h, e acute (e9), euro (80) and '!' are added, and the CJK character, which the code
    // page lacks, adds nothing. The backspace therefore removes the '!', and x follows.
    EXPECT_EQ(GameState().keyboard_string, "h\xe9\x80x");
    EXPECT_EQ(GameState().keyboard_lastchar, "x");
    // 1030 characters into an empty string: the last 1025 stay.
    GameState().keyboard_string.clear();
    std::string typed;
    for (int i = 0; i < 1030; ++i) typed += char('a' + i % 26);
    // These go straight to the handler instead of through SDL's queue. The cast keeps a character
    // code from turning negative. With 1030 characters and a limit of 1025, the first 5 fall off,
    // hence substr(5).
    for (char c : typed) HandleInputEvent({platform::InputEvent::Kind::Char, uint8_t(c)});
    EXPECT_EQ(GameState().keyboard_string, typed.substr(5));
}

TEST_F(Input, SynthesisedKeysArriveThroughTheSameHandlers) {
    StartWithDevices(KeyGame());
    RValue result;
    result = Script("keyboard_key_press(66); io_handle(); return keyboard_check(66)");
    EXPECT_EQ(result.real(), 1);
    result = Script("keyboard_key_release(66); keyboard_clear(66); return keyboard_check_released(66)");
    EXPECT_EQ(result.real(), 0);
    // The lock is flipped from whatever state it is in, so the call has something to change.
    // Starting from off, the result is 1 * 1000 + 144 = 1144, and from on it is 144: the change
    // arrives as a press of key 144, num lock.
    const bool numLock = platform::ActiveBackend().input->NumLock();
    result = Script(std::string("keyboard_set_numlock(") + (numLock ? "0" : "1") +
                                     "); io_handle(); return keyboard_get_numlock() * 1000 + keyboard_lastkey");
    EXPECT_EQ(result.real(), (numLock ? 0 : 1000) + 144);
}

// Three instances of one object with an 8 x 8 sprite at (0, 0), (20, 0) and (40, 0).
pack::GameResources MouseGame() {
    std::vector<pack::ObjectEventRecord> events;
    const std::pair<int32_t, const char*> numbers[] = {
        {0, "left"},    {1, "right"},   {3, "none"},      {4, "lpress"},      {7, "lrelease"}, {10, "enter"},
        {11, "leave"},  {12, "gpress"}, {13, "grelease"}, {50, "gleft"},      {53, "glpress"}, {56, "glrelease"},
        {60, "wheelup"}, {61, "wheeldown"}};
    for (const auto& [number, label] : numbers) {
        // Each entry ends with the instance's x, the only thing that tells the three instances
        // apart.
        events.push_back(CodeEvent(kMouse, number, std::string("trace('") + label + "', x)"));
    }
    pack::GameResources game = test::Game({test::Object(events)}, {test::Room({0, 0, 0})});
    game.objects.slots[0]->record.sprite = 0;
    game.sprites.slots = {pack::Named<pack::SpriteRecord>{"square", test::SquareSprite(8, 0)}};
    // Room puts every instance at (0, 0), so the second and third are moved here. With 8-pixel
    // sprites there are gaps between them, and a point lies over one instance at most.
    game.rooms.slots[0]->record.instances[1].x = 20;
    game.rooms.slots[0]->record.instances[2].x = 40;
    return game;
}

TEST_F(Input, MouseEventsGoToTheInstancesUnderTheMouseInTheirOrder) {
    StartWithDevices(MouseGame());
    MoveMouse(100, 100);
    Step();
    // The previous position starts at the room's origin, inside the first instance.
    EXPECT_EQ(TraceText(), "leave 0");
    Trace().clear();
    MoveMouse(22, 3);
    PushButton(SDL_BUTTON_LEFT, true);
    Step();
    // The point (22, 3) lies in the instance at x 20. Plain button events and enter go to that
    // instance alone, while the global ones, with a g in front, go to all three.
    EXPECT_EQ(TraceText(), "left 20 | gleft 0 | gleft 20 | gleft 40 | lpress 20 | gpress 0 | gpress 20 | gpress 40 | "
                           "glpress 0 | glpress 20 | glpress 40 | enter 20");
    Trace().clear();
    MoveMouse(44, 3);
    PushButton(SDL_BUTTON_LEFT, false);
    PushWheel(1);
    PushWheel(-2);
    Step();
    // Wheel events go to all instances, wherever the mouse is. The push of -2 gives each of them
    // one wheeldown, not two. With no button held any more, the instance under the mouse gets
    // "none".
    EXPECT_EQ(TraceText(), "none 40 | lrelease 40 | grelease 0 | grelease 20 | grelease 40 | glrelease 0 | "
                           "glrelease 20 | glrelease 40 | enter 40 | leave 20 | wheelup 0 | wheelup 20 | wheelup 40 | "
                           "wheeldown 0 | wheeldown 20 | wheeldown 40");
    EXPECT_EQ(GameState().mouse_lastbutton, 1);
    EXPECT_EQ(GameState().mouse_button, 0);
    RValue result;
    // The mouse is still at (44, 3), so 44 * 1000 + 3 = 44003. The assignments show that game code
    // can write both button variables.
    result = Script("mouse_button = 0; mouse_lastbutton = 3; return mouse_x * 1000 + mouse_y");
    EXPECT_EQ(result.real(), 44003);
    EXPECT_EQ(GameState().mouse_lastbutton, 3);
}

TEST_F(Input, TheCloseButtonIsEscapeOrTheGamesEvent) {
    for (const bool asEscape : {true, false}) {
        pack::SettingsRecord settings;
        settings.close_as_esc = asEscape;
        StartWithDevices(test::Game({test::Object({CodeEvent(kOther, 30, "trace('close')")})}, {test::Room({0})}),
                         settings);
        SDL_Event event{};
        event.type = SDL_WINDOWEVENT;
        event.window.event = SDL_WINDOWEVENT_CLOSE;
        ASSERT_EQ(SDL_PushEvent(&event), 1);
        ProcessMessages();
        EXPECT_EQ(TraceText(), asEscape ? "" : "close");
        // Escape ends the game at the start of the next step.
        EXPECT_EQ(Steps(1), !asEscape) << asEscape;
        // Each round needs a fresh game and an empty trace, so the fixture is taken down and set
        // up by hand. The framework's own TearDown pairs with the last SetUp.
        TearDown();
        SetUp();
    }
}

TEST_F(Input, AnInactiveWindowClearsInputOrFreezesTheGame) {
    for (const bool freeze : {false, true}) {
        pack::SettingsRecord settings;
        settings.freeze_unfocused = freeze;
        pack::GameResources game = KeyGame();
        game.objects.slots[0]->record.events.push_back(CodeEvent(3, 0, "trace('step')"));
        StartWithDevices(game, settings);
        // The press is queued before the loss of focus and both are read together. Without
        // freezing, the loss clears the held key and the step sees none; with freezing, the press
        // is kept until the game goes on.
        PushKey(SDLK_a, SDL_SCANCODE_A, true);
        SDL_Event event{};
        event.type = SDL_WINDOWEVENT;
        event.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
        ASSERT_EQ(SDL_PushEvent(&event), 1);
        Step();
        EXPECT_EQ(TraceText(), freeze ? "" : "kb 0 0 0 | press 0 0 0 | release 0 0 0 | step") << freeze;
        Trace().clear();
        event.window.event = SDL_WINDOWEVENT_FOCUS_GAINED;
        ASSERT_EQ(SDL_PushEvent(&event), 1);
        Step();
        // The frozen game gets the press in its first step after focus returns, as if no time had
        // passed. The other game has lost it for good, although the key was never released.
        EXPECT_EQ(TraceText(), freeze ? "kb 65 1 0 | kb 1 1 0 | press 65 1 0 | press 1 1 0 | release 0 1 0 | step"
                                      : "kb 0 0 0 | press 0 0 0 | release 0 0 0 | step")
            << freeze;
        TearDown();
        SetUp();
    }
}

TEST_F(Input, AVirtualJoystickIsSeenWhilePluggedIn) {
    std::vector<pack::ObjectEventRecord> events = {CodeEvent(kMouse, 16, "trace('left')"),
                                                   CodeEvent(kMouse, 19, "trace('down')"),
                                                   CodeEvent(kMouse, 22, "trace('button2')"),
                                                   CodeEvent(kMouse, 31, "trace('joystick2')")};
    StartWithDevices(test::Game({test::Object(events)}, {test::Room({0})}));
    // A device with 3 axes, 4 buttons and 1 hat; the result is its index, or negative on failure.
    // It is opened below because the virtual values are set through the handle.
    const int device = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, 3, 4, 1);
    ASSERT_GE(device, 0) << SDL_GetError();
    SDL_Joystick* joystick = SDL_JoystickOpen(device);
    ASSERT_NE(joystick, nullptr);
    SDL_JoystickSetVirtualAxis(joystick, 0, -32768);
    SDL_JoystickSetVirtualAxis(joystick, 1, 32767);
    // SDL counts buttons from 0 and the game from 1, so this is the game's button 2.
    SDL_JoystickSetVirtualButton(joystick, 1, SDL_PRESSED);
    SDL_JoystickSetVirtualHat(joystick, 0, SDL_HAT_RIGHT);
    Step();
    EXPECT_EQ(TraceText(), "left | down | button2");
    RValue result;
    result = Script(
        "return string(joystick_exists(1)) + ' ' + string(joystick_exists(2)) + ' ' + string(joystick_axes(1)) + ' ' +"
        "string(joystick_buttons(1)) + ' ' + string(joystick_has_pov(1)) + ' ' + string(joystick_xpos(1)) + ' ' +"
        "string(joystick_ypos(1)) + ' ' + string(joystick_rpos(1)) + ' ' + string(joystick_check_button(1, 2)) + ' ' +"
        "string(joystick_check_button(1, 9)) + ' ' + string(joystick_pov(1)) + ' ' + string(joystick_direction(1)) +"
        "' ' + string(joystick_direction(2)) + ' ' + string(joystick_pov(2))");
    // -32768 gives a whole -1, while 32767 falls just short of 1 and prints as 1.00. Button 9 does
    // not exist and reads 0. Direction 97 is numpad 1, down and left; the absent second joystick
    // reads 101, numpad 5 for the centre, and a hat of -1.
    EXPECT_EQ(result.textCopy(), "1 0 3 4 1 -1 1.00 0 1 0 90 97 101 -1");
    SDL_JoystickClose(joystick);
    ASSERT_EQ(SDL_JoystickDetachVirtual(device), 0);
    Trace().clear();
    Step();
    EXPECT_EQ(TraceText(), "");
    // Zero needs both parts to be zero: the joystick is gone and its x axis no longer reports the
    // -1 it had.
    result = Script("return joystick_exists(1) * 10 + joystick_xpos(1)");
    EXPECT_EQ(result.real(), 0);
}

// The runner's keys, synthesised by the game itself as a headless run allows.
class RunnerKeys : public test::GameTest {
protected:
    void SetUp() override {
        test::GameTest::SetUp();
        previous_ = std::filesystem::current_path();
        // Screenshots and saved games are written to the current folder, so the test works in a
        // scratch one. TearDown leaves it again before the member that owns it is destroyed.
        std::filesystem::current_path(folder_.path());
    }
    void TearDown() override {
        std::filesystem::current_path(previous_);
        test::GameTest::TearDown();
    }
    test::ScratchFolder folder_;
    std::filesystem::path previous_;
};

TEST_F(RunnerKeys, EscapeEndsTheGameOnlyWithItsSetting) {
    for (const bool on : {true, false}) {
        pack::SettingsRecord settings;
        settings.key_esc = on;
        Start(test::Game({test::Object({CodeEvent(3, 0, "keyboard_key_press(vk_escape)")})}, {test::Room({0})}),
              settings);
        // This step only synthesises the key, so it succeeds with either setting. The key is read
        // by ProcessMessages and acts in the step after.
        ASSERT_TRUE(Steps(1));
        ProcessMessages();
        EXPECT_EQ(Steps(1), !on);
        test::GameTest::TearDown();
        test::GameTest::SetUp();
    }
}

TEST_F(RunnerKeys, F9WritesNumberedScreenshotsAndF5ThenF6RestoresTheSavedState) {
    Start(test::Game({test::Object({CodeEvent(3, 0, "n += 1; trace(n)"), CodeEvent(0, 0, "n = 0")})},
                     {test::Room({0})}));
    // Down and up are both read before the next step, so the runner's key is pending when that
    // step begins.
    const auto press = [&](int32_t key) {
        platform::ActiveBackend().input->SynthesiseKey(key, true);
        platform::ActiveBackend().input->SynthesiseKey(key, false);
        ProcessMessages();
    };
    press(120);
    ASSERT_TRUE(Steps(1));
    press(120);
    ASSERT_TRUE(Steps(1));
    EXPECT_TRUE(std::filesystem::exists("screenshot100.png"));
    EXPECT_TRUE(std::filesystem::exists("screenshot101.png"));
    EXPECT_FALSE(std::filesystem::exists("screenshot102.png"));
    press(116);  // saved before the third step runs
    ASSERT_TRUE(Steps(3));
    EXPECT_TRUE(std::filesystem::exists("_save7.sav"));
    press(117);
    ASSERT_TRUE(Steps(1));
    // F5 saves while n is 2, then three steps trace 3, 4 and 5. F6 brings n back to 2, so the last
    // step traces 3 again. The trace itself is not part of the saved state and keeps its earlier
    // entries.
    EXPECT_EQ(TraceText(), "1 | 2 | 3 | 4 | 5 | 3");
}

}  // namespace
}  // namespace quillon
