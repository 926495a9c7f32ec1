/*
 * Gives the game 8-bit text from the clipboard the active backend holds: one kept in a string of
 * the process, or the desktop's, reached through SDL. Desktop text passes through Convert in both
 * directions, from UTF-8 to Windows-1252 on reading and back on writing.
 */
#include "platform/Platform_Clipboard.h"

#include <SDL.h>

#include "platform/Platform.h"

namespace quillon::platform {

namespace {

class InProcessClipboard final : public Clipboard {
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
    // The added byte is the string's terminator, converted along with the text. The result is read
    // back as a C string, so text with a zero byte inside ends there.
    char* converted = SDL_iconv_string(to, from, source.c_str(), source.size() + 1);
    if (converted == nullptr) return std::string();
    std::string result(converted);
    SDL_free(converted);
    return result;
}

class SdlClipboard final : public Clipboard {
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

}  // namespace

Clipboard& ActiveClipboard() { return *ActiveBackend().clipboard; }

Clipboard& DesktopClipboard() {
    static SdlClipboard clipboard;
    return clipboard;
}

Clipboard& MemoryClipboard() {
    static InProcessClipboard clipboard;
    return clipboard;
}

}  // namespace quillon::platform
