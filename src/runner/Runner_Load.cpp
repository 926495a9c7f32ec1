/*
 * Keeps the loading form in two statics: LoadForm() has the geometry and text that callers can
 * read, Shown() the pictures, font and window behind them. OpenLoadingForm fills both from the
 * game's settings, ShowProgress changes the filled width and the label and repaints, and
 * CloseLoadingForm drops the second. Progress may be reported with no window open: the numbers
 * still change and the listener still hears of them, but nothing is drawn.
 */
#include "runner/Runner_Load.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>
#include <utility>

#include "graphics/BM32_Bitmap.h"
#include "graphics/Graphics_Canvas.h"
#include "platform/Platform.h"
#include "platform/Platform_Form.h"
#include "runner/Option_Main.h"

namespace quillon {

namespace {
ProgressListener& Listener() {
    static ProgressListener listener;
    return listener;
}

// What the shown form holds besides its geometry: its three pictures (the game's or the
// runner's own), the label's font and the window, while the form is open.
struct LoadShow {
    std::unique_ptr<TBitmap32> image, bar_back, bar_front;
    RCanvasFont label_font;
    std::unique_ptr<platform::FormWindow> window;
};
LoadShow& Shown() {
    static LoadShow shown;
    return shown;
}

// The runner's own pictures: a pale panel, a sunken grey bar and a blue one.
std::unique_ptr<TBitmap32> Plain(int32_t width, int32_t height, int64_t top, int64_t bottom, int64_t rim) {
    auto picture = std::make_unique<TBitmap32>(width, height);
    for (int32_t y = 0; y < height; ++y) {
        // The upper half takes the first colour: at height 92 these are rows 0 to 45, and rows 46
        // to 91 take the second.
        const int64_t colour = y * 2 < height ? top : bottom;
        FillRectangle(*picture, 0, y, width, 1, colour);
    }
    FillRectangle(*picture, 0, 0, width, 1, rim);
    FillRectangle(*picture, 0, height - 1, width, 1, rim);
    FillRectangle(*picture, 0, 0, 1, height, rim);
    FillRectangle(*picture, width - 1, 0, 1, height, rim);
    return picture;
}

// Draws the form as it stands and shows it; the window's own events are read and
// dropped, so that it repaints and the desktop sees the runner respond.
void Repaint() {
    LoadShow& shown = Shown();
    // No window before opening, after closing or when the backend gave none; the form's numbers
    // are already updated by then.
    if (!shown.window) return;
    shown.window->Show(DrawLoadingForm().pixels);
    std::vector<platform::InputEvent> events;
    shown.window->Poll(events);
}
}  // namespace

void SetProgressListener(ProgressListener listener) { Listener() = std::move(listener); }

void ReportProgress(int value, std::string_view text) {
    ShowProgress(value, text);
    // Runs after the form has changed, so a listener that reads LoadForm() sees the new width and
    // text. An empty std::function would throw when called, hence the test.
    if (Listener()) Listener()(value, text);
}

TLoadForm& LoadForm() {
    static TLoadForm form;
    return form;
}

void ShowProgress(int percent, std::string_view text) {
    TLoadForm& form = LoadForm();
    // Percent is not limited here, so 120 gives a bar wider than the empty one. With a width of
    // 289, 50 percent is 144.5 and becomes 144.
    form.load_full_shape.width = int32_t(std::nearbyint(double(percent) * form.load_empty_shape.width / 100.0));
    form.label_text = text;
    Repaint();
}

TBitmap32 DrawLoadingForm() {
    const TLoadForm& form = LoadForm();
    const LoadShow& shown = Shown();
    TBitmap32 canvas(form.client_width, form.client_height);
    if (shown.image) DrawPictureStretched(canvas, *shown.image, 0, 0, form.client_width, form.client_height);
    if (form.bar_visible) {
        const LoadRect& e = form.load_empty_shape;
        const LoadRect& f = form.load_full_shape;
        if (shown.bar_back) DrawPictureStretched(canvas, *shown.bar_back, e.left, e.top, e.width, e.height);
        if (shown.bar_front && form.stretch_full_shape) {
            DrawPictureStretched(canvas, *shown.bar_front, f.left, f.top, f.width, f.height);
        } else if (shown.bar_front) {
            DrawPictureCut(canvas, *shown.bar_front, f.left, f.top, f.width, f.height);
        }
    }
    // The font is made at opening when the label is to be seen; without glyph coverage the text is
    // left out.
    if (form.label_visible && !shown.label_font.sheet.coverage.empty()) {
        const LoadRect& l = form.load_label;
        DrawCanvasLine(canvas, shown.label_font, l.left, l.top + (l.height - shown.label_font.LineHeight()) / 2,
                       form.label_text);
    }
    return canvas;
}

void OpenLoadingForm(bool debugMode, int32_t screenWidth, int32_t screenHeight) {
    GameSettings& settings = Settings();
    TLoadForm& form = LoadForm();
    form = TLoadForm{};
    if (const TBitmap32* image = settings.loading_image.get(); image && image->width > 0 && image->height > 0) {
        form.client_width = image->width;
        form.client_height = image->height;
        // The first pixel of the last row, at four bytes a pixel: a 10 x 5 picture gives 4 * 10 *
        // 4 = 160. The bytes there are blue, green and red; the alpha is set to opaque.
        const size_t at = size_t(image->height - 1) * size_t(image->width) * 4;
        form.transparent_colour = uint32_t(image->pixels[at]) | uint32_t(image->pixels[at + 1]) << 8 |
                                  uint32_t(image->pixels[at + 2]) << 16 | 0xFF000000u;
    }
    form.transparent = settings.loading_transparent;
    form.alpha = settings.loading_alpha;
    // The form takes the pictures; the settings keep none of them.
    LoadShow& shown = Shown();
    // Moving empties the settings' pointer, so the size and corner colour above have to be read
    // before this.
    shown.image = settings.loading_image && settings.loading_image->width > 0
                      ? std::move(settings.loading_image)
                      : Plain(332, 92, 0xF4EEE8, 0xE8DCD0, 0x806050);
    shown.bar_back = settings.show_progress_bar && settings.bar_back ? std::move(settings.bar_back)
                                                                     : Plain(289, 16, 0xD0D0D0, 0xC0C0C0, 0x808080);
    shown.bar_front = settings.show_progress_bar && settings.bar_front ? std::move(settings.bar_front)
                                                                       : Plain(289, 16, 0xE0A040, 0xC08020, 0x804010);
    // Frees what was not taken, such as bar pictures when the bar is off. Another opening gets the
    // plain pictures unless the settings are filled again.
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
    // Leaves the same margin on the right as on the left: 332 - 2 * 24 = 284.
    form.load_empty_shape.width = form.client_width - 2 * form.load_empty_shape.left;
    form.open = true;
    if (form.label_visible) shown.label_font = MakeCanvasFont("Sans", 8, 0, 0);
    platform::FormSpec spec;
    spec.x = form.left;
    spec.y = form.top;
    spec.width = form.client_width;
    spec.height = form.client_height;
    spec.opacity = std::clamp(form.alpha, 0, 255);
    if (form.transparent) spec.transparent_colour = form.transparent_colour & 0xFFFFFF;
    shown.window = platform::ActiveBackend().forms->Open(spec);
    // Comes last because it draws: the pictures, the font and the window must be in place for the
    // first showing.
    ShowProgress(0, "Loading");
}

void CloseLoadingForm() {
    LoadForm().open = false;
    // Assigning an empty value frees pictures, font and window together; the form's geometry keeps
    // its last values.
    Shown() = LoadShow{};
}

}  // namespace quillon
