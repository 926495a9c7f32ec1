#include "runner/Runner_Load.h"

#include <cmath>
#include <utility>

#include "graphics/BM32_Bitmap.h"
#include "runner/Option_Main.h"

namespace quillon {

namespace {
ProgressListener& Listener() {
    static ProgressListener listener;
    return listener;
}
}  // namespace

void SetProgressListener(ProgressListener listener) { Listener() = std::move(listener); }

void ReportProgress(int value, std::string_view text) {
    ShowProgress(value, text);
    if (Listener()) Listener()(value, text);
}

TLoadForm& LoadForm() {
    static TLoadForm form;
    return form;
}

void ShowProgress(int percent, std::string_view text) {
    TLoadForm& form = LoadForm();
    form.load_full_shape.width = int32_t(std::nearbyint(double(percent) * form.load_empty_shape.width / 100.0));
    form.label_text = text;
}

void OpenLoadingForm(bool debugMode, int32_t screenWidth, int32_t screenHeight) {
    GameSettings& settings = Settings();
    TLoadForm& form = LoadForm();
    form = TLoadForm{};
    if (const TBitmap32* image = settings.loading_image.get(); image && image->width > 0 && image->height > 0) {
        form.client_width = image->width;
        form.client_height = image->height;
        const size_t at = size_t(image->height - 1) * size_t(image->width) * 4;
        form.transparent_colour = uint32_t(image->pixels[at]) | uint32_t(image->pixels[at + 1]) << 8 |
                                  uint32_t(image->pixels[at + 2]) << 16 | 0xFF000000u;
    }
    form.transparent = settings.loading_transparent;
    form.alpha = settings.loading_alpha;
    settings.loading_image.reset();
    settings.bar_back.reset();
    settings.bar_front.reset();
    form.bar_visible = settings.show_progress_bar;
    form.stretch_full_shape = settings.scale_progress_bar;
    form.label_visible = debugMode && settings.show_progress_bar;
    form.left = (screenWidth - form.client_width) / 2;
    form.top = (screenHeight - form.client_height) / 2;
    const int32_t barTop = form.client_height - 32;
    form.load_empty_shape.top = form.load_full_shape.top = form.load_label.top = barTop;
    form.load_empty_shape.width = form.client_width - 2 * form.load_empty_shape.left;
    form.open = true;
    ShowProgress(0, "Loading");
}

void CloseLoadingForm() { LoadForm().open = false; }

}  // namespace quillon
