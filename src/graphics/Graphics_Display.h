// The display mode. A mode the game asks for is the mode of its own full screen: the
// desktop keeps its mode while the game is in a window, and gets it back when the game
// leaves full screen or ends, so no change outlives the game.
#pragma once

#include <cstdint>

#include "platform/Platform_Window.h"

namespace quillon {

// The screen as the game sees it: the mode it chose, else the desktop's; 640 x 480 x 32
// while no window is open.
platform::DisplayMode ScreenMode();

// Changes to the mode of the given width, height, bits per pixel and refresh rate; a
// value below 1 keeps the screen's current one. With `test` nothing changes: the result
// only tells whether the mode would be accepted. False when the screen offers no such
// mode.
bool ChangeDisplayMode(int32_t width, int32_t height, int32_t bits, int32_t frequency, bool test);
// Start-up's change from the game settings' codes: colour depth (0 no change, 1 = 16,
// 2 = 32 bits), resolution (0 no change, 1 = 320 x 240 ... 6 = 1600 x 1200) and
// frequency (0 no change, 1 = 60 ... 5 = 120 Hz).
void ChangeDisplayModeFromSettings(int32_t depth, int32_t resolution, int32_t frequency);
// Gives the screen its desktop mode back.
void RestoreDisplayMode();

}  // namespace quillon
