/*
 * Picks a full-screen mode from those the window offers and remembers it until it is given back.
 * ScreenMode reports the remembered mode, and ChangeDisplayMode in turn uses that report as the
 * current values for whatever the caller leaves open. The start-up settings are translated from
 * codes into the same call.
 */
#include "graphics/Graphics_Display.h"

#include <algorithm>
#include <array>
#include <optional>
#include <vector>

#include "graphics/Graphics_Window.h"

namespace quillon {

namespace {

// The mode the game chose, while it keeps one.
std::optional<platform::DisplayMode>& ChosenMode() {
    static std::optional<platform::DisplayMode> mode;
    return mode;
}

}  // namespace

platform::DisplayMode ScreenMode() {
    const platform::Window* form = WindowState().form;
    if (!form) return {640, 480, 32, 0};
    return ChosenMode() ? *ChosenMode() : form->Desktop();
}

bool ChangeDisplayMode(int32_t width, int32_t height, int32_t bits, int32_t frequency, bool test) {
    platform::Window* form = WindowState().form;
    if (!form) return false;
    const platform::DisplayMode current = ScreenMode();
    // A value given must match; one not given keeps the current value when the screen
    // offers that, else takes any (a current value of 0, an unknown rate, matches any).
    const auto fits = [&](const platform::DisplayMode& mode, bool keep) {
        // With frequency not given and 60 current, an offered 75 fails the first pass, where keep
        // is true, and fits in the second. A value that was given must match in both passes.
        const auto field = [&](int32_t asked, int32_t offered, int32_t now) {
            return asked >= 1 ? offered == asked : !keep || now == 0 || offered == now;
        };
        return field(width, mode.width, current.width) && field(height, mode.height, current.height) &&
               field(bits, mode.bits, current.bits) && field(frequency, mode.frequency, current.frequency);
    };
    const std::vector<platform::DisplayMode> modes = form->DisplayModes();
    auto found = std::find_if(modes.begin(), modes.end(), [&](const auto& mode) { return fits(mode, true); });
    if (found == modes.end())
        found = std::find_if(modes.begin(), modes.end(), [&](const auto& mode) { return fits(mode, false); });
    if (found == modes.end()) return false;
    if (test) return true;
    if (!form->SetFullScreenMode(&*found)) return false;
    // Remembered only once the window has accepted it, so a refusal leaves the earlier choice
    // standing.
    ChosenMode() = *found;
    return true;
}

void ChangeDisplayModeFromSettings(int32_t depth, int32_t resolution, int32_t frequency) {
    static constexpr std::array<int32_t, 3> kDepths{0, 16, 32};
    static constexpr std::array<std::array<int32_t, 2>, 7> kSizes{
        {{0, 0}, {320, 240}, {640, 480}, {800, 600}, {1024, 768}, {1280, 1024}, {1600, 1200}}};
    static constexpr std::array<int32_t, 6> kFrequencies{0, 60, 70, 85, 100, 120};
    // A code outside its table counts as 0, no change: depth code 3 gives 0 bits.
    const auto code = [](int32_t value, size_t count) { return value >= 0 && size_t(value) < count ? size_t(value) : 0; };
    const std::array<int32_t, 2> size = kSizes[code(resolution, kSizes.size())];
    const int32_t bits = kDepths[code(depth, kDepths.size())];
    const int32_t rate = kFrequencies[code(frequency, kFrequencies.size())];
    // Without this return, a call with nothing asked would still match a mode near the current one
    // and switch to full screen with it.
    if (size[0] == 0 && bits == 0 && rate == 0) return;
    ChangeDisplayMode(size[0], size[1], bits, rate, false);
}

void RestoreDisplayMode() {
    if (!ChosenMode()) return;
    // The choice is forgotten even when no window is open to be switched back.
    ChosenMode().reset();
    if (WindowState().form) WindowState().form->SetFullScreenMode(nullptr);
}

}  // namespace quillon
