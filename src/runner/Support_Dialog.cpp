/*
 * Puts a pop-up menu, a grid of colour swatches and a file-name prompt on the screen and turns
 * what the user did into a reply. The menu and the grid keep one marked entry and store a choice
 * only when Enter or a click confirms it. ShowForm drives each form: Spec gives the window, Draw
 * its picture, and Handle takes the events until it returns false. The prompt is a TMessageForm
 * run in the same way. Choices are read after that loop, while the form still exists.
 */
#include "runner/Support_Dialog.h"

#include <algorithm>

#include "platform/Platform.h"

namespace quillon {

namespace {

using Kind = platform::InputEvent::Kind;
constexpr int32_t kEscape = 27, kEnter = 13, kUp = 38, kDown = 40, kLeft = 37, kRight = 39;
constexpr int64_t kFace = 0xF0F0F0, kMark = 0xD77800, kInk = 0, kWhite = 0xFFFFFF;
constexpr int64_t kSeparatorShadow = 0xA0A0A0;
constexpr int32_t kSeparatorRow = 8;
constexpr int32_t kSwatchWidth = 24, kSwatchHeight = 20, kSwatchGap = 6, kMargin = 12;

// Keeps a form that could not be shown apart from one that was closed without a choice: the first
// drops any answer and gives false, the second gives true with none.
template <class T>
platform::MessageBoxes::Reply<T> Shown(bool shown, std::optional<T> answer) {
    return {shown, shown ? std::move(answer) : std::nullopt};
}

}  // namespace

TMenuForm::TMenuForm(const std::vector<std::string>& items, int32_t x, int32_t y)
    : items_(items), font_(MakeCanvasFont("Arial", 10, 0, kInk)), x_(x), y_(y) {
    row_ = font_.LineHeight() + 6;
    width_ = 80;
    // One entry more than there are items, so a row's height is the difference of two neighbours.
    // With rows of 22, the items Open, -, Quit give 2, 24, 32, 54.
    tops_.push_back(2);
    for (int i = 0; i < int(items_.size()); ++i) {
        if (!IsSeparator(i)) width_ = std::max(width_, LineWidth(font_.Text(), items_[size_t(i)]) + 24);
        tops_.push_back(tops_.back() + (IsSeparator(i) ? kSeparatorRow : row_));
    }
}

RFormRect TMenuForm::ItemRect(int item) const {
    return {2, tops_[size_t(item)], width_ - 4, tops_[size_t(item) + 1] - tops_[size_t(item)]};
}

int TMenuForm::Step(int from, int step) const {
    const int count = int(items_.size());
    int item = from;
    for (int tried = 0; tried < count; ++tried) {
        // With nothing marked, a step down starts at the first item and a step up at the last.
        // Adding count keeps the remainder from going negative: from item 0 of 3, a step of -1
        // gives (0 - 1 + 3) % 3 = 2. The loop's limit ends the search in a list of separators, and
        // an empty list never gets to the division.
        item = item < 0 ? (step > 0 ? 0 : count - 1) : (item + step + count) % count;
        if (!IsSeparator(item)) return item;
    }
    return -1;
}

bool TMenuForm::Handle(const platform::InputEvent& event) {
    const int count = int(items_.size());
    switch (event.kind) {
        case Kind::Close: return false;
        case Kind::KeyDown:
            if (event.a == kEscape) return false;
            if (event.a == kEnter && marked_ >= 0) {
                choice_ = Number(marked_);
                return false;
            }
            if (event.a == kDown) marked_ = Step(marked_, 1);
            if (event.a == kUp) marked_ = Step(marked_, -1);
            return true;
        case Kind::MouseMove:
            // Found afresh on every move, so a pointer on a separator or outside the rows clears
            // the mark, and a click there chooses nothing.
            marked_ = -1;
            for (int i = 0; i < count; ++i) {
                if (!IsSeparator(i) && ItemRect(i).Contains(event.a, event.b)) marked_ = i;
            }
            return true;
        case Kind::ButtonUp:
            if (event.a != 1 || marked_ < 0) return true;
            choice_ = Number(marked_);
            return false;
        default: return true;
    }
}

int TMenuForm::Number(int item) const {
    // In Open, -, Quit the last item is row 2 but has number 1.
    return int(std::count_if(items_.begin(), items_.begin() + item,
                             [](const std::string& text) { return text != kMenuSeparator; }));
}

TBitmap32 TMenuForm::Draw() const {
    const platform::FormSpec spec = Spec();
    TBitmap32 canvas(spec.width, spec.height);
    FillRectangle(canvas, 0, 0, spec.width, spec.height, 0x808080);
    FillRectangle(canvas, 1, 1, spec.width - 2, spec.height - 2, kFace);
    for (int i = 0; i < int(items_.size()); ++i) {
        const RFormRect r = ItemRect(i);
        if (IsSeparator(i)) {
            // An etched line across the row: a shadow over a highlight.
            const int32_t y = r.top + r.height / 2 - 1;
            FillRectangle(canvas, r.left + 2, y, r.width - 4, 1, kSeparatorShadow);
            FillRectangle(canvas, r.left + 2, y + 1, r.width - 4, 1, kWhite);
            continue;
        }
        if (i == marked_) FillRectangle(canvas, r.left, r.top, r.width, r.height, kMark);
        DrawCanvasLine(canvas, font_, r.left + 10, r.top + 3, items_[size_t(i)], i == marked_ ? kWhite : kInk);
    }
    return canvas;
}

platform::FormSpec TMenuForm::Spec() const {
    platform::FormSpec spec;
    spec.stay_on_top = true;
    spec.x = std::max(x_, 0);
    spec.y = std::max(y_, 0);
    spec.width = width_;
    spec.height = tops_.back() + 2;
    return spec;
}

TColourForm::TColourForm(int64_t initial) : initial_(initial) {
    for (int i = 0; i < kColumns * kRows; ++i) {
        if (Swatch(i) == initial) marked_ = i;
    }
}

// Red and green in four steps each, blue in three.
int64_t TColourForm::Swatch(int index) {
    // The index must be 0 to 47, since index / 16 picks one of three blue steps. Index 27 gives
    // red step 3 (255), green step 6 % 4 = 2 (170) and blue step 1 (128): 0x80AAFF.
    constexpr int64_t kSteps4[] = {0, 85, 170, 255}, kSteps3[] = {0, 128, 255};
    const int64_t red = kSteps4[index % 4], green = kSteps4[(index / 4) % 4], blue = kSteps3[index / 16];
    return red | green << 8 | blue << 16;
}

RFormRect TColourForm::SwatchRect(int index) {
    return {kMargin + (index % kColumns) * (kSwatchWidth + kSwatchGap),
            kMargin + (index / kColumns) * (kSwatchHeight + kSwatchGap), kSwatchWidth, kSwatchHeight};
}

bool TColourForm::Handle(const platform::InputEvent& event) {
    const int count = kColumns * kRows;
    switch (event.kind) {
        case Kind::Close: return false;
        case Kind::KeyDown:
            if (event.a == kEscape) return false;
            if (event.a == kEnter) {
                choice_ = marked_ >= 0 ? Swatch(marked_) : initial_;
                return false;
            }
            if (event.a == kRight) marked_ = (marked_ + 1) % count;
            if (event.a == kLeft) marked_ = marked_ <= 0 ? count - 1 : marked_ - 1;
            // Up and Down stay in the column and take no mark as swatch 0: Up from 3 gives (3 + 48
            // - 8) % 48 = 43, Down from 43 gives 51 % 48 = 3.
            if (event.a == kDown) marked_ = (std::max(marked_, 0) + kColumns) % count;
            if (event.a == kUp) marked_ = (std::max(marked_, 0) + count - kColumns) % count;
            return true;
        case Kind::ButtonUp:
            if (event.a != 1) return true;
            // Tested with the pointer's place from the last move, which starts outside all
            // swatches; a click in a gap leaves the window open.
            for (int i = 0; i < count; ++i) {
                if (SwatchRect(i).Contains(hover_x_, hover_y_)) {
                    choice_ = Swatch(i);
                    return false;
                }
            }
            return true;
        case Kind::MouseMove:
            hover_x_ = event.a;
            hover_y_ = event.b;
            return true;
        default: return true;
    }
}

TBitmap32 TColourForm::Draw() const {
    const platform::FormSpec spec = Spec();
    TBitmap32 canvas(spec.width, spec.height);
    FillRectangle(canvas, 0, 0, spec.width, spec.height, kFace);
    for (int i = 0; i < kColumns * kRows; ++i) {
        const RFormRect r = SwatchRect(i);
        // Drawn before the swatch, which covers all but a rim of 3. That is half the gap, so no
        // neighbour is touched.
        if (i == marked_) FillRectangle(canvas, r.left - 3, r.top - 3, r.width + 6, r.height + 6, kInk);
        FillRectangle(canvas, r.left, r.top, r.width, r.height, Swatch(i));
    }
    return canvas;
}

platform::FormSpec TColourForm::Spec() const {
    platform::FormSpec spec;
    spec.caption = "Colour";
    spec.border = true;
    spec.stay_on_top = true;
    // Every column brings a gap, and the last one is taken off again: 24 + 8 * 30 - 6 = 258 wide,
    // likewise 24 + 6 * 26 - 6 = 174 high.
    spec.width = 2 * kMargin + kColumns * (kSwatchWidth + kSwatchGap) - kSwatchGap;
    spec.height = 2 * kMargin + kRows * (kSwatchHeight + kSwatchGap) - kSwatchGap;
    return spec;
}

platform::MessageBoxes::Reply<int> ShowMenuForm(const std::vector<std::string>& items, int32_t x, int32_t y) {
    TMenuForm form(items, x, y);
    const bool shown = ShowForm(form);
    return Shown(shown, form.Choice());
}

platform::MessageBoxes::Reply<int64_t> ShowColourForm(int64_t initial) {
    TColourForm form(initial);
    const bool shown = ShowForm(form);
    return Shown(shown, form.Choice());
}

platform::MessageBoxes::Reply<std::string> ShowFileNameForm(std::string_view title, std::string_view start) {
    int32_t w = 0, h = 0;
    platform::ActiveBackend().forms->ScreenSize(w, h);
    TMessageForm form(title, {"OK", "Cancel", ""}, true, start, w, h);
    const bool shown = ShowForm(form);
    // Only OK answers 1. Cancel answers 2, while Escape, closing the window or a requested stop
    // leave 0, and the typed text is then dropped.
    return Shown(shown, form.Answer() == 1 ? std::optional<std::string>(form.InputText()) : std::nullopt);
}

}  // namespace quillon
