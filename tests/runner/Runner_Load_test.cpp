// The loading window's geometry from the game's loading settings, and the progress bar.
#include <gtest/gtest.h>

#include <memory>

#include "graphics/BM32_Bitmap.h"
#include "runner/Option_Main.h"
#include "runner/Runner_Load.h"

namespace quillon {
namespace {

// The settings and the form are both shared between tests. Settings are reset before each test as
// well as after, so a picture or flag left by other tests cannot change the geometry.
class LoadFormTest : public ::testing::Test {
protected:
    void SetUp() override { Settings() = GameSettings{}; }
    void TearDown() override {
        Settings() = GameSettings{};
        LoadForm() = TLoadForm{};
    }
};

// The window takes the picture's size and is centred on the screen: (1024 - 640) / 2 = 192 and
// (768 - 120) / 2 = 324. The bar is 640 - 2 * 24 = 592 wide and starts 32 above the bottom edge,
// at 120 - 32 = 88.
TEST_F(LoadFormTest, TheBarKeepsItsMarginsAndSitsAboveTheBottomOfThePicture) {
    auto image = std::make_unique<TBitmap32>(640, 120);
    // The bottom-left pixel: blue 1, green 2, red 3.
    const size_t at = size_t(119) * 640 * 4;
    image->pixels[at] = 1;
    image->pixels[at + 1] = 2;
    image->pixels[at + 2] = 3;
    Settings().loading_image = std::move(image);
    Settings().bar_back = std::make_unique<TBitmap32>(4, 4);
    Settings().loading_transparent = true;
    Settings().loading_alpha = 128;
    OpenLoadingForm(false, 1024, 768);
    const TLoadForm& form = LoadForm();
    EXPECT_TRUE(form.open);
    EXPECT_EQ(form.client_width, 640);
    EXPECT_EQ(form.client_height, 120);
    EXPECT_EQ(form.left, 192);
    EXPECT_EQ(form.top, 324);
    EXPECT_EQ(form.load_empty_shape, (LoadRect{24, 88, 592, 16}));
    EXPECT_EQ(form.load_full_shape, (LoadRect{24, 88, 0, 16}));
    EXPECT_EQ(form.load_label.top, 88);
    EXPECT_EQ(form.label_text, "Loading");
    EXPECT_TRUE(form.transparent);
    // Taken from the bottom-left pixel, with alpha FF although the test sets no alpha byte.
    EXPECT_EQ(form.transparent_colour, 0xFF030201u);
    EXPECT_EQ(form.alpha, 128);
    EXPECT_EQ(Settings().loading_image, nullptr) << "the pictures are freed once the form has them";
    EXPECT_EQ(Settings().bar_back, nullptr);
    CloseLoadingForm();
    EXPECT_FALSE(LoadForm().open);
}

// Half of 289 is 144.5 and goes down to 144, while half of 291 is 145.5 and goes up to 146. Both
// are needed: truncating would fail the second, and rounding halves up would fail the first.
TEST_F(LoadFormTest, ProgressFillsItsShareOfTheBarRoundingHalvesToEven) {
    OpenLoadingForm(true, 332, 92);
    const TLoadForm& form = LoadForm();
    EXPECT_EQ(form.load_empty_shape.width, 284) << "the default picture keeps 24-pixel margins";
    const struct {
        int bar, percent, filled;
    } cases[] = {{289, 50, 144}, {291, 50, 146}, {289, 100, 289}, {289, 0, 0}, {289, 1, 3}};
    for (const auto& c : cases) {
        // Overwriting the width on the open form allows odd widths without a picture for each, and
        // relies on ReportProgress reading it at every call.
        LoadForm().load_empty_shape.width = c.bar;
        ReportProgress(c.percent, "Loading sounds");
        EXPECT_EQ(form.load_full_shape.width, c.filled) << c.percent << "% of " << c.bar;
    }
    EXPECT_EQ(form.label_text, "Loading sounds");
}

TEST_F(LoadFormTest, TheStepTextShowsOnlyInDebugModeWithTheBar) {
    const struct {
        bool debug, bar;
        bool bar_visible, label_visible;
    } cases[] = {{false, true, true, false}, {true, true, true, true}, {true, false, false, false},
                 {false, false, false, false}};
    // The form is reopened without being closed, so each opening has to work out both flags
    // afresh. The screen is larger than in the test above, yet half the bar is still 142 of 284,
    // because the width follows the picture.
    for (const auto& c : cases) {
        Settings().show_progress_bar = c.bar;
        OpenLoadingForm(c.debug, 800, 600);
        EXPECT_EQ(LoadForm().bar_visible, c.bar_visible);
        EXPECT_EQ(LoadForm().label_visible, c.label_visible);
        ShowProgress(50, "Loading sprites");
        EXPECT_EQ(LoadForm().load_full_shape.width, 142) << "the bar's width follows progress even when hidden";
    }
}

}  // namespace
}  // namespace quillon
