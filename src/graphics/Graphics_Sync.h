// Waiting for the vertical blank. The frames themselves are synchronised by the swap
// interval at presentation; this wait is the one a script asks for between frames.
#pragma once

#include <chrono>
#include <cstdint>

namespace quillon {

// From `now` (on a steady clock) to the start of the next refresh of a screen refreshed
// `rate` times a second, its refreshes counted from the clock's zero; zero when the rate
// is unknown (0 or less).
std::chrono::nanoseconds TimeToNextBlank(int32_t rate, std::chrono::nanoseconds now);

// Waits for the start of the screen's next refresh. The window system does not show the
// monitor's own blank, so the screen's refresh rate paces the wait; with no known rate
// (no monitor, as headless) there is no blank and nothing to wait for.
void WaitVerticalBlank();

}  // namespace quillon
