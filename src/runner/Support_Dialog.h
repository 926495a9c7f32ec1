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

// A list of items at a place on the screen; the arrows and the mouse mark an item,
// Enter or a click chooses it, Escape closes without a choice.
class TMenuForm {
public:
    TMenuForm(const std::vector<std::string>& items, int32_t x, int32_t y);
    bool Handle(const platform::InputEvent& event);
    std::optional<int> Choice() const { return choice_; }
    int Marked() const { return marked_; }
    RFormRect ItemRect(int item) const;
    TBitmap32 Draw() const;
    platform::FormSpec Spec() const;

private:
    std::vector<std::string> items_;
    RCanvasFont font_;
    int32_t x_, y_, width_ = 0, row_ = 0;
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

platform::MessageBoxes::Reply<int> ShowMenuForm(const std::vector<std::string>& items, int32_t x, int32_t y);
platform::MessageBoxes::Reply<int64_t> ShowColourForm(int64_t initial);
// The message box with the input field holding `start` and the buttons "OK" and
// "Cancel": the typed name, none when cancelled.
platform::MessageBoxes::Reply<std::string> ShowFileNameForm(std::string_view title, std::string_view start);

}  // namespace quillon
