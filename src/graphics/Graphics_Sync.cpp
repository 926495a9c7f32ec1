/*
 * Paces a wait by turning the screen's refresh rate into a sleep that ends on the next multiple of
 * the refresh period.
 */
#include "graphics/Graphics_Sync.h"

#include <thread>

#include "graphics/Graphics_Display.h"

namespace quillon {

std::chrono::nanoseconds TimeToNextBlank(int32_t rate, std::chrono::nanoseconds now) {
    if (rate <= 0) return std::chrono::nanoseconds(0);
    const std::chrono::nanoseconds period(1'000'000'000 / rate);
    // At 50 Hz the period is 20 ms, so 45 ms leaves 15; exactly on a multiple leaves a whole
    // period.
    return (now / period + 1) * period - now;
}

void WaitVerticalBlank() {
    const auto now = std::chrono::steady_clock::now();
    const std::chrono::nanoseconds wait = TimeToNextBlank(ScreenMode().frequency, now.time_since_epoch());
    if (wait.count() > 0) std::this_thread::sleep_until(now + wait);
}

}  // namespace quillon
