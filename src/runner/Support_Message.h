// The runner's message box (TMessageForm): messages, questions with up to three buttons
// and the input prompt, drawn in a window of its own with the look the game set
// (background picture, button pictures, fonts, colours, opacity, position, size,
// caption). Where no such window can be shown the platform's dialogs answer (and,
// headless, standard error with the answer of Escape).
//
// Also the modal loop that the runner's windows share.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "graphics/BM32_Bitmap.h"
#include "platform/Platform_Form.h"

namespace quillon {

struct RMessageFont {
    std::string name = "Arial";
    int32_t size = 10;
    int64_t colour = 0xFFFFFF;  // 0x00BBGGRR
    int32_t style = 0;          // bold 1, italic 2
};

// The look of every later message box, as the game last set it.
struct RMessageSettings {
    bool show_caption = false;
    std::string caption;
    int32_t alpha = 255;  // 0 ... 255
    std::shared_ptr<const TBitmap32> background;  // null: the runner's own picture
    // Normal, under the mouse, pressed; null: the runner's own pictures.
    std::shared_ptr<const std::array<TBitmap32, 3>> buttons;
    RMessageFont text_font, button_font{"Arial", 10, 0xFFFFFF, 1}, input_font;
    int64_t mouse_colour = 0x00FFFF;
    int64_t input_colour = 3947580;
    int32_t x = -1, y = -1;           // -1 centres
    int32_t width = -1, height = -1;  // below 1: from the content
};
RMessageSettings& MessageSettings();

// Opacity 0 ... 1 as the box takes it: times 255, rounded, within 0 ... 255.
int32_t MessageAlpha(double alpha);
// The letter a caption's last "&" marks, none when it has none.
std::optional<char> ButtonShortcut(std::string_view caption);

struct RFormRect {
    int32_t left = 0, top = 0, width = 0, height = 0;
    bool Contains(int32_t x, int32_t y) const { return x >= left && y >= top && x < left + width && y < top + height; }
    bool operator==(const RFormRect&) const = default;
};

// One showing of the message box: its layout, keys and mouse, and its picture.
class TMessageForm {
public:
    // `input`: the input field is shown, holding `initial` (selected).
    TMessageForm(std::string_view text, const std::array<std::string, 3>& captions, bool input,
                 std::string_view initial, int32_t screenWidth, int32_t screenHeight);
    ~TMessageForm();

    int32_t ClientWidth() const { return width_; }
    int32_t ClientHeight() const { return height_; }
    int32_t Left() const { return left_; }
    int32_t Top() const { return top_; }
    const RFormRect& TextRect() const { return text_; }
    const RFormRect& ButtonRect(int i) const { return buttons_[size_t(i)]; }
    bool ButtonVisible(int i) const { return !captions_[size_t(i)].empty(); }
    const RFormRect& InputRect() const { return input_rect_; }

    // False once the box has closed.
    bool Handle(const platform::InputEvent& event);
    int32_t Answer() const { return answer_; }
    const std::string& InputText() const { return input_text_; }
    TBitmap32 Draw() const;
    platform::FormSpec Spec() const;

private:
    void Choose(int button);
    int FirstVisible() const;
    int ButtonAt(int32_t x, int32_t y) const;

    struct Fonts;
    std::unique_ptr<Fonts> fonts_;
    RMessageSettings settings_;
    std::array<std::string, 3> captions_;
    std::vector<std::string> lines_;
    bool input_ = false, selected_ = false, open_ = true;
    std::string input_text_;
    int32_t answer_ = 0;
    int32_t width_ = 0, height_ = 0, left_ = 0, top_ = 0;
    RFormRect text_, input_rect_;
    std::array<RFormRect, 3> buttons_;
    int hover_ = -1, pressed_ = -1;
};

// Shows a window and hands its events to `handle` until it says the window closed,
// drawing it again after each batch of events. False, with nothing done, when no window
// could be shown.
bool ShowModalForm(const platform::FormSpec& spec, const std::function<TBitmap32()>& draw,
                   const std::function<bool(const platform::InputEvent&)>& handle);

// Shows a form (a class with Spec, Draw and Handle) until it closes.
template <class Form>
bool ShowForm(Form& form) {
    return ShowModalForm(form.Spec(), [&] { return form.Draw(); },
                         [&](const platform::InputEvent& event) { return form.Handle(event); });
}

// The box with up to three buttons (an empty caption has none): the button chosen
// (1 ... 3) or 0 when the box was closed otherwise.
int32_t ShowMessageBox(std::string_view text, const std::array<std::string, 3>& captions);
// The box with the input field and one "OK" button: the field's text when it closes.
// None when nothing could be shown and no dialog answered (the caller's default).
std::optional<std::string> AskString(std::string_view text, std::string_view initial);

}  // namespace quillon
