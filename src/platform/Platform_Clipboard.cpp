#include "platform/Platform_Clipboard.h"

#include <SDL.h>

namespace quillon::platform {

namespace {

class MemoryClipboard final : public Clipboard {
public:
    bool HasText() override { return !text_.empty(); }
    std::string Text() override { return text_; }
    void SetText(std::string_view text) override { text_ = text; }

private:
    std::string text_;
};

// Converts with SDL's iconv; characters the target cannot hold become '?'.
std::string Convert(const char* to, const char* from, std::string_view text) {
    std::string source(text);
    char* converted = SDL_iconv_string(to, from, source.c_str(), source.size() + 1);
    if (converted == nullptr) return std::string();
    std::string result(converted);
    SDL_free(converted);
    return result;
}

class DesktopClipboard final : public Clipboard {
public:
    bool HasText() override { return SDL_HasClipboardText() == SDL_TRUE; }
    std::string Text() override {
        char* text = SDL_GetClipboardText();
        if (text == nullptr) return std::string();
        std::string result = Convert("WINDOWS-1252//TRANSLIT", "UTF-8", text);
        SDL_free(text);
        return result;
    }
    void SetText(std::string_view text) override {
        SDL_SetClipboardText(Convert("UTF-8", "WINDOWS-1252", text).c_str());
    }
};

MemoryClipboard g_memory;
DesktopClipboard g_desktop;
Clipboard* g_active = &g_memory;

}  // namespace

Clipboard& ActiveClipboard() { return *g_active; }

bool UseDesktopClipboard(bool desktop) {
    // SDL counts subsystem starts, so this start pairs with the stop below.
    static bool started = false;
    if (desktop && !started) started = SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
    if (!desktop && started) {
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        started = false;
    }
    g_active = desktop && started ? static_cast<Clipboard*>(&g_desktop) : &g_memory;
    return desktop == started;
}

}  // namespace quillon::platform
