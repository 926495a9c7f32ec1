// Loading progress and the loading window: start-up reports each step's value and text
// here; the loading window's geometry follows the game's loading settings (its picture,
// the bar's pictures, transparency and opacity) and shows the progress. Tests and the
// headless runner can listen to the reports.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "graphics/BM32_Bitmap.h"

namespace quillon {

using ProgressListener = std::function<void(int value, std::string_view text)>;

void SetProgressListener(ProgressListener listener);
void ReportProgress(int value, std::string_view text);

struct LoadRect {
    int32_t left = 0, top = 0, width = 0, height = 0;
    bool operator==(const LoadRect&) const = default;
};

// TLoadForm: the borderless window in the middle of the screen, its picture, the empty
// and the filled part of the bar and the step text (shown in debug mode).
struct TLoadForm {
    bool open = false;
    int32_t left = 0, top = 0;
    int32_t client_width = 332, client_height = 92;
    LoadRect load_empty_shape{24, 72, 289, 16};
    LoadRect load_full_shape{24, 72, 105, 16};
    LoadRect load_label{32, 72, 273, 17};
    bool bar_visible = true, label_visible = false;
    bool stretch_full_shape = true;
    bool transparent = false;   // see-through where the picture has its bottom-left colour
    uint32_t transparent_colour = 0;  // 0xAARRGGBB
    int32_t alpha = 255;
    std::string label_text;
};
TLoadForm& LoadForm();

// The filled width becomes percent of the empty bar's width (rounded, halves to even),
// the label shows the text.
void ShowProgress(int percent, std::string_view text);
// Takes the game's loading settings, centres the form on a screen of the given size and
// shows progress 0, "Loading".
void OpenLoadingForm(bool debugMode, int32_t screenWidth, int32_t screenHeight);
// Hides the form and frees the pictures it took from the settings.
void CloseLoadingForm();
// The open form's picture: its background picture, the bar and, in debug mode, the step
// text.
TBitmap32 DrawLoadingForm();

}  // namespace quillon
