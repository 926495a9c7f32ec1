// The platform's services, chosen once at start-up the way a media library picks its
// video driver: the desktop backend (SDL) or the headless one. Code above the platform
// asks ActiveBackend() for a service and never tests for headless itself.
//
// A new service (the game window, the renderer, audio) is one narrow interface in a
// header of its own in src/platform/, with a desktop and a headless implementation in
// its .cpp; it fills its slot below in both backends (Platform.cpp), and nothing else
// changes.
#pragma once

namespace quillon::platform {

class Clipboard;
class MessageBoxes;
class WindowSystem;
class Audio;
class Input;
class FormWindows;
class Mci;
class SplashWindows;

struct Backend {
    // Steps wait for their time; headless they run back to back.
    bool paced = false;
    MessageBoxes* message_boxes = nullptr;
    Clipboard* clipboard = nullptr;
    // Opens the game window, whose renderer comes with it (one OpenGL context each).
    WindowSystem* windows = nullptr;
    Audio* audio = nullptr;
    // Keyboard, mouse, joysticks and the window's close button and focus.
    Input* input = nullptr;
    // The runner's own windows: loading window, message boxes, high-score table.
    FormWindows* forms = nullptr;
    // MCI command strings (CD audio); Linux has no drive in either backend.
    Mci* mci = nullptr;
    // The splash and game information windows, and web pages.
    SplashWindows* splash = nullptr;
};

// The backend in use; the headless one until ChooseBackend says otherwise.
const Backend& ActiveBackend();

// Chooses the backend. The desktop one starts SDL's video subsystem; a service it
// cannot have there (no display) falls back to its headless form, so the choice never
// fails. Choosing headless again stops what the desktop backend started.
void ChooseBackend(bool headless);

// Maps the game's priority setting (0 normal, 1 high, 2 highest) to the nice value where
// the system allows it; a refusal is silently accepted.
void SetProcessPriority(int level);

}  // namespace quillon::platform
