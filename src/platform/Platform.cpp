#include "platform/Platform.h"

#include <SDL.h>

#include "platform/Message_Box.h"
#include "platform/Platform_Audio.h"
#include "platform/Platform_Clipboard.h"
#include "platform/Platform_Form.h"
#include "platform/Platform_Input.h"
#include "platform/Platform_Mci.h"
#include "platform/Platform_Process.h"
#include "platform/Platform_Splash.h"
#include "platform/Platform_Window.h"

namespace quillon::platform {

namespace {
Backend Headless() {
    return Backend{.paced = false, .message_boxes = &HeadlessMessageBoxes(), .clipboard = &MemoryClipboard(),
                   .windows = &HeadlessWindows(), .audio = &NullAudio(),
                   .input = &HeadlessInput(), .forms = &HeadlessForms(), .mci = &NoDriveMci(),
                   .splash = &HeadlessSplashWindows()};
}

Backend& Active() {
    static Backend backend = Headless();
    return backend;
}

// SDL counts subsystem starts, so each start here pairs with one stop.
bool& VideoStarted() {
    static bool started = false;
    return started;
}
}  // namespace

const Backend& ActiveBackend() { return Active(); }

void ChooseBackend(bool headless) {
    bool& video = VideoStarted();
    if (headless) {
        StopDesktopInput();
        if (video) SDL_QuitSubSystem(SDL_INIT_VIDEO);
        video = false;
        Active() = Headless();
        return;
    }
    if (!video) video = SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
    Active() = Backend{.paced = true, .message_boxes = &DesktopMessageBoxes(),
                       .clipboard = video ? &DesktopClipboard() : &MemoryClipboard(), .windows = &DesktopWindows(),
                       .audio = &DeviceAudio(), .input = video ? &DesktopInput() : &HeadlessInput(),
                       .forms = video ? &DesktopForms() : &HeadlessForms(), .mci = &NoDriveMci(),
                       .splash = video ? &DesktopSplashWindows() : &HeadlessSplashWindows()};
}

void SetProcessPriority(int level) {
    // The game setting's 1 and 2 are the script levels of the same names: an above-normal
    // thread, and the high class with the highest thread. 0 leaves the priority alone.
    if (level == 1 || level == 2) SetProgramPriority(level);
}

}  // namespace quillon::platform
