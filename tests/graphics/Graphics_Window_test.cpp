// The game window's geometry and the mouse as scripts see it: the region scaled into
// the client area, and positions converted between desktop, window, region and room.
#include <gtest/gtest.h>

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

}  // namespace
}  // namespace quillon
