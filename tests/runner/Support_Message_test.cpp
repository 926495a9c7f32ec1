// The runner's own windows drawn in memory: the message box's layout, keys, mouse and
// picture; the high-score window's name entry and colours; the loading window's picture.
// No window opens here: these are the forms that a window shows.
#include <gtest/gtest.h>

#include <memory>

#include "graphics/BM32_Bitmap.h"
#include "runner/Option_Main.h"
#include "runner/Run_Score.h"
#include "runner/Runner_Load.h"
#include "runner/Support_Message.h"

namespace quillon {
namespace {

using Kind = platform::InputEvent::Kind;
using Event = platform::InputEvent;

// The channels are given in the order in which a pixel stores them: blue, green, red, then alpha.
TBitmap32 Solid(int32_t w, int32_t h, uint8_t b, uint8_t g, uint8_t r, uint8_t a = 255) {
    TBitmap32 image(w, h);
    // A pixel takes four bytes, so the index moves from one pixel's blue to the next one's.
    for (size_t i = 0; i < image.pixels.size(); i += 4) {
        image.pixels[i] = b;
        image.pixels[i + 1] = g;
        image.pixels[i + 2] = r;
        image.pixels[i + 3] = a;
    }
    return image;
}

// Blue, green, red of a pixel.
std::array<int, 3> At(const TBitmap32& image, int32_t x, int32_t y) {
    // Nothing checks the position: x and y must lie inside the image. The casts come before the
    // multiplication, so the offset is worked out in size_t.
    const uint8_t* p = &image.pixels[(size_t(y) * size_t(image.width) + size_t(x)) * 4];
    return {p[0], p[1], p[2]};
}

// How many pixels inside the rectangle have exactly this blue, green and red.
int CountColour(const TBitmap32& image, const RFormRect& r, std::array<int, 3> colour) {
    // The right and bottom edges are excluded, and the whole rectangle must lie inside the image.
    // Blended pixels at the edge of a letter do not match, so counts of text are compared with a
    // low limit and not with an exact number.
    int n = 0;
    for (int32_t y = r.top; y < r.top + r.height; ++y) {
        for (int32_t x = r.left; x < r.left + r.width; ++x) n += At(image, x, y) == colour;
    }
    return n;
}

// The message settings are shared by all forms, so they are put back to their defaults around each
// test; otherwise a picture or size set in one test would change the layout in the next.
class MessageFormTest : public ::testing::Test {
protected:
    void SetUp() override { MessageSettings() = RMessageSettings{}; }
    void TearDown() override { MessageSettings() = RMessageSettings{}; }
};

TEST(MessageSettingsValues, OpacityAndShortcutsFollowTheirRules) {
    // The value is multiplied by 255, rounded and limited to 0..255: 0.5 gives 127.5 and so 128,
    // while 1.7 and -0.3 stop at the ends.
    const std::pair<double, int32_t> alphas[] = {{0.5, 128}, {0.2, 51}, {1.7, 255}, {-0.3, 0}, {1.0, 255}};
    for (const auto& [alpha, expected] : alphas) EXPECT_EQ(MessageAlpha(alpha), expected) << alpha;
    // A doubled '&' stands for a plain one and is passed over, so the 'q' counts. The letter keeps
    // its case, and a '&' at the very end has no letter to name.
    const std::pair<const char*, std::optional<char>> shortcuts[] = {
        {"&Retry", 'R'}, {"Save && &quit", 'q'}, {"OK", std::nullopt}, {"End&", std::nullopt}, {"", std::nullopt}};
    for (const auto& [caption, expected] : shortcuts) EXPECT_EQ(ButtonShortcut(caption), expected) << caption;
}

TEST_F(MessageFormTest, LayoutFollowsTheBackgroundTheTextAndTheSetSize) {
    const TMessageForm one("Hello", {"OK", "", ""}, false, "", 1024, 768);
    const TMessageForm two("Hello\rWorld", {"OK", "", ""}, false, "", 1024, 768);
    // The height of a line depends on the font, so it is measured once and the other heights are
    // stated in terms of it.
    const int32_t line = one.TextRect().height;
    ASSERT_GT(line, 0);
    EXPECT_EQ(two.TextRect().height, 2 * line) << "a carriage return starts a second line";
    const TMessageForm hash("Hello#World", {"OK", "", ""}, false, "", 1024, 768);
    EXPECT_EQ(hash.TextRect().height, line) << "a '#' reaching the box is a plain character";

    // The runner's own background is 400 wide; buttons are 88 x 26.
    EXPECT_EQ(one.ClientWidth(), 400);
    // The margins are 24 at the sides and 16 above, which leaves 400 - 2 * 24 = 352 for the text.
    EXPECT_EQ(one.TextRect(), (RFormRect{24, 16, 352, line}));
    // The 48 are three gaps of 16: above the text, between text and buttons, and below the
    // buttons.
    EXPECT_EQ(one.ClientHeight(), line + 26 + 48);
    const int32_t buttonTop = one.ClientHeight() - 16 - 26;
    // The three places are fixed: at the left margin, centred at (400 - 88) / 2 = 156, and ending
    // at the right margin at 400 - 24 - 88 = 288. Buttons with empty captions keep their places.
    EXPECT_EQ(one.ButtonRect(0), (RFormRect{24, buttonTop, 88, 26}));
    EXPECT_EQ(one.ButtonRect(1), (RFormRect{156, buttonTop, 88, 26}));
    EXPECT_EQ(one.ButtonRect(2), (RFormRect{288, buttonTop, 88, 26}));
    EXPECT_EQ(one.Left(), (1024 - 400) / 2);
    EXPECT_EQ(one.Top(), (768 - one.ClientHeight()) / 2);

    const TMessageForm input("Name?", {"OK", "", ""}, true, "x", 1024, 768);
    const RFormRect field = input.InputRect();
    // The field adds its own height and one more gap of 16 between it and the text.
    EXPECT_EQ(input.ClientHeight(), line + 26 + 48 + field.height + 16);
    EXPECT_EQ(field.left, 24);
    EXPECT_EQ(field.width, 352);
    EXPECT_EQ(field.top + field.height, input.ButtonRect(0).top - 16);

    // A picture of the game's and a set size and position.
    MessageSettings().background = std::make_shared<TBitmap32>(Solid(500, 90, 0, 0, 0));
    // The size of these pictures replaces the 88 x 26 of the runner's own buttons.
    MessageSettings().buttons = std::make_shared<std::array<TBitmap32, 3>>(
        std::array<TBitmap32, 3>{Solid(60, 20, 0, 0, 0), Solid(60, 20, 0, 0, 0), Solid(60, 20, 0, 0, 0)});
    // The single caption is in the third place, so the button ends at the right margin of a window
    // as wide as the background. Its top is 16 + 20 = 36 above the bottom.
    const TMessageForm wide("Hi", {"", "", "Go"}, false, "", 1024, 768);
    EXPECT_EQ(wide.ClientWidth(), 500);
    EXPECT_EQ(wide.ButtonRect(2), (RFormRect{500 - 24 - 60, wide.ClientHeight() - 36, 60, 20}));
    // A set size wins over the size of the background, which is still 500 wide here.
    MessageSettings().width = 300;
    MessageSettings().height = 200;
    MessageSettings().x = 10;
    // 0 is a real position at the screen's edge and does not ask for centring.
    MessageSettings().y = 0;
    const TMessageForm sized("Hi", {"OK", "", ""}, false, "", 1024, 768);
    EXPECT_EQ(sized.ClientWidth(), 300);
    EXPECT_EQ(sized.ClientHeight(), 200);
    EXPECT_EQ(sized.Left(), 10);
    EXPECT_EQ(sized.Top(), 0);
    // The buttons hang from the bottom edge, so they follow the set height and not the text.
    EXPECT_EQ(sized.ButtonRect(0).top, 200 - 16 - 20);

    // Sizes no window can have are cut; a background without pixels leaves the runner's
    // own width.
    MessageSettings().width = 100000;
    // Both sides are limited to 4096, separately from the size of the screen.
    MessageSettings().height = 100000;
    const TMessageForm huge("Hi", {"OK", "", ""}, false, "", 1024, 768);
    EXPECT_EQ(huge.ClientWidth(), 4096);
    EXPECT_EQ(huge.ClientHeight(), 4096);
    // Takes the set size away again; otherwise it would decide the width, and the empty background
    // would not be tested.
    MessageSettings().width = MessageSettings().height = -1;
    MessageSettings().background = std::make_shared<TBitmap32>();
    EXPECT_EQ(TMessageForm("Hi", {"OK", "", ""}, false, "", 1024, 768).ClientWidth(), 400);
}

TEST_F(MessageFormTest, KeysAndClicksChooseTheButtons) {
    // An empty caption hides its button.
    const std::array<std::string, 3> yesNo = {"Yes", "No", ""};
    const std::array<std::string, 3> lettered = {"&Retry", "&Ignore", "&Cancel"};
    // The answer is the button's place counted from 1, not its rank among the visible ones, so
    // this one answers 3.
    const std::array<std::string, 3> third = {"", "", "Third"};
    const struct {
        const char* what;
        std::array<std::string, 3> captions;
        bool input;
        std::vector<Event> events;
        // Needed beside the answer, because 0 stands both for a box that is still open and for one
        // that was cancelled.
        bool open;
        int32_t answer;
    } cases[] = {
        {"Escape", yesNo, false, {{Kind::KeyDown, 27}}, false, 0},
        {"the close button", yesNo, false, {{Kind::Close}}, false, 0},
        {"Enter: the first button", yesNo, false, {{Kind::KeyDown, 13}}, false, 1},
        {"Space: the first button", yesNo, false, {{Kind::KeyDown, 32}}, false, 1},
        {"Enter with only the third", third, false, {{Kind::KeyDown, 13}}, false, 3},
        {"a letter without a shortcut", yesNo, false, {{Kind::Char, 'n'}}, true, 0},
        {"a shortcut typed in lower case", lettered, false, {{Kind::Char, 'r'}}, false, 1},
        {"a shortcut typed in upper case", lettered, false, {{Kind::Char, 'C'}}, false, 3},
        {"Alt with a shortcut", lettered, false, {{Kind::KeyDown, 'I', 1}}, false, 2},
        {"a key without Alt", lettered, false, {{Kind::KeyDown, 'I', 0}}, true, 0},
        {"shortcuts are typing in the input box", lettered, true, {{Kind::Char, 'r'}}, true, 0},
        {"Space is typing in the input box", yesNo, true, {{Kind::KeyDown, 32}, {Kind::Char, 32}}, true, 0},
        {"Enter in the input box", yesNo, true, {{Kind::KeyDown, 13}}, false, 1},
    };
    for (const auto& c : cases) {
        TMessageForm form("Text", c.captions, c.input, "", 1024, 768);
        // As in the menu's tests, the last event decides, so a closing event has to end its list.
        bool open = true;
        for (const Event& e : c.events) open = form.Handle(e);
        EXPECT_EQ(open, c.open) << c.what;
        EXPECT_EQ(form.Answer(), c.answer) << c.what;
    }

    // Clicks: pressed and released over the same button choose it.
    TMessageForm form("Text", yesNo, false, "", 1024, 768);
    // Button events carry just the button's number, so where a click lands is decided by the mouse
    // move before it.
    const RFormRect yes = form.ButtonRect(0), no = form.ButtonRect(1);
    EXPECT_TRUE(form.Handle({Kind::MouseMove, yes.left + 5, yes.top + 5}));
    EXPECT_TRUE(form.Handle({Kind::ButtonDown, 1}));
    // The press began on Yes and ends over No, which chooses neither of them.
    EXPECT_TRUE(form.Handle({Kind::MouseMove, no.left + 5, no.top + 5}));
    EXPECT_TRUE(form.Handle({Kind::ButtonUp, 1})) << "released over another button";
    // The mouse has not moved since, so this press and release both fall on No, the second button.
    EXPECT_TRUE(form.Handle({Kind::ButtonDown, 1}));
    EXPECT_FALSE(form.Handle({Kind::ButtonUp, 1}));
    EXPECT_EQ(form.Answer(), 2);
    // A hidden button cannot be clicked.
    TMessageForm single("Text", third, false, "", 1024, 768);
    // A hidden button still has a rectangle, which makes it possible to click exactly where it
    // would have been.
    const RFormRect first = single.ButtonRect(0);
    single.Handle({Kind::MouseMove, first.left + 5, first.top + 5});
    single.Handle({Kind::ButtonDown, 1});
    EXPECT_TRUE(single.Handle({Kind::ButtonUp, 1}));
}

TEST_F(MessageFormTest, TheInputFieldStartsSelected) {
    // The first typed character or a Backspace replaces the whole selection. Right drops the
    // selection and leaves the caret at the end, so Backspace then takes just the 'r', and "playe"
    // becomes "playex". A typed Tab, character 9, is not entered, and Escape leaves the text as it
    // is.
    const struct {
        const char* initial;
        std::vector<Event> events;
        const char* text;
    } cases[] = {
        {"player", {}, "player"},
        {"player", {{Kind::Char, 'Z'}, {Kind::Char, 'e'}, {Kind::Char, 'd'}}, "Zed"},
        {"player", {{Kind::KeyDown, 8}}, ""},
        {"player", {{Kind::KeyDown, 39}, {Kind::KeyDown, 8}, {Kind::Char, 'x'}}, "playex"},
        {"", {{Kind::Char, 'a'}, {Kind::Char, 9}, {Kind::Char, 'b'}}, "ab"},
        {"7", {{Kind::KeyDown, 27}}, "7"},
    };
    for (const auto& c : cases) {
        TMessageForm form("Name?", {"OK", "", ""}, true, c.initial, 1024, 768);
        for (const Event& e : c.events) form.Handle(e);
        EXPECT_EQ(form.InputText(), c.text) << c.initial;
    }
}

TEST_F(MessageFormTest, PicturesButtonsAndTextAreDrawnWithTheGameSettings) {
    MessageSettings().background = std::make_shared<TBitmap32>(Solid(300, 100, 0, 0, 0));
    // Normal red, under the mouse blue, pressed green; magenta is see-through in each,
    // as the first picture's bottom-left pixel is fully transparent.
    std::array<TBitmap32, 3> buttons = {Solid(60, 20, 0, 0, 255), Solid(60, 20, 255, 0, 0), Solid(60, 20, 0, 255, 0)};
    // Masking a whole column, not just the corner pixel, leaves a place higher up where the
    // see-through effect can be sampled.
    for (TBitmap32& b : buttons) {
        for (int32_t y = 0; y < 20; ++y) {
            // Rows are 60 pixels of four bytes, so this is the first pixel of row y.
            uint8_t* p = &b.pixels[size_t(y) * 60 * 4];  // the left column
            p[0] = 255, p[1] = 0, p[2] = 255, p[3] = 0;
        }
    }
    // The array is copied here, so the masking above has to be finished first.
    MessageSettings().buttons = std::make_shared<std::array<TBitmap32, 3>>(buttons);
    // Settings hold colours with red in the lowest byte, while pixels begin with blue: 0x00FFFF is
    // looked for below as {0, 255, 255}.
    MessageSettings().text_font.colour = 0x00FFFF;  // yellow
    MessageSettings().button_font.colour = 0xFFFFFF;
    MessageSettings().mouse_colour = 0x00FF00;
    TMessageForm form("Some text", {"A", "", ""}, false, "", 1024, 768);
    const RFormRect b = form.ButtonRect(0);
    // Draws the form anew on each call, so it shows the state after the latest event. The point
    // lies beside the masked column and clear of the caption.
    const auto stateAt = [&] { return At(form.Draw(), b.left + 3, b.top + 2); };

    TBitmap32 picture = form.Draw();
    ASSERT_EQ(picture.width, form.ClientWidth());
    EXPECT_EQ(At(picture, 1, 1), (std::array<int, 3>{0, 0, 0}));
    // The left column of the button is masked, so the black background appears instead of magenta.
    EXPECT_EQ(At(picture, b.left, b.top + 5), (std::array<int, 3>{0, 0, 0}))
        << "the masked colour shows the background";
    EXPECT_EQ(stateAt(), (std::array<int, 3>{0, 0, 255}));
    EXPECT_GT(CountColour(picture, form.TextRect(), {0, 255, 255}), 5) << "the text in its colour";
    // The 16 rows of the top margin have to stay free of text.
    EXPECT_EQ(CountColour(picture, {0, 0, picture.width, 16}, {0, 255, 255}), 0) << "nothing above the text";
    EXPECT_GT(CountColour(picture, b, {255, 255, 255}), 0) << "the caption in the button font's colour";

    form.Handle({Kind::MouseMove, b.left + 3, b.top + 3});
    EXPECT_EQ(stateAt(), (std::array<int, 3>{255, 0, 0})) << "under the mouse";
    picture = form.Draw();
    // The caption changes colour together with the picture, so no white is left on the button.
    EXPECT_EQ(CountColour(picture, b, {255, 255, 255}), 0);
    EXPECT_GT(CountColour(picture, b, {0, 255, 0}), 0) << "the caption in the mouse colour";
    form.Handle({Kind::ButtonDown, 1});
    EXPECT_EQ(stateAt(), (std::array<int, 3>{0, 255, 0})) << "pressed";
    // The mouse button is still held, but away from the form's button the normal picture returns.
    form.Handle({Kind::MouseMove, 1, 1});
    EXPECT_EQ(stateAt(), (std::array<int, 3>{0, 0, 255}));
}

TEST_F(MessageFormTest, TheWindowTakesCaptionOpacityAndSeeThroughColour) {
    MessageSettings().show_caption = true;
    MessageSettings().caption = "Note";
    MessageSettings().alpha = 128;
    TBitmap32 back = Solid(200, 50, 10, 20, 30);
    // Without a picture from the game there is no see-through colour, whatever the opacity.
    const platform::FormSpec opaque = TMessageForm("t", {"OK", "", ""}, false, "", 800, 600).Spec();
    EXPECT_EQ(opaque.caption, "Note");
    EXPECT_TRUE(opaque.border);
    EXPECT_EQ(opaque.opacity, 128);
    EXPECT_EQ(opaque.transparent_colour, std::nullopt);
    // The last of the 50 rows starts at 49 * 200 pixels, and the fourth byte is alpha. Its colour
    // stays as it was, since that is what becomes see-through.
    back.pixels[size_t(49) * 200 * 4 + 3] = 0;  // the bottom-left pixel fully transparent
    MessageSettings().background = std::make_shared<TBitmap32>(back);
    // Here red is in the high byte, unlike in the settings: red 30, green 20 and blue 10 give
    // 0x1E140A.
    EXPECT_EQ(TMessageForm("t", {"OK", "", ""}, false, "", 800, 600).Spec().transparent_colour, 0x1E140Au);
}

TEST(ScoreForm, TheNewEntryIsTypedAndDrawnInItsColour) {
    // These settings are shared as well, and this test has no fixture, so it resets them itself at
    // its start and end.
    ScoreSettings() = RScoreSettings{};
    ScoreSettings().background_colour = 0xFFFFFF;
    ScoreSettings().new_colour = 0x0000FF;    // red
    ScoreSettings().other_colour = 0xFF0000;  // blue
    RScoreTable table;
    table[0] = {"Ann", 500};
    table[1] = {"", 300};
    // The second argument is the row of the new entry, counted from 0; the null pointer means that
    // there is no background picture.
    TScoreForm form(table, 1, nullptr);
    // "Kix" loses its last letter to Backspace, character 10 is not entered, and 'm' completes
    // "Kim". None of these events closes the window.
    for (const Event& e : std::vector<Event>{{Kind::Char, 'K'}, {Kind::Char, 'i'}, {Kind::Char, 'x'},
                                             {Kind::KeyDown, 8}, {Kind::Char, 10}, {Kind::Char, 'm'}}) {
        EXPECT_TRUE(form.Handle(e));
    }
    EXPECT_EQ(form.Typed(), "Kim");
    const TBitmap32 picture = form.Draw();
    ASSERT_EQ(picture.width, 360);
    ASSERT_EQ(picture.height, 400);
    EXPECT_EQ(At(picture, 2, 2), (std::array<int, 3>{255, 255, 255}));
    const std::array<int, 3> red{0, 0, 255}, blue{255, 0, 0};
    EXPECT_GT(CountColour(picture, TScoreForm::RowRect(1), red), 10) << "the new entry in red";
    // Together with the count above, this shows that the whole row takes the new colour, not the
    // name alone.
    EXPECT_EQ(CountColour(picture, TScoreForm::RowRect(1), blue), 0);
    // Rows 2 and 9 were never filled in, yet they are drawn too, in the colour of the other
    // entries.
    for (int32_t r : {0, 2, 9}) {
        EXPECT_GT(CountColour(picture, TScoreForm::RowRect(r), blue), 10) << r;
        EXPECT_EQ(CountColour(picture, TScoreForm::RowRect(r), red), 0) << r;
    }
    EXPECT_FALSE(form.Handle({Kind::KeyDown, 13}));
    // Escape and the close button each get a form of their own, because Enter has already ended
    // the first one.
    EXPECT_FALSE(TScoreForm(table, 1, nullptr).Handle({Kind::KeyDown, 27}));
    EXPECT_FALSE(TScoreForm(table, 1, nullptr).Handle({Kind::Close}));

    // Without a new entry typing does nothing; a background picture fills the window.
    const TBitmap32 green = Solid(10, 10, 0, 255, 0);
    // -1 stands for no new entry.
    TScoreForm plain(table, -1, &green);
    EXPECT_TRUE(plain.Handle({Kind::Char, 'a'}));
    EXPECT_EQ(plain.Typed(), "");
    // The window's last pixel lies far beyond a 10 x 10 picture at its natural size, so the
    // picture has to be spread over the window.
    EXPECT_EQ(At(plain.Draw(), 359, 399), (std::array<int, 3>{0, 255, 0}));
    ScoreSettings() = RScoreSettings{};
}

// The settings and the loading form are shared state too. Each test starts from default settings,
// and afterwards the form is closed and both are put back.
class LoadingPictureTest : public ::testing::Test {
protected:
    void SetUp() override { Settings() = GameSettings{}; }
    void TearDown() override {
        CloseLoadingForm();
        Settings() = GameSettings{};
        LoadForm() = TLoadForm{};
    }
};

TEST_F(LoadingPictureTest, TheBarFillsWithTheProgressOverTheGamesPicture) {
    // The settings own these pictures. Each has one plain colour, so a single pixel tells which of
    // them is on top.
    Settings().loading_image = std::make_unique<TBitmap32>(Solid(640, 120, 0, 0, 255));
    Settings().bar_back = std::make_unique<TBitmap32>(Solid(4, 4, 255, 0, 0));
    Settings().bar_front = std::make_unique<TBitmap32>(Solid(4, 4, 0, 255, 0));
    Settings().show_progress_bar = true;
    // Called after the pictures and the bar are set, so that the form opens with them.
    OpenLoadingForm(false, 1024, 768);
    ShowProgress(50, "Loading sprites");
    TBitmap32 picture = DrawLoadingForm();
    ASSERT_EQ(picture.width, 640);
    const std::array<int, 3> red{0, 0, 255}, blue{255, 0, 0}, green{0, 255, 0};
    EXPECT_EQ(At(picture, 5, 5), red);
    // The bar starts 24 from the side and is 640 - 2 * 24 = 592 wide. It covers rows 88 to 103,
    // which leaves 16 below it in a picture 120 high.
    EXPECT_EQ(At(picture, 23, 90), red) << "the margin";
    EXPECT_EQ(At(picture, 24, 88), green);
    // At 50 percent the front covers 296 columns, 0 to 295, so this is its last pixel and the back
    // begins at the next. The 4 x 4 pictures fill their parts of the bar completely.
    EXPECT_EQ(At(picture, 24 + 295, 103), green) << "half of 592";
    EXPECT_EQ(At(picture, 24 + 296, 88), blue);
    EXPECT_EQ(At(picture, 24 + 591, 103), blue);
    EXPECT_EQ(At(picture, 24 + 592, 95), red);
    EXPECT_EQ(At(picture, 300, 104), red) << "below the bar";
    CloseLoadingForm();

    // Without the bar nothing of it shows.
    Settings().loading_image = std::make_unique<TBitmap32>(Solid(640, 120, 0, 0, 255));
    Settings().show_progress_bar = false;
    OpenLoadingForm(true, 1024, 768);
    ShowProgress(100, "Ready");
    picture = DrawLoadingForm();
    // Every pixel is compared, so neither the bar nor the word "Ready" may leave a trace, even at
    // full progress.
    EXPECT_EQ(CountColour(picture, {0, 0, 640, 120}, red), 640 * 120);
}

TEST_F(LoadingPictureTest, DebugModeWritesTheStepOnTheBar) {
    Settings().show_progress_bar = true;
    OpenLoadingForm(true, 1024, 768);
    // Both pictures are drawn at progress 0, so the bar looks the same in them and the text makes
    // the difference.
    ShowProgress(0, "Loading");
    const TBitmap32 empty = DrawLoadingForm();
    ShowProgress(0, "Loading sounds and sprites");
    const TBitmap32 longer = DrawLoadingForm();
    // No loading picture is set in this test, so the width comes from the built-in one.
    ASSERT_EQ(empty.width, 332) << "the runner's own picture";
    const RFormRect label{32, 60, 273, 17};
    // Counts the dark pixels in the label's area, which shows that text is there without depending
    // on the exact shape of its letters.
    const auto dark = [&](const TBitmap32& image) {
        int n = 0;
        for (int32_t y = label.top; y < label.top + label.height; ++y) {
            for (int32_t x = label.left; x < label.left + label.width; ++x) {
                const auto p = At(image, x, y);
                // White adds up to 765, so a sum below 150 keeps the nearly black pixels and
                // leaves out the paler edges of letters.
                n += p[0] + p[1] + p[2] < 150;
            }
        }
        return n;
    };
    EXPECT_GT(dark(empty), 10) << "black text";
    // More letters give more dark pixels, so the second step's text was really drawn and the first
    // one's did not stay.
    EXPECT_GT(dark(longer), dark(empty));
}

}  // namespace
}  // namespace quillon
