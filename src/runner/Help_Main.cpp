#include "runner/Help_Main.h"

#include <algorithm>
#include <memory>
#include <vector>

#include "graphics/Graphics_RichText.h"
#include "graphics/Graphics_Window.h"
#include "platform/Platform.h"
#include "runner/Runner_Splash.h"
#include "support/Support_Stream.h"

namespace quillon {

namespace {

constexpr int32_t kTextMargin = 4;

struct InformationWindow {
    TPanelHost host;
    bool showing = false;
};

InformationWindow& Window() {
    static InformationWindow window;
    return window;
}

void Draw() {
    InformationWindow& window = Window();
    TBitmap32 panel(window.host.Width(), window.host.Height());
    DrawRichText(ReadRichText(GameInformation().text), panel, GameInformation().background_colour, kTextMargin);
    window.host.Present(panel);
}

// One look at the window's events: Escape (released, inside the game window) and the
// close request end it.
void Pump() {
    InformationWindow& window = Window();
    std::vector<platform::InputEvent> events;
    window.host.Poll(events);
    using Kind = platform::InputEvent::Kind;
    const Kind escape = window.host.InGameWindow() ? Kind::KeyUp : Kind::KeyDown;
    for (const platform::InputEvent& event : events) {
        if (event.kind == Kind::Close || (event.kind == escape && event.a == 27)) {
            CloseGameInformation();
            return;
        }
    }
}

}  // namespace

RGameInformation& GameInformation() {
    static RGameInformation information;
    return information;
}

bool LoadGameInformation(CStream& stream) {
    RGameInformation& info = GameInformation();
    info.text.clear();
    if (stream.ReadInteger() != kGameInformationVersion) return false;
    std::unique_ptr<CStream> block = stream.ReadCompressed();
    info.background_colour = block->ReadInteger();
    info.show_in_game_window = block->ReadBoolean();
    info.caption = block->ReadString();
    info.left = block->ReadInteger();
    info.top = block->ReadInteger();
    info.width = block->ReadInteger();
    info.height = block->ReadInteger();
    info.show_border = block->ReadBoolean();
    info.sizeable = block->ReadBoolean();
    info.stay_on_top = block->ReadBoolean();
    info.pause_game = block->ReadBoolean();
    std::unique_ptr<CStream> text = block->ReadBlock();
    info.text.assign(text->Bytes().begin(), text->Bytes().end());
    return true;
}

bool LoadGameInformationFile(const std::string& file) {
    std::string text;
    if (!ReadTextFile(file, text)) return false;
    GameInformation().text = std::move(text);
    return true;
}

platform::WindowRect GameInformationRect(const RGameInformation& info, int32_t screenWidth, int32_t screenHeight) {
    platform::WindowRect rect;
    rect.width = std::clamp(info.width, 1, std::max(screenWidth, 1));
    rect.height = std::clamp(info.height, 1, std::max(screenHeight, 1));
    rect.x = info.left < 0 ? (screenWidth - rect.width) / 2 : info.left;
    rect.y = info.top < 0 ? (screenHeight - rect.height) / 2 : info.top;
    return rect;
}

void ShowGameInformation() {
    const RGameInformation& info = GameInformation();
    InformationWindow& window = Window();
    CloseGameInformation();
    const bool seen = platform::ActiveBackend().splash->CanShow("Game information: " + info.caption);
    if (info.show_in_game_window) {
        window.host.OpenInGameWindow(info.background_colour, true);
    } else if (seen) {
        platform::SplashWindowStyle style;
        style.caption = info.caption;
        style.client = GameInformationRect(info, ScreenWidth(), ScreenHeight());
        style.border = info.show_border;
        style.sizeable = info.sizeable;
        style.stay_on_top = info.stay_on_top;
        if (!window.host.OpenWindow(style)) return;
    }
    window.showing = window.host.IsOpen();
    if (window.showing) Draw();
    if (!seen) {
        CloseGameInformation();
        return;
    }
    if (!window.host.InGameWindow() && !info.pause_game) return;
    // Inside the game window only Escape or the close request ends it; where no input
    // can arrive, nothing could.
    if (window.host.InGameWindow() && !platform::ActiveBackend().input->HasDevices()) {
        CloseGameInformation();
        return;
    }
    while (window.showing) {
        RestBetweenLooks();
        Pump();
    }
}

bool IsShowingInGameWindow() { return Window().showing && Window().host.InGameWindow(); }

void UpdateGameInformation() {
    if (Window().showing) Pump();
}

void CloseGameInformation() {
    InformationWindow& window = Window();
    window.host.Close();
    window.showing = false;
}

}  // namespace quillon
