// Inside the platform only: SDL's key, text, mouse-button and wheel events in the game's
// own terms, shared by the game window's input and the runner's own windows.
#pragma once

#include <SDL.h>

#include <vector>

#include "platform/Platform_Input.h"

namespace quillon::platform {

// Appends what one such event means; any other event adds nothing.
void TranslateKeysAndButtons(const SDL_Event& event, std::vector<InputEvent>& events);

}  // namespace quillon::platform
