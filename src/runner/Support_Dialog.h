// The runner's own pop-up menu, colour chooser and file-name prompt, drawn like the
// message box, for desktops that offer none of their own. Each showing answers as the
// desktop's dialog would: whether it could be shown, and the choice (none: cancelled).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "graphics/BM32_Bitmap.h"
#include "graphics/Graphics_Canvas.h"
#include "platform/Message_Box.h"
#include "runner/Support_Message.h"

namespace quillon {

inline constexpr char kMenuSeparator[] = "-";

// A list of items at a place on the screen; an item that is exactly "-" is a separator
// line, which is never marked and has no number. The arrows and the mouse mark an item,
// Enter or a click chooses it, Escape closes without a choice.
class TMenuForm {
public:
    TMenuForm(const std::vector<std::string>& items, int32_t x, int32_t y);
    bool Handle(const platform::InputEvent& event);
    // The number of the item chosen, separators not counted.
    std::optional<int> Choice() const { return choice_; }
    // The marked row (separators counted), -1 for none.
    int Marked() const { return marked_; }
    RFormRect ItemRect(int item) const;
    TBitmap32 Draw() const;
    platform::FormSpec Spec() const;

private:
    bool IsSeparator(int item) const { return items_[size_t(item)] == kMenuSeparator; }
    // The next item that is no separator from `from`, a step of +1 or -1 at a time,
    // round the list; -1 when there is none.
    int Step(int from, int step) const;
    // The item's number: the items before it that are no separators.
    int Number(int item) const;

    std::vector<std::string> items_;
    RCanvasFont font_;
    int32_t x_, y_, width_ = 0, row_ = 0;
    std::vector<int32_t> tops_;  // each row's top, and the bottom of the last
    int marked_ = -1;
    std::optional<int> choice_;
};

// Swatches of 48 colours; a click or Enter on the marked one chooses it (Enter with none
// marked keeps the initial colour), Escape cancels. Colours are 0x00BBGGRR.
class TColourForm {
public:
    static constexpr int kColumns = 8, kRows = 6;
    explicit TColourForm(int64_t initial);
    bool Handle(const platform::InputEvent& event);
    std::optional<int64_t> Choice() const { return choice_; }
    static int64_t Swatch(int index);
    static RFormRect SwatchRect(int index);
    TBitmap32 Draw() const;
    platform::FormSpec Spec() const;

private:
    int64_t initial_;
    int marked_ = -1;
    int32_t hover_x_ = -1, hover_y_ = -1;
    std::optional<int64_t> choice_;
};

// The items as the menu form takes them, separators among them; the choice is a number.
platform::MessageBoxes::Reply<int> ShowMenuForm(const std::vector<std::string>& items, int32_t x, int32_t y);
platform::MessageBoxes::Reply<int64_t> ShowColourForm(int64_t initial);
// The message box with the input field holding `start` and the buttons "OK" and
// "Cancel": the typed name, none when cancelled.
platform::MessageBoxes::Reply<std::string> ShowFileNameForm(std::string_view title, std::string_view start);

}  // namespace quillon
