// The game information the game file carries (the "help" section): the settings of its
// window and the rich text it shows, in a window of its own or inside the game window.
#pragma once

#include <algorithm>
#include <cstdint>
#include <string>
#include <utility>

#include "graphics/BM32_Bitmap.h"
#include "platform/Platform_Renderer.h"

namespace quillon {

class CStream;
struct RRichDocument;

inline constexpr int32_t kGameInformationVersion = 800;

struct RGameInformation {
    int32_t background_colour = 14811135;  // the info-tip colour until a game sets one
    bool show_in_game_window = false;
    std::string caption = "Game Information";
    int32_t left = -1, top = -1;  // negative: centred on the screen
    int32_t width = 600, height = 400;
    bool show_border = true;
    bool sizeable = true;
    bool stay_on_top = false;
    bool pause_game = true;
    std::string text;  // a rich-text document, or plain text
};

RGameInformation& GameInformation();

// Version 800, then one compressed block with the settings and the text. The text is
// cleared first; false for another version.
bool LoadGameInformation(CStream& stream);

// Replaces the text by the file's content (rich text or plain text); false, leaving the
// text as it was, when the file does not exist or cannot be read.
bool LoadGameInformationFile(const std::string& file);

// The window's client area on a screen of that size: width and height limited to the
// screen, a negative left or top replaced by the one that centres the window.
platform::WindowRect GameInformationRect(const RGameInformation& info, int32_t screenWidth, int32_t screenHeight);

inline constexpr int32_t kScrollBarSize = 16;
inline constexpr int32_t kScrollLine = 16;  // an arrow key's step: one line of the text
inline constexpr int32_t kWheelLines = 3;
inline constexpr int32_t kMinimumThumb = 8;

// One direction of the information text's scrolling, in pixels: how far the text
// reaches, how much of it is in view, and the first pixel in view.
struct RScrollAxis {
    int32_t content = 0, view = 0, position = 0;

    // A bar is shown only for a text that does not fit.
    bool Needed() const { return content > view; }
    // The last position: the text's end at the view's end.
    int32_t Limit() const { return std::max(0, content - std::max(view, 0)); }
    // A page keeps one line of the previous view in sight.
    int32_t Page() const { return std::max(kScrollLine, view - kScrollLine); }
    // Moves there, stopping at both ends.
    void ScrollTo(int64_t to) { position = int32_t(std::clamp<int64_t>(to, 0, Limit())); }
    void ScrollBy(int64_t delta) { ScrollTo(int64_t(position) + delta); }
    // The thumb on a track of that length, as its first pixel and its length: as long as
    // the view is of the text, placed as the position is in its range.
    std::pair<int32_t, int32_t> Thumb(int32_t track) const;
    // Scrolls so that the thumb starts at that pixel of the track, or as near to it as
    // the ends allow.
    void PlaceThumb(int32_t track, int32_t start);
};

struct RInformationView {
    RScrollAxis horizontal, vertical;
};

enum class RScrollBar { kNone, kVertical, kHorizontal };

// A thumb held by the pointer: its bar, and how far along the thumb it was taken.
struct RThumbDrag {
    RScrollBar bar = RScrollBar::kNone;
    int32_t grip = 0;
};

// A press of the left button at (x, y) in the panel: on a bar's track beside the thumb
// it pages towards the press; on the thumb it takes the thumb, which is returned.
RThumbDrag PressOnBars(RInformationView& view, int32_t x, int32_t y);

// The pointer at (x, y) while it holds a thumb: the thumb follows it along its bar,
// keeping the place where it was taken under the pointer, and the text scrolls with it.
void DragThumb(RInformationView& view, const RThumbDrag& drag, int32_t x, int32_t y);

// Draws the text into the panel as `view` says: the text wrapped to the space beside a
// vertical bar when it is taller than the panel, a horizontal bar at the bottom when a
// word is wider than the space; the view's extents are set and its positions clamped.
void DrawInformation(const RRichDocument& text, int64_t background, TBitmap32& panel, RInformationView& view);

// Scrolls the view for the key (Up, Down, Page Up, Page Down, Home, End, Left, Right);
// any other key leaves it.
void ScrollInformationByKey(RInformationView& view, int32_t key);

// Shows the information: inside the game window (until Escape or the window's close
// request), or in its own window, modal when the game pauses for it. Headless it prints
// one line to standard error and returns as if closed.
void ShowGameInformation();
bool IsShowingInGameWindow();
// Lets an information window shown without pausing the game run on. Called every step.
void UpdateGameInformation();
// Closes the window.
void CloseGameInformation();

}  // namespace quillon
