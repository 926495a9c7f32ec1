// The game window's geometry and the mouse as scripts see it: the region scaled into
// the client area, and positions converted between desktop, window, region and room.
#include <gtest/gtest.h>

#include "graphics/Graphics_Sync.h"
#include "graphics/Graphics_Window.h"
#include "runtime/Game_Fixture.h"

namespace quillon {
namespace {

using test::CodeEvent;

class WindowTest : public test::GameTest {
protected:
    void RunStep(const std::string& code, bool views = false) {
        pack::GameResources game = test::Game({test::Object({CodeEvent(3, 0, code)})}, {test::Room({0})});
        pack::RoomRecord& room = game.rooms.slots[0]->record;
        room.width = room.height = 128;
        if (views) {
            room.views_enabled = true;
            pack::ViewRecord& view = room.views[0];
            view.visible = true;
            view.view_x = view.view_y = 64;
            view.view_width = view.view_height = 32;
            view.port_width = view.port_height = 64;
        }
        Start(game);
        ASSERT_TRUE(Steps(1));
    }
};

TEST_F(WindowTest, TheWindowSizeKeepsTheScaledRegionAndTheRegionIsShownCentred) {
    RunStep("window_set_region_scale(2, false); window_set_region_size(320, 240, false); window_set_size(100, 100);"
            "trace(window_get_width(), window_get_height(), window_get_region_width(), window_get_region_scale());"
            "window_set_region_scale(0, false); window_set_size(100, 100);"
            "trace(window_get_width(), window_get_height());"
            "window_set_region_scale(-1, false); window_set_region_size(640, 480, false); window_set_size(1000, 500);"
            "window_set_fullscreen(true); window_set_fullscreen(true); trace(window_get_fullscreen());"
            "window_set_fullscreen(false)");
    EXPECT_EQ(TraceText(), "640 480 320 2 | 100 100 | 1");
    const platform::WindowRect shown = DestinationRect();
    EXPECT_EQ(shown.width, 667);
    EXPECT_EQ(shown.height, 500);
    EXPECT_EQ(shown.x, (1000 - 667) / 2);
    EXPECT_EQ(shown.y, 0);
}

TEST_F(WindowTest, TheMouseIsConvertedThroughTheWindowAndTheViews) {
    // The region is 64 x 64 at scale 1; view 0 shows (64, 64, 32, 32) doubled.
    RunStep("window_mouse_set(16, 8); trace(window_mouse_get_x(), window_mouse_get_y(),"
            "display_mouse_get_x() - window_get_x(), window_view_mouse_get_x(0), window_view_mouse_get_y(0),"
            "window_views_mouse_get_x(), window_views_mouse_get_y());"
            "window_views_mouse_set(80, 72); trace(window_mouse_get_x(), window_mouse_get_y());"
            "window_view_mouse_set(0, 64, 64); trace(window_mouse_get_x(), window_mouse_get_y())",
            true);
    EXPECT_EQ(TraceText(), "16 8 16 72 68 72 68 | 32 16 | 0 0");
}

// Headless, the screen offers the desktop's mode alone (the offscreen driver has no
// other), so every other mode is refused.
TEST_F(WindowTest, DisplayModesTheScreenDoesNotOfferAreRefusedAndEveryChangeResetsTheDevice) {
    RunStep("w = display_get_width(); h = display_get_height(); d = display_get_colordepth();"
            "f = display_get_frequency(); s = surface_create(8, 8);"
            // A test changes nothing and keeps the surfaces.
            "trace(display_test_all(w, h, 0, d), display_test_all(w, h, f, d), display_test_all(0, 0, 0, d),"
            "      display_test_all(w + 1, h, 0, 0), display_test_all(0, 0, 0, 7), display_test_all(0, 0, f + 1, 0),"
            "      surface_exists(s));"
            // A refused change leaves the mode, and still resets the device (no surface survives).
            "trace(display_set_size(w + 1, h), display_get_width() == w, surface_exists(s));"
            "s = surface_create(8, 8);"
            "trace(display_set_colordepth(7), display_set_frequency(f + 1), surface_exists(s));"
            // The screen's own mode is accepted, by each setter.
            "trace(display_set_all(w, h, 0, d), display_set_size(w, h), display_set_colordepth(d),"
            "      display_get_width() == w, display_get_height() == h, display_get_colordepth() == d);"
            "s = surface_create(8, 8); display_reset();"
            "trace(display_get_width() == w, display_get_colordepth() == d, surface_exists(s))");
    EXPECT_EQ(TraceText(), "1 1 1 0 0 0 1 | 0 1 0 | 0 0 0 | 1 1 1 1 1 1 | 1 1 0");
}

TEST(VerticalBlank, TheWaitEndsAtTheNextRefreshOfTheScreensRate) {
    using std::chrono::nanoseconds;
    const struct {
        int32_t rate;
        int64_t now, wait;
    } cases[] = {
        {60, 0, 16'666'666},           // on a refresh: the whole period to the next one
        {60, 1, 16'666'665},
        {60, 16'666'665, 1},
        {60, 16'666'666, 16'666'666},
        {100, 1'000'000'005, 9'999'995},
        {0, 12'345, 0},                // no known rate: no blank to wait for
        {-60, 12'345, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.rate << " Hz at " << c.now);
        EXPECT_EQ(TimeToNextBlank(c.rate, nanoseconds(c.now)).count(), c.wait);
    }
}

TEST_F(WindowTest, WaitingForTheVerticalBlankHeadlessReturns) {
    RunStep("trace(display_get_frequency(), screen_wait_vsync())");
    EXPECT_EQ(TraceText(), "0 0");
}

}  // namespace
}  // namespace quillon
