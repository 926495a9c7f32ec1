// The clipboard, plain text only.
//
// Two backends: the desktop's clipboard through SDL's video subsystem, and an in-process
// one for headless runs and tests. The in-process one is active until start-up switches to
// the desktop's.
//
// Texts are the game's 8-bit strings (Windows-1252); the desktop backend converts them to
// and from the desktop's UTF-8.
#pragma once

#include <string>
#include <string_view>

namespace quillon::platform {

class Clipboard {
public:
    virtual ~Clipboard() = default;
    virtual bool HasText() = 0;
    virtual std::string Text() = 0;  // empty when there is no text
    virtual void SetText(std::string_view text) = 0;
};

Clipboard& ActiveClipboard();

// Chooses the backend: true for the desktop's clipboard (not in headless mode), which
// starts SDL's video subsystem if it is not running yet; false for the in-process one.
// False when the desktop's clipboard cannot be had; the in-process one then stays.
bool UseDesktopClipboard(bool desktop);

}  // namespace quillon::platform
