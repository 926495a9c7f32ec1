#include "platform/Message_Box.h"

#include <SDL.h>

#include <cstdio>
#include <string>

#include "platform/Platform.h"

namespace quillon::platform {

namespace {
void PrintToStandardError(std::string_view text) {
    std::fprintf(stderr, "%.*s\n", static_cast<int>(text.size()), text.data());
    std::fflush(stderr);
}

// The application title shown in the caption of message boxes.
const char* Caption() { return "Quillon Runner"; }

class SdlMessageBoxes final : public MessageBoxes {
public:
    bool Show(std::string_view text) override {
        const std::string message(text);
        return SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_INFORMATION, Caption(), message.c_str(), nullptr) == 0;
    }
    std::optional<bool> AskYesNo(std::string_view text) override {
        const std::string message(text);
        const SDL_MessageBoxButtonData buttons[] = {
            {SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT, 1, "Yes"},
            {SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT, 0, "No"},
        };
        const SDL_MessageBoxData data = {SDL_MESSAGEBOX_INFORMATION, nullptr, Caption(), message.c_str(),
                                         2, buttons, nullptr};
        int answer = 0;
        if (SDL_ShowMessageBox(&data, &answer) != 0) return std::nullopt;
        return answer == 1;
    }
};

class NoMessageBoxes final : public MessageBoxes {
public:
    bool Show(std::string_view) override { return false; }
    std::optional<bool> AskYesNo(std::string_view) override { return std::nullopt; }
};
}  // namespace

MessageBoxes& DesktopMessageBoxes() {
    static SdlMessageBoxes boxes;
    return boxes;
}

MessageBoxes& HeadlessMessageBoxes() {
    static NoMessageBoxes boxes;
    return boxes;
}

void ShowMessageBox(std::string_view text, bool alsoToStandardError) {
    const bool shown = ActiveBackend().message_boxes->Show(text);
    if (!shown || alsoToStandardError) PrintToStandardError(text);
}

bool AskYesNo(std::string_view text, bool headlessAnswer) {
    const std::optional<bool> answer = ActiveBackend().message_boxes->AskYesNo(text);
    if (answer) return *answer;
    PrintToStandardError(text);
    return headlessAnswer;
}

}  // namespace quillon::platform
