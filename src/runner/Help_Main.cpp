/*
 * Shows the game's information text in a scrollable panel, inside the game window or in a window
 * of its own. The two load functions fill one shared RGameInformation, whose text
 * ShowGameInformation parses before it opens the host and draws. After that Pump turns events into
 * scroll positions and redraws, driven by the loop in ShowGameInformation while the game pauses
 * and by UpdateGameInformation otherwise. DrawInformation has to run before any scrolling, since
 * it sets the extents that clamp the positions and tell PressOnBars and DragThumb where the bars
 * are.
 */
#include "runner/Help_Main.h"

#include <algorithm>
#include <memory>
#include <vector>

#include "graphics/Graphics_RichText.h"
#include "graphics/Graphics_Window.h"
#include "platform/Platform.h"
#include "runner/Runner_Splash.h"
#include "support/Support_Stream.h"

namespace quillon {

namespace {

constexpr int32_t kTextMargin = 4;
constexpr uint8_t kTrackShade = 240, kThumbShade = 168;
constexpr int32_t kThumbInset = 2;  // the thumb's gap to the track's long sides

// The document is parsed once per showing and kept for the redraws, so a text loaded meanwhile
// appears only at the next showing; the background colour is read afresh at each draw.
struct InformationWindow {
    TPanelHost host;
    bool showing = false;
    RRichDocument text;
    RInformationView view;
    RThumbDrag drag;
};

InformationWindow& Window() {
    static InformationWindow window;
    return window;
}

// Right and bottom are exclusive and the edges are cut to the panel, so an empty rectangle writes
// nothing. DrawInformation relies on this when a bar is absent and its strip has no width or
// height.
void FillRect(TBitmap32& panel, int32_t left, int32_t top, int32_t right, int32_t bottom, uint8_t shade) {
    left = std::max(left, 0), top = std::max(top, 0);
    right = std::min(right, panel.width), bottom = std::min(bottom, panel.height);
    for (int32_t y = top; y < bottom; ++y) {
        for (int32_t x = left; x < right; ++x) {
            uint8_t* pixel = &panel.pixels[(size_t(y) * size_t(panel.width) + size_t(x)) * 4];
            pixel[0] = pixel[1] = pixel[2] = shade;
            pixel[3] = 255;
        }
    }
}

void Draw() {
    InformationWindow& window = Window();
    TBitmap32 panel(window.host.Width(), window.host.Height());
    DrawInformation(window.text, GameInformation().background_colour, panel, window.view);
    window.host.Present(panel);
}

// The bar under a point of the panel, with the point's place along it.
RScrollBar BarAt(const RInformationView& view, int32_t x, int32_t y, int32_t& along) {
    // The text's width is this bar's left edge and the text's height its lower end, so the corner
    // where both bars meet belongs to neither. `along` is set only when a bar is hit.
    if (view.vertical.Needed() && x >= view.horizontal.view && y < view.vertical.view) {
        along = y;
        return RScrollBar::kVertical;
    }
    if (view.horizontal.Needed() && y >= view.vertical.view && x < view.horizontal.view) {
        along = x;
        return RScrollBar::kHorizontal;
    }
    return RScrollBar::kNone;
}

RScrollAxis& AxisOf(RInformationView& view, RScrollBar bar) {
    return bar == RScrollBar::kVertical ? view.vertical : view.horizontal;
}

// One look at the window's events: Escape (released, inside the game window) and the
// close request end it; keys, the wheel, clicks on the bars and a dragged thumb scroll
// it.
void Pump() {
    InformationWindow& window = Window();
    std::vector<platform::InputEvent> events;
    window.host.Poll(events);
    using Kind = platform::InputEvent::Kind;
    const Kind escape = window.host.InGameWindow() ? Kind::KeyUp : Kind::KeyDown;
    // Compared after the whole batch of events, so that one look draws at most once, and only when
    // a position moved.
    const RInformationView before = window.view;
    RScrollAxis& vertical = window.view.vertical;
    for (const platform::InputEvent& event : events) {
        if (event.kind == Kind::Close || (event.kind == escape && event.a == 27)) {
            CloseGameInformation();
            return;
        }
        if (event.kind == Kind::KeyDown) ScrollInformationByKey(window.view, event.a);
        if (event.kind == Kind::WheelUp) vertical.ScrollBy(-kWheelLines * kScrollLine);
        if (event.kind == Kind::WheelDown) vertical.ScrollBy(kWheelLines * kScrollLine);
        if (event.kind == Kind::ButtonDown && event.a == 1) window.drag = PressOnBars(window.view, event.b, event.c);
        if (event.kind == Kind::ButtonUp && event.a == 1) window.drag = RThumbDrag{};
    }
    // The drag uses the pointer's place after the batch, so a thumb pressed and released within
    // one batch does not move.
    if (window.drag.bar != RScrollBar::kNone) {
        int32_t x = 0, y = 0;
        window.host.Pointer(x, y);
        DragThumb(window.view, window.drag, x, y);
    }
    if (window.view.vertical.position != before.vertical.position ||
        window.view.horizontal.position != before.horizontal.position)
        Draw();
}

}  // namespace

std::pair<int32_t, int32_t> RScrollAxis::Thumb(int32_t track) const {
    if (!Needed() || track <= 0) return {0, std::max(track, 0)};
    // The thumb's share of the track is the view's share of the text, multiplied in 64 bits
    // against overflow and kept to kMinimumThumb unless the track is shorter. With track and view
    // 400 and content 1400 it is 114 long; at position 500 of 1000 it starts at 286 * 500 / 1000 =
    // 143.
    const int32_t length = std::clamp(int32_t(int64_t(track) * std::max(view, 0) / content), std::min(kMinimumThumb, track), track);
    const int32_t start = Limit() > 0 ? int32_t(int64_t(track - length) * position / Limit()) : 0;
    return {start, length};
}

void RScrollAxis::PlaceThumb(int32_t track, int32_t start) {
    const int32_t range = track - Thumb(track).second;
    if (!Needed() || range <= 0) return;
    const int64_t at = std::clamp<int64_t>(start, 0, range);
    // With at least a position per pixel of the thumb's range, the first position whose
    // thumb starts there; with fewer, the nearest.
    const int64_t limit = Limit();
    // Rounding up answers the rounding down in Thumb. With a range of 286 and a limit of 1000,
    // start 1 gives (1000 + 285) / 286 = 4; position 3 would still put the thumb at 0.
    ScrollTo(limit >= range ? (at * limit + range - 1) / range : (at * limit + range / 2) / range);
}

RThumbDrag PressOnBars(RInformationView& view, int32_t x, int32_t y) {
    int32_t along = 0;
    const RScrollBar bar = BarAt(view, x, y, along);
    if (bar == RScrollBar::kNone) return {};
    RScrollAxis& axis = AxisOf(view, bar);
    const auto [start, length] = axis.Thumb(axis.view);
    if (along < start) {
        axis.ScrollBy(-axis.Page());
    } else if (along >= start + length) {
        axis.ScrollBy(axis.Page());
    } else {
        return {bar, along - start};
    }
    return {};
}

void DragThumb(RInformationView& view, const RThumbDrag& drag, int32_t x, int32_t y) {
    if (drag.bar == RScrollBar::kNone) return;
    RScrollAxis& axis = AxisOf(view, drag.bar);
    // Taking off the grip turns the pointer's place into the thumb's first pixel: a thumb taken 10
    // pixels along with the pointer at 153 asks for start 143.
    axis.PlaceThumb(axis.view, (drag.bar == RScrollBar::kVertical ? y : x) - drag.grip);
}

void DrawInformation(const RRichDocument& text, int64_t background, TBitmap32& panel, RInformationView& view) {
    // A vertical bar narrows the space, which can make the text taller or a word too
    // wide; a horizontal bar shortens the view. Bars are only ever added, so this ends.
    bool vertical = false, horizontal = false;
    int32_t textWidth = panel.width, textHeight = panel.height;
    RRichExtent extent;
    for (;;) {
        textWidth = std::max(panel.width - (vertical ? kScrollBarSize : 0), 0);
        textHeight = std::max(panel.height - (horizontal ? kScrollBarSize : 0), 0);
        // A bitmap without rows is enough, as only the extent at this width is wanted.
        TBitmap32 measure(textWidth, 0);
        extent = DrawRichText(text, measure, background, kTextMargin);
        const bool needVertical = vertical || extent.height > textHeight;
        const bool needHorizontal = horizontal || extent.width > textWidth;
        // Each pass that goes on has added a bar, so there are at most three, and the last one
        // measured with the final width.
        if (needVertical == vertical && needHorizontal == horizontal) break;
        vertical = needVertical;
        horizontal = needHorizontal;
    }
    view.vertical.content = extent.height;
    view.vertical.view = textHeight;
    // Moving by nothing clamps the old position to the new limit: with content 1000 and view 400,
    // position 700 becomes 600.
    view.vertical.ScrollBy(0);
    view.horizontal.content = extent.width;
    view.horizontal.view = textWidth;
    view.horizontal.ScrollBy(0);

    TBitmap32 area(textWidth, textHeight);
    DrawRichText(text, area, background, kTextMargin, view.horizontal.position, view.vertical.position);
    for (int32_t y = 0; y < textHeight; ++y) {
        std::copy_n(&area.pixels[size_t(y) * size_t(textWidth) * 4], size_t(textWidth) * 4,
                    &panel.pixels[size_t(y) * size_t(panel.width) * 4]);
    }
    FillRect(panel, textWidth, 0, panel.width, panel.height, kTrackShade);
    FillRect(panel, 0, textHeight, panel.width, panel.height, kTrackShade);
    if (vertical) {
        const auto [start, length] = view.vertical.Thumb(textHeight);
        FillRect(panel, textWidth + kThumbInset, start, panel.width - kThumbInset, start + length, kThumbShade);
    }
    if (horizontal) {
        const auto [start, length] = view.horizontal.Thumb(textWidth);
        FillRect(panel, start, textHeight + kThumbInset, start + length, panel.height - kThumbInset, kThumbShade);
    }
}

// A key for an axis whose text fits changes nothing, since the limit there is 0 and each step is
// clamped. Home and End act on the vertical axis only.
void ScrollInformationByKey(RInformationView& view, int32_t key) {
    RScrollAxis& v = view.vertical;
    RScrollAxis& h = view.horizontal;
    switch (key) {
        case 38: v.ScrollBy(-kScrollLine); break;  // Up
        case 40: v.ScrollBy(kScrollLine); break;   // Down
        case 33: v.ScrollBy(-v.Page()); break;     // Page Up
        case 34: v.ScrollBy(v.Page()); break;      // Page Down
        case 36: v.ScrollTo(0); break;             // Home
        case 35: v.ScrollTo(v.Limit()); break;     // End
        case 37: h.ScrollBy(-kScrollLine); break;  // Left
        case 39: h.ScrollBy(kScrollLine); break;   // Right
        default: break;
    }
}

RGameInformation& GameInformation() {
    static RGameInformation information;
    return information;
}

bool LoadGameInformation(CStream& stream) {
    RGameInformation& info = GameInformation();
    // Cleared before the version check, so a refused section leaves no earlier text behind; the
    // other settings keep their values then.
    info.text.clear();
    if (stream.ReadInteger() != kGameInformationVersion) return false;
    std::unique_ptr<CStream> block = stream.ReadCompressed();
    info.background_colour = block->ReadInteger();
    info.show_in_game_window = block->ReadBoolean();
    info.caption = block->ReadString();
    info.left = block->ReadInteger();
    info.top = block->ReadInteger();
    info.width = block->ReadInteger();
    info.height = block->ReadInteger();
    info.show_border = block->ReadBoolean();
    info.sizeable = block->ReadBoolean();
    info.stay_on_top = block->ReadBoolean();
    info.pause_game = block->ReadBoolean();
    std::unique_ptr<CStream> text = block->ReadBlock();
    info.text.assign(text->Bytes().begin(), text->Bytes().end());
    return true;
}

bool LoadGameInformationFile(const std::string& file) {
    std::string text;
    if (!ReadTextFile(file, text)) return false;
    GameInformation().text = std::move(text);
    return true;
}

platform::WindowRect GameInformationRect(const RGameInformation& info, int32_t screenWidth, int32_t screenHeight) {
    platform::WindowRect rect;
    // The inner max keeps the clamp's bounds in order for a screen size of 0. On a 1920 by 1080
    // screen, a 600 by 400 window with left and top -1 goes to (660, 340); a left or top of 0 or
    // more is used as it is.
    rect.width = std::clamp(info.width, 1, std::max(screenWidth, 1));
    rect.height = std::clamp(info.height, 1, std::max(screenHeight, 1));
    rect.x = info.left < 0 ? (screenWidth - rect.width) / 2 : info.left;
    rect.y = info.top < 0 ? (screenHeight - rect.height) / 2 : info.top;
    return rect;
}

void ShowGameInformation() {
    const RGameInformation& info = GameInformation();
    InformationWindow& window = Window();
    // Ends an earlier showing first, which also leaves `showing` false for the early return when
    // OpenWindow fails.
    CloseGameInformation();
    const bool seen = platform::ActiveBackend().splash->CanShow("Game information: " + info.caption);
    if (info.show_in_game_window) {
        window.host.OpenInGameWindow(info.background_colour, true);
    } else if (seen) {
        platform::SplashWindowStyle style;
        style.caption = info.caption;
        style.client = GameInformationRect(info, ScreenWidth(), ScreenHeight());
        style.border = info.show_border;
        style.sizeable = info.sizeable;
        style.stay_on_top = info.stay_on_top;
        if (!window.host.OpenWindow(style)) return;
    }
    window.showing = window.host.IsOpen();
    window.text = ReadRichText(info.text);
    // A fresh view starts at the text's top left but has no extents yet; the Draw below supplies
    // them before Pump can scroll.
    window.view = RInformationView{};
    window.drag = RThumbDrag{};
    if (window.showing) Draw();
    // Inside the game window the text has been drawn once by now, but where it cannot be shown the
    // call must not go on to wait for a key.
    if (!seen) {
        CloseGameInformation();
        return;
    }
    if (!window.host.InGameWindow() && !info.pause_game) return;
    // Inside the game window only Escape or the close request ends it; where no input
    // can arrive, nothing could.
    if (window.host.InGameWindow() && !platform::ActiveBackend().input->HasDevices()) {
        CloseGameInformation();
        return;
    }
    // Pump ends this loop through CloseGameInformation, which clears `showing`.
    while (window.showing) {
        RestBetweenLooks();
        Pump();
    }
}

bool IsShowingInGameWindow() { return Window().showing && Window().host.InGameWindow(); }

void UpdateGameInformation() {
    if (Window().showing) Pump();
}

void CloseGameInformation() {
    InformationWindow& window = Window();
    window.host.Close();
    window.showing = false;
}

}  // namespace quillon
