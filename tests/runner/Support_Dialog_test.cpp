// The runner's own pop-up menu and colour chooser, for desktops without dialogs of their
// own: keys and mouse, and what each answers.
#include <gtest/gtest.h>

#include <set>

#include "runner/Support_Dialog.h"

namespace quillon {
namespace {

using Kind = platform::InputEvent::Kind;
using Event = platform::InputEvent;

// What a menu of those items does with each list of events: still open or not, and the
// number chosen.
struct MenuCase {
    // Shown when a check fails, so that one case of a table can be told from the others.
    const char* what;
    std::vector<Event> events;
    // What the last event's Handle returned: true while the menu stays open.
    bool open;
    // Counts from 0 over the items that can be chosen, and is empty when the menu was left without
    // a choice.
    std::optional<int> choice;
};

// Each case gets a fresh form, so no mark or mouse position carries over from the case before it.
void ExpectMenuAnswers(const std::vector<std::string>& items, const std::vector<MenuCase>& cases) {
    for (const MenuCase& c : cases) {
        TMenuForm form(items, 0, 0);
        bool open = true;
        // Each event overwrites the result of the one before, so the event that is to close the
        // menu has to come last in its list.
        for (const Event& e : c.events) open = form.Handle(e);
        EXPECT_EQ(open, c.open) << c.what;
        EXPECT_EQ(form.Choice(), c.choice) << c.what;
    }
}

TEST(MenuForm, ArrowsMouseAndEnterChooseAnItem) {
    const std::vector<std::string> items = {"Open", "Save", "Quit"};
    // For a mouse move the two numbers are x and y; for a key the first is its code, and for a
    // button its number.
    const auto centre = [](const RFormRect& r) {
        return Event{Kind::MouseMove, r.left + r.width / 2, r.top + r.height / 2};
    };
    // Built from the same items as the tested forms, so its rectangles hold for them too.
    const TMenuForm probe(items, 0, 0);
    // Nothing is marked at first, so Down goes to item 0 and Up to the last one. Four Downs give
    // 0, 1, 2 and round to 0. Enter without a mark leaves the menu open instead of answering.
    ExpectMenuAnswers(items, {
        {"Escape", {{Kind::KeyDown, 27}}, false, std::nullopt},
        {"the close button", {{Kind::Close}}, false, std::nullopt},
        {"Enter with nothing marked", {{Kind::KeyDown, 13}}, true, std::nullopt},
        {"down twice", {{Kind::KeyDown, 40}, {Kind::KeyDown, 40}, {Kind::KeyDown, 13}}, false, 1},
        {"up from nothing marks the last", {{Kind::KeyDown, 38}, {Kind::KeyDown, 13}}, false, 2},
        {"down past the end wraps", {{Kind::KeyDown, 40}, {Kind::KeyDown, 40}, {Kind::KeyDown, 40}, {Kind::KeyDown, 40},
                                     {Kind::KeyDown, 13}}, false, 0},
        {"a click on an item", {centre(probe.ItemRect(2)), {Kind::ButtonDown, 1}, {Kind::ButtonUp, 1}}, false, 2},
        {"a click beside the items", {{Kind::MouseMove, 500, 500}, {Kind::ButtonUp, 1}}, true, std::nullopt},
    });
}

TEST(MenuForm, OpensAtItsPlaceAndMarksTheItemUnderTheMouse) {
    // One coordinate is inside the screen and one is off it: 300 is kept, while -20 becomes 0.
    TMenuForm form({"A", "Longer item"}, 300, -20);
    const platform::FormSpec spec = form.Spec();
    EXPECT_EQ(spec.x, 300);
    EXPECT_EQ(spec.y, 0) << "kept on the screen";
    // Both rows have the same height, and 4 pixels of the window belong to no row.
    EXPECT_EQ(spec.height, 2 * form.ItemRect(0).height + 4);
    const RFormRect second = form.ItemRect(1);
    // Moving the mouse is enough to mark an item; no button is pressed.
    form.Handle({Kind::MouseMove, second.left + 2, second.top + 2});
    EXPECT_EQ(form.Marked(), 1);
    const TBitmap32 picture = form.Draw();
    // Tests for the colour behind a marked item. The bytes lie in the order blue, green, red.
    const auto blue = [&](int32_t x, int32_t y) {
        const uint8_t* p = &picture.pixels[(size_t(y) * size_t(picture.width) + size_t(x)) * 4];
        return p[0] == 0xD7 && p[1] == 0x78 && p[2] == 0;
    };
    // Sampled one pixel inside the row's corner, where the caption does not cover the marking.
    EXPECT_TRUE(blue(second.left + 1, second.top + 1));
    EXPECT_FALSE(blue(form.ItemRect(0).left + 1, form.ItemRect(0).top + 1));
}

// Rows and numbers differ here: ItemRect counts rows with the lines among them, while the answer
// skips them. Open, Save and Quit are rows 0, 2 and 5 but answers 0, 1 and 2.
TEST(MenuForm, SeparatorsAreNeverMarkedAndHaveNoNumber) {
    const std::vector<std::string> items = {"Open", "-", "Save", "-", "-", "Quit"};
    const TMenuForm probe(items, 0, 0);
    const RFormRect line = probe.ItemRect(1);
    // Up from nothing marks row 5, and a second Up passes rows 4 and 3 to reach Save in row 2,
    // which answers 1. Down from row 5 wraps to row 0.
    ExpectMenuAnswers(items, {
        {"down twice skips the line", {{Kind::KeyDown, 40}, {Kind::KeyDown, 40}, {Kind::KeyDown, 13}}, false, 1},
        {"up from nothing", {{Kind::KeyDown, 38}, {Kind::KeyDown, 13}}, false, 2},
        {"up past two lines", {{Kind::KeyDown, 38}, {Kind::KeyDown, 38}, {Kind::KeyDown, 13}}, false, 1},
        {"down round the end", {{Kind::KeyDown, 38}, {Kind::KeyDown, 40}, {Kind::KeyDown, 13}}, false, 0},
        {"a click on a line", {{Kind::MouseMove, line.left + 5, line.top + line.height / 2}, {Kind::ButtonUp, 1}},
         true, std::nullopt},
        {"a click on the last item", {{Kind::MouseMove, 10, probe.ItemRect(5).top + 2}, {Kind::ButtonUp, 1}}, false, 2},
    });
    // With lines alone, the search for the next item has to end without finding one, and Enter
    // then has nothing to answer.
    TMenuForm lines({"-", "-"}, 0, 0);
    lines.Handle({Kind::KeyDown, 40});
    EXPECT_EQ(lines.Marked(), -1) << "nothing to mark";
    EXPECT_TRUE(lines.Handle({Kind::KeyDown, 13}));
}

TEST(MenuForm, ASeparatorIsAThinLineAcrossItsRow) {
    const TMenuForm form({"Open", "-", "Quit"}, 0, 0);
    const RFormRect item = form.ItemRect(0), line = form.ItemRect(1);
    EXPECT_LT(line.height, item.height);
    // Rows follow each other without a gap, whatever their heights.
    EXPECT_EQ(form.ItemRect(2).top, line.top + line.height);
    EXPECT_EQ(form.Spec().height, 2 * item.height + line.height + 4);
    const TBitmap32 picture = form.Draw();
    // Gives the shade of a pixel whose three channels agree, or -1 for a coloured one, so that a
    // coloured pixel cannot pass for a shade.
    const auto grey = [&](int32_t x, int32_t y) {
        const uint8_t* p = &picture.pixels[(size_t(y) * size_t(picture.width) + size_t(x)) * 4];
        return int(p[0] == p[1] && p[1] == p[2] ? p[0] : -1);
    };
    // Find the line's rows in the middle of the row: dark, then white, face above and below.
    const int32_t x = line.left + line.width / 2;
    // The first row darker than the 0xF0 face; -1 until one is found.
    int dark = -1;
    for (int32_t y = line.top; y < line.top + line.height; ++y) {
        if (grey(x, y) >= 0 && grey(x, y) < 0xF0) dark = dark < 0 ? y : dark;
    }
    ASSERT_GE(dark, 0) << "a line is drawn";
    EXPECT_EQ(grey(x, dark + 1), 0xFF);
    // The row's first and last pixels keep the face colour, so the drawn line does not touch its
    // neighbours.
    EXPECT_EQ(grey(x, line.top), 0xF0);
    EXPECT_EQ(grey(x, line.top + line.height - 1), 0xF0);
    // Both points lie three pixels in from their side: in a row 10 wide they would be at 3 and 6.
    EXPECT_EQ(grey(line.left + 3, dark), grey(line.left + line.width - 4, dark)) << "across the row";
    EXPECT_EQ(grey(line.left + 3, dark), 0xA0);
}

TEST(ColourForm, SwatchesKeysAndClicksGiveTheColour) {
    // A set drops duplicates, so a size of 48 shows both that the grid has 48 places and that no
    // colour appears twice.
    std::set<int64_t> colours;
    for (int i = 0; i < TColourForm::kColumns * TColourForm::kRows; ++i) colours.insert(TColourForm::Swatch(i));
    EXPECT_EQ(colours.size(), 48u);
    EXPECT_TRUE(colours.contains(0x000000) && colours.contains(0xFFFFFF) && colours.contains(0x0000FF));

    // Enter has to give this back unchanged, not a swatch near it.
    const int64_t odd = 0x123456;  // among no swatches
    // Right leads from 9 to 10 and Down from 9 to 17, so a row holds eight swatches.
    const int64_t listed = TColourForm::Swatch(9);
    const RFormRect fifth = TColourForm::SwatchRect(5);
    const struct {
        const char* what;
        int64_t initial;
        std::vector<Event> events;
        std::optional<int64_t> choice;
    } cases[] = {
        {"Escape cancels", odd, {{Kind::KeyDown, 27}}, std::nullopt},
        {"Enter keeps the initial colour", odd, {{Kind::KeyDown, 13}}, odd},
        {"the initial swatch is marked", listed, {{Kind::KeyDown, 39}, {Kind::KeyDown, 13}}, TColourForm::Swatch(10)},
        {"down a row", listed, {{Kind::KeyDown, 40}, {Kind::KeyDown, 13}}, TColourForm::Swatch(17)},
        {"a click on a swatch", odd, {{Kind::MouseMove, fifth.left + 1, fifth.top + 1}, {Kind::ButtonUp, 1}},
         TColourForm::Swatch(5)},
    };
    for (const auto& c : cases) {
        TColourForm form(c.initial);
        // What Handle returns is not looked at here; the case is judged by the choice left at the
        // end.
        for (const Event& e : c.events) form.Handle(e);
        EXPECT_EQ(form.Choice(), c.choice) << c.what;
    }
}

}  // namespace
}  // namespace quillon
