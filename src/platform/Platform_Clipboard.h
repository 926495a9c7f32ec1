// The clipboard, plain text only.
//
// Two implementations: the desktop's clipboard through SDL's video subsystem, and an
// in-process one for headless runs and tests. The backend chosen at start-up
// (Platform.h) decides which one is active.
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

// The active backend's clipboard.
Clipboard& ActiveClipboard();

// The desktop's clipboard (it needs SDL's video subsystem running) and the in-process one.
Clipboard& DesktopClipboard();
Clipboard& MemoryClipboard();

}  // namespace quillon::platform
