/*
 * Shows the runner's message box and input prompt and waits for the answer. The constructor copies
 * the current settings and fixes the layout from them; after that, events change what is hovered,
 * pressed, typed and answered, and Draw paints the box anew from this state. ShowModalForm is the
 * loop: it draws once before opening the window, then polls, hands events on and repaints until
 * the form closes or a stop is requested. ShowMessageBox and AskString run a form through it and
 * turn to the platform's dialogs when it returns false.
 */
#include "runner/Support_Message.h"

#include <algorithm>
#include <cctype>
#include <cmath>

#include "graphics/Graphics_Canvas.h"
#include "platform/Message_Box.h"
#include "platform/Platform.h"
#include "platform/Signals.h"

namespace quillon {

namespace {

using Kind = platform::InputEvent::Kind;

constexpr int32_t kEscape = 27, kEnter = 13, kSpace = 32, kBackspace = 8;
constexpr int32_t kMargin = 24, kGap = 16;
constexpr int32_t kLargestSide = 4096;

// The runner's own pictures: a dark blue panel with a lighter rim, and buttons in three
// shades (normal, under the mouse, pressed).
TBitmap32 Panel(int32_t width, int32_t height, int32_t top, int32_t bottom, int32_t rim) {
    TBitmap32 picture(width, height);
    for (int32_t y = 0; y < height; ++y) {
        for (int32_t x = 0; x < width; ++x) {
            const bool edge = x == 0 || y == 0 || x == width - 1 || y == height - 1;
            // Runs from top in the first row to bottom in the last; max keeps a picture one row
            // high from dividing by 0. In the default background (70 to 30, 160 high) row 79 gets
            // 70 - 40 * 79 / 159 = 51, stored as blue 91, green 51, red 38.
            const int32_t shade = edge ? rim : top + (bottom - top) * y / std::max(height - 1, 1);
            uint8_t* p = &picture.pixels[(size_t(y) * size_t(width) + size_t(x)) * 4];
            p[0] = uint8_t(std::min(shade + 40, 255));  // blue
            p[1] = uint8_t(shade);
            p[2] = uint8_t(shade * 3 / 4);
            p[3] = 255;
        }
    }
    return picture;
}

const TBitmap32& DefaultBackground() {
    static const TBitmap32 picture = Panel(400, 160, 70, 30, 120);
    return picture;
}

const std::array<TBitmap32, 3>& DefaultButtons() {
    // Draw indexes these by the button's state, so their order matters. The pressed one runs from
    // dark to light, the reverse of the other two.
    static const std::array<TBitmap32, 3> pictures = {Panel(88, 26, 100, 60, 170), Panel(88, 26, 130, 80, 210),
                                                      Panel(88, 26, 50, 90, 210)};
    return pictures;
}

RCanvasFont FontOf(const RMessageFont& font) { return MakeCanvasFont(font.name, font.size, font.style, font.colour); }

}  // namespace

RMessageSettings& MessageSettings() {
    // The one shared instance. A form copies it when built, so a later change reaches the next
    // box, not the one on screen.
    static RMessageSettings settings;
    return settings;
}

int32_t MessageAlpha(double alpha) {
    // NaN would pass through clamp, and converting it to an integer is undefined. Values are
    // clamped before the conversion too: 0.5 gives 128, 1.5 is cut to 255.
    if (std::isnan(alpha)) return 0;
    return int32_t(std::clamp(std::nearbyint(alpha * 255.0), 0.0, 255.0));
}

std::optional<char> ButtonShortcut(std::string_view caption) {
    // "Save &as" gives 'a'; in "Yes&" no letter follows the mark, so there is none.
    const size_t at = caption.rfind('&');
    if (at == std::string_view::npos || at + 1 >= caption.size()) return std::nullopt;
    return caption[at + 1];
}

struct TMessageForm::Fonts {
    RCanvasFont text, button, input;
};

TMessageForm::TMessageForm(std::string_view text, const std::array<std::string, 3>& captions, bool input,
                           std::string_view initial, int32_t screenWidth, int32_t screenHeight)
    : fonts_(std::make_unique<Fonts>()), settings_(MessageSettings()), captions_(captions), input_(input),
      selected_(input && !initial.empty()), input_text_(initial) {
    fonts_->text = FontOf(settings_.text_font);
    fonts_->button = FontOf(settings_.button_font);
    fonts_->input = FontOf(settings_.input_font);
    const TBitmap32& background = settings_.background ? *settings_.background : DefaultBackground();
    const TBitmap32& button = (settings_.buttons ? *settings_.buttons : DefaultButtons())[0];

    // A picture without pixels gives the runner's own width; a box larger than any
    // screen is cut to a size a window can have.
    width_ = settings_.width >= 1    ? settings_.width
             : background.width >= 1 ? background.width
                                     : DefaultBackground().width;
    width_ = std::min(width_, kLargestSide);
    // The label's text ends with a space, as the box shows it.
    lines_ = CanvasLines(fonts_->text, std::string(text) + " ", width_ - 2 * kMargin);
    const int32_t textHeight = int32_t(lines_.size()) * fonts_->text.LineHeight();
    const int32_t inputHeight = fonts_->input.LineHeight() + 8;
    if (settings_.height >= 1) {
        height_ = settings_.height;
    } else {
        // 48 is three gaps of 16: above the text, between text and buttons, and below the buttons.
        // Two lines of 16 with buttons 26 high make 32 + 26 + 48 = 106; an input field 24 high
        // adds 40.
        height_ = textHeight + button.height + 48 + (input_ ? inputHeight + kGap : 0);
    }
    height_ = std::min(height_, kLargestSide);
    text_ = {kMargin, kGap, width_ - 2 * kMargin, textHeight};
    // Buttons and input field are placed up from the bottom edge, the text down from the top, so a
    // set height changes only the space between them.
    const int32_t buttonTop = height_ - kGap - button.height;
    // Each button keeps its place at the left, middle or right even when others are hidden, and
    // has the normal picture's size. With the default pictures, 400 and 88 wide, they start at 24,
    // 156 and 288.
    buttons_[0] = {kMargin, buttonTop, button.width, button.height};
    buttons_[1] = {(width_ - button.width) / 2, buttonTop, button.width, button.height};
    buttons_[2] = {width_ - kMargin - button.width, buttonTop, button.width, button.height};
    input_rect_ = {kMargin, buttonTop - kGap - inputHeight, width_ - 2 * kMargin, inputHeight};
    left_ = settings_.x >= 0 ? settings_.x : (screenWidth - width_) / 2;
    top_ = settings_.y >= 0 ? settings_.y : (screenHeight - height_) / 2;
}

// Defined here, where Fonts is complete, because unique_ptr needs the full type to delete it.
TMessageForm::~TMessageForm() = default;

int TMessageForm::FirstVisible() const {
    for (int i = 0; i < 3; ++i) {
        if (ButtonVisible(i)) return i;
    }
    return -1;
}

int TMessageForm::ButtonAt(int32_t x, int32_t y) const {
    for (int i = 0; i < 3; ++i) {
        // Hidden buttons have rectangles too, so the caption has to be checked as well.
        if (ButtonVisible(i) && buttons_[size_t(i)].Contains(x, y)) return i;
    }
    return -1;
}

void TMessageForm::Choose(int button) {
    // FirstVisible and ButtonAt give -1 for no button, which leaves the box open. Answers count
    // from 1, so 0 remains for a box closed without a button.
    if (button < 0) return;
    answer_ = button + 1;
    open_ = false;
}

bool TMessageForm::Handle(const platform::InputEvent& event) {
    if (!open_) return false;
    switch (event.kind) {
        case Kind::Close: open_ = false; break;
        case Kind::KeyDown:
            if (event.a == kEscape) {
                open_ = false;
            } else if (event.a == kEnter || (event.a == kSpace && !input_)) {
                // With an input field, Space does not come here; its Char event types it instead.
                Choose(FirstVisible());
            } else if (event.a == kBackspace && input_) {
                if (selected_) input_text_.clear();
                else if (!input_text_.empty()) input_text_.pop_back();
                selected_ = false;
            } else if (event.b != 0) {
                // Alt with a button's letter.
                for (int i = 0; i < 3 && open_; ++i) {
                    // The marked letter is raised to a capital to match the key code: "&Yes"
                    // answers Alt with key 89. Testing open_ ends the loop at the first match, so
                    // the earlier button wins when two share a letter.
                    const std::optional<char> key = ButtonShortcut(captions_[size_t(i)]);
                    if (ButtonVisible(i) && key && std::toupper(uint8_t(*key)) == event.a) Choose(i);
                }
            } else if (event.a >= 35 && event.a <= 40) {
                selected_ = false;  // the arrows, Home and End leave the caret at the end
            }
            break;
        case Kind::Char: {
            // Enter, Escape and Backspace are handled as KeyDown; let through here, control
            // characters would end up in the typed text.
            if (event.a < 32) break;
            if (input_) {
                if (selected_) input_text_.clear();
                selected_ = false;
                input_text_ += char(event.a);
                break;
            }
            for (int i = 0; i < 3 && open_; ++i) {
                const std::optional<char> key = ButtonShortcut(captions_[size_t(i)]);
                if (ButtonVisible(i) && key && std::tolower(uint8_t(*key)) == std::tolower(event.a)) Choose(i);
            }
            break;
        }
        case Kind::MouseMove: hover_ = ButtonAt(event.a, event.b); break;
        case Kind::ButtonDown:
            if (event.a == 1) pressed_ = hover_;
            break;
        case Kind::ButtonUp:
            // Press and release must fall on the same button, so moving off before letting go
            // takes the click back.
            if (event.a == 1 && pressed_ >= 0 && pressed_ == hover_) Choose(pressed_);
            pressed_ = -1;
            break;
        default: break;
    }
    return open_;
}

TBitmap32 TMessageForm::Draw() const {
    TBitmap32 canvas(width_, height_);
    DrawPictureStretched(canvas, settings_.background ? *settings_.background : DefaultBackground(), 0, 0, width_,
                         height_);
    const int32_t lineHeight = fonts_->text.LineHeight();
    for (size_t i = 0; i < lines_.size(); ++i) {
        DrawCanvasLine(canvas, fonts_->text, text_.left, text_.top + int32_t(i) * lineHeight, lines_[i]);
    }
    if (input_) {
        const RFormRect& r = input_rect_;
        FillRectangle(canvas, r.left, r.top, r.width, r.height, settings_.input_colour);
        const int32_t textTop = r.top + (r.height - fonts_->input.LineHeight()) / 2;
        // Serves both the selection and the caret, which stands one pixel clear of the text: with
        // the field at 24 and text 50 wide, the selection covers 28 to 77 and the caret is at 79.
        const int32_t textWidth = LineWidth(fonts_->input.Text(), input_text_);
        if (selected_) FillRectangle(canvas, r.left + 4, textTop, textWidth, fonts_->input.LineHeight(), 0xD77800);
        DrawCanvasLine(canvas, fonts_->input, r.left + 4, textTop, input_text_);
        FillRectangle(canvas, r.left + 4 + textWidth + 1, textTop, 1, fonts_->input.LineHeight(),
                      settings_.input_font.colour);
    }
    const std::array<TBitmap32, 3>& pictures = settings_.buttons ? *settings_.buttons : DefaultButtons();
    bool masked = false;
    // The normal picture decides for all three whether a colour is left out; which colour that is
    // comes from the picture being drawn.
    BottomLeftColour(pictures[0], &masked);
    for (int i = 0; i < 3; ++i) {
        if (!ButtonVisible(i)) continue;
        const RFormRect& r = buttons_[size_t(i)];
        const int state = hover_ == i ? (pressed_ == i ? 2 : 1) : 0;
        const TBitmap32& picture = pictures[size_t(state)];
        DrawPictureStretched(canvas, picture, r.left, r.top, r.width, r.height,
                             masked ? BottomLeftColour(picture) : std::nullopt);
        const std::string caption = platform::WithoutShortcut(captions_[size_t(i)]);
        const int32_t w = LineWidth(fonts_->button.Text(), caption);
        DrawCanvasLine(canvas, fonts_->button, r.left + (r.width - w) / 2,
                       r.top + (r.height - fonts_->button.LineHeight()) / 2, caption,
                       hover_ == i ? std::optional<int64_t>(settings_.mouse_colour) : std::nullopt);
    }
    return canvas;
}

platform::FormSpec TMessageForm::Spec() const {
    platform::FormSpec spec{.caption = settings_.caption, .border = settings_.show_caption, .stay_on_top = true,
                            .x = left_, .y = top_, .width = width_, .height = height_, .opacity = settings_.alpha,
                            .transparent_colour = std::nullopt};
    bool see_through = false;
    if (settings_.background) {
        const std::optional<int64_t> colour = BottomLeftColour(*settings_.background, &see_through);
        if (colour && see_through) {
            const int64_t c = *colour;
            // Swaps the outer colour bytes, from 0x00BBGGRR to 0x00RRGGBB: 0x123456 becomes
            // 0x563412.
            spec.transparent_colour = uint32_t((c & 255) << 16 | (c & 0xFF00) | ((c >> 16) & 255));
        }
    }
    return spec;
}

bool ShowModalForm(const platform::FormSpec& spec, const std::function<TBitmap32()>& draw,
                   const std::function<bool(const platform::InputEvent&)>& handle) {
    // A window without pixels could never be seen or answered.
    const TBitmap32 first = draw();
    if (first.width < 1 || first.height < 1) return false;
    std::unique_ptr<platform::FormWindow> window = platform::ActiveBackend().forms->Open(spec);
    if (!window) return false;
    // Needed before the loop, which repaints only after events.
    window->Show(first.pixels);
    std::vector<platform::InputEvent> events;
    bool open = true;
    // A requested stop also returns true, since the form was shown; an answer not yet given keeps
    // its starting value.
    while (open && !platform::StopRequested()) {
        events.clear();
        window->Poll(events);
        for (const platform::InputEvent& event : events) {
            open = handle(event);
            // The rest of the batch is dropped once the form has closed.
            if (!open) break;
        }
        if (!open) break;
        if (!events.empty()) window->Show(draw().pixels);
        window->Wait(50);
    }
    return true;
}

namespace {

void ScreenSize(int32_t& width, int32_t& height) { platform::ActiveBackend().forms->ScreenSize(width, height); }

}  // namespace

int32_t ShowMessageBox(std::string_view text, const std::array<std::string, 3>& captions) {
    int32_t w = 0, h = 0;
    ScreenSize(w, h);
    TMessageForm form(text, captions, false, "", w, h);
    if (ShowForm(form)) return form.Answer();
    // Reached only when no window came up, so the user is not asked twice.
    return platform::ChooseButton(text, captions);
}

std::optional<std::string> AskString(std::string_view text, std::string_view initial) {
    int32_t w = 0, h = 0;
    ScreenSize(w, h);
    TMessageForm form(text, {"OK", "", ""}, true, initial, w, h);
    // The answer is not looked at: Escape and the close button return the text as it stands, just
    // as OK does.
    if (ShowForm(form)) return form.InputText();
    return platform::AskString(text, initial);
}

}  // namespace quillon
