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
}  // namespace

void ShowMessageBox(std::string_view text, bool alsoToStandardError) {
    const std::string message(text);
    const bool shown = !GetOptions().headless &&
        SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_INFORMATION, Caption(), message.c_str(), nullptr) == 0;
    if (!shown || alsoToStandardError) PrintToStandardError(text);
}

bool AskYesNo(std::string_view text, bool headlessAnswer) {
    if (GetOptions().headless) {
        PrintToStandardError(text);
        return headlessAnswer;
    }
    const std::string message(text);
    const SDL_MessageBoxButtonData buttons[] = {
        {SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT, 1, "Yes"},
        {SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT, 0, "No"},
    };
    const SDL_MessageBoxData data = {SDL_MESSAGEBOX_INFORMATION, nullptr, Caption(), message.c_str(),
                                     2, buttons, nullptr};
    int answer = 0;
    if (SDL_ShowMessageBox(&data, &answer) != 0) {
        PrintToStandardError(text);
        return headlessAnswer;
    }
    return answer == 1;
}

}  // namespace quillon::platform
