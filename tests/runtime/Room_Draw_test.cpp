// Room drawing as the player sees it: what covers what, views and ports mapping the room
// to the window, views following an instance, and saved screenshots read back.
#include <gtest/gtest.h>


#include <fstream>
#include <iterator>

#include "debug/Code_Error.h"
#include "graphics/Frame_Probe.h"
#include "graphics/Graphics_Window.h"
#include "platform/Platform_Picture.h"
#include "runtime/Game_Fixture.h"
#include "runtime/Room_Main.h"
#include "support/Run_Program.h"

namespace quillon {
namespace {

using test::CodeEvent;
using test::FramePixel;
using test::kBlue, test::kLime, test::kRed, test::kWhite;

pack::ObjectRecord Drawer(const std::string& code, int32_t depth) {
    // The code runs as part of drawing, so its shapes are painted at the point where the
    // instance's depth puts it.
    pack::ObjectRecord object = test::Object({CodeEvent(8, 0, code)});
    object.depth = depth;
    return object;
}

class RoomDrawTest : public test::GameTest {};

TEST_F(RoomDrawTest, LaterDepthWinsAndAnInstanceIsDrawnBelowATileOfItsDepth) {
    // obj0 (depth 10) and obj1 (depth -10) overlap in the middle; obj2 at depth 5 shares
    // its depth with a tile.
    pack::GameResources game = test::Game(
        {Drawer("draw_set_color(c_red); draw_rectangle(0, 0, 40, 40, false)", 10),
         Drawer("draw_set_color(c_blue); draw_rectangle(20, 20, 63, 63, false)", -10),
         Drawer("draw_set_color(c_red); draw_rectangle(44, 0, 63, 16, false)", 5)},
        {test::Room({1, 0, 2})});
    pack::BackgroundRecord tileSet;
    tileSet.image.width = tileSet.image.height = 8;
    tileSet.image.pixels.assign(8 * 8 * 4, 0xFF);  // white
    game.backgrounds.slots.push_back(pack::Named<pack::BackgroundRecord>{"tiles", tileSet});
    pack::RoomRecord& room = game.rooms.slots[0]->record;
    // Without views, a 64 x 64 room maps one to one onto the frame, so the pixels checked below
    // are room coordinates.
    room.width = room.height = 64;
    // The tile covers 48 to 55 across and 4 to 11 down, inside obj2's rectangle. So (51, 8) tests
    // the overlap, and (46, 8) the bare rectangle beside it.
    room.tiles.push_back({48, 4, 0, 0, 0, 8, 8, 5, 10000001});
    Start(game);
    ASSERT_TRUE(Steps(1));
    EXPECT_EQ(FramePixel(10, 10), kRed);
    // obj1 is placed in the room before obj0, so blue on top here comes from depth and not from
    // the order of creation.
    EXPECT_EQ(FramePixel(30, 30), kBlue);  // depth -10 is drawn last
    EXPECT_EQ(FramePixel(50, 50), kBlue);
    EXPECT_EQ(FramePixel(51, 8), kWhite);  // the tile covers the instance at its depth
    EXPECT_EQ(FramePixel(46, 8), kRed);
}

pack::ViewRecord View(int32_t x, int32_t y, int32_t w, int32_t h, int32_t px, int32_t py, int32_t pw, int32_t ph) {
    pack::ViewRecord view;
    // A view has to be visible to be drawn. The first four arguments are its rectangle in the
    // room, the last four its port in the window.
    view.visible = true;
    view.view_x = x, view.view_y = y, view.view_width = w, view.view_height = h;
    view.port_x = px, view.port_y = py, view.port_width = pw, view.port_height = ph;
    return view;
}

TEST_F(RoomDrawTest, ViewsMapTheirRoomRectangleOntoTheirPort) {
    // A 128 x 128 room with marks at (64, 64) and (8, 8); view 0 shows the 32 x 32 square
    // at (64, 64) doubled in the left port, view 1 the top-left corner in the right one.
    pack::GameResources game = test::Game(
        {Drawer("draw_set_color(c_red); draw_rectangle(64, 64, 71, 71, false);"
                "draw_set_color(c_lime); draw_rectangle(8, 8, 15, 15, false)", 0)},
        {test::Room({0})});
    pack::RoomRecord& room = game.rooms.slots[0]->record;
    room.width = room.height = 128;
    room.views_enabled = true;
    room.views[0] = View(64, 64, 32, 32, 0, 0, 64, 64);
    room.views[1] = View(0, 0, 32, 32, 64, 0, 32, 32);
    pack::SettingsRecord settings;
    // Blue sits in the high byte of this colour value, red in the low one.
    settings.outside_colour = 0xFF0000;  // blue
    Start(game, settings);
    ASSERT_TRUE(Steps(1));
    // The region spans both ports: 64 + 32 = 96 across, and the taller port's 64 down.
    EXPECT_EQ(WindowState().region_w, 96);
    EXPECT_EQ(WindowState().region_h, 64);
    // View 0 doubles, so a port pixel is halved and added to 64: (2, 2) shows room (65, 65) and
    // (14, 14) shows (71, 71), the last pixel of the red mark. (17, 17) falls past 72 and shows
    // the room's background.
    EXPECT_EQ(FramePixel(2, 2), kRed);
    EXPECT_EQ(FramePixel(14, 14), kRed);
    EXPECT_EQ(FramePixel(17, 17), test::FromScript(12632256));
    // View 1 is unscaled and its port starts at 64, so this pixel shows room (10, 10), inside the
    // lime mark from 8 to 15.
    EXPECT_EQ(FramePixel(64 + 10, 10), kLime);
    EXPECT_EQ(FramePixel(64 + 4, 4), test::FromScript(12632256));
    // Column 80 belongs to the right port, but that port is only 32 high, so row 50 lies below it.
    EXPECT_EQ(FramePixel(80, 50), kBlue);  // outside both ports
    double x = 0, y = 0;
    ASSERT_TRUE(RoomToRegion(0, 72, 72, x, y));
    // The reverse of the pixel checks: (72 - 64) * 2 = 16.
    EXPECT_DOUBLE_EQ(x, 16);
    EXPECT_DOUBLE_EQ(y, 16);
}

TEST_F(RoomDrawTest, AViewFollowsItsInstanceWithinBordersAndSpeed) {
    struct Case {
        // Worked for the first case: the view moves to 100 + 8 - 32 = 76, which leaves the
        // instance 8 pixels from its right edge. In the last case the same sum gives 175, which is
        // cut to 200 - 32 = 168.
        int32_t border, speed, x, expected;
    };
    // A 32-wide view at 0 in a 200-wide room follows an instance.
    const Case cases[] = {
        {8, -1, 100, 100 + 8 - 32},  // pushed so the instance is just inside the border
        {8, 5, 100, 5},              // at most 5 pixels a step
        {8, 0, 100, 0},              // speed 0 never moves
        {20, -1, 100, 100 - 16},     // borders over half the view keep it centred
        {8, -1, 199, 200 - 32},      // never past the room's edge
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.x);
        pack::GameResources game = test::Game({test::Object({})}, {test::Room({0})});
        pack::RoomRecord& room = game.rooms.slots[0]->record;
        room.width = room.height = 200;
        room.views_enabled = true;
        room.views[0] = View(0, 0, 32, 32, 0, 0, 32, 32);
        room.views[0].horizontal_border = c.border;
        room.views[0].horizontal_speed = c.speed;
        room.views[0].object = 0;
        room.instances[0].x = c.x;
        Start(game);
        // Entering the room draws once, the step draws again: speed limits count twice.
        ASSERT_TRUE(Steps(1));
        // Read from the running room, whose view has moved, and not from the record the game was
        // built with.
        const int32_t moved = CurrentRoom()->settings.views[0].view_x;
        // With a speed limit the two draws move the view 5 + 5 = 10 pixels. In the other cases the
        // first draw already reaches the final place and the second changes nothing.
        EXPECT_EQ(moved, c.speed > 0 ? 2 * c.speed : c.expected);
        // Ends this game and prepares the fixture for the next case. SetUp comes last so that the
        // fixture's own TearDown finds a matching state.
        TearDown();
        SetUp();
    }
}

TEST_F(RoomDrawTest, ViewAndBackgroundVariablesAreTheCurrentRoomsAndDrawingFollowsThem) {
    pack::GameResources game = test::Game({test::Object({})}, {test::Room({0})});
    pack::BackgroundRecord back;
    back.image.width = 4;
    back.image.height = 3;
    back.image.pixels.assign(4 * 3 * 4, 0xFF);
    game.backgrounds.slots.push_back(pack::Named<pack::BackgroundRecord>{"bg", back});
    game.rooms.slots[0]->record.width = game.rooms.slots[0]->record.height = 32;
    // The creation code runs during Start, before the first frame is drawn. The write to
    // view_yview[9] lands on element 0, a background slot without an image has width 0, and 0.6
    // counts as true for background_showcolor, so the frame below is red.
    game.rooms.slots[0]->record.creation_code =
        "view_xview[1] = 10; view_yview[9] = 4; trace(view_xview[1], view_xview[0], view_yview[0]);"
        "background_index[2] = bg; trace(background_width[2], background_height[2], background_width[3]);"
        "background_color = c_red; background_showcolor = 0.6; trace(background_color, view_enabled)";
    Start(game);
    EXPECT_EQ(TraceText(), "10 0 4 | 4 3 0 | 255 0");
    EXPECT_EQ(FramePixel(16, 16), kRed);
}

TEST_F(RoomDrawTest, TheCaptionShowsTheScoreOnceItCountsAndTheLivesAndHealthWhenAsked) {
    pack::GameResources game = test::Game(
        {test::Object({CodeEvent(0, 0, "n = 0"),
                       CodeEvent(3, 0, "n += 1; if (n == 1) show_score = true else {"
                                       "show_score = false; score = 5; show_lives = true; lives = 3;"
                                       "show_health = true; health = 49.5; caption_health = 'HP:'}")})},
        {test::Room({0})});
    game.rooms.slots[0]->record.caption = "Level";
    // The step event acts differently on its first two runs, counted by n: the first turns the
    // score on, the second turns it off and asks for lives and health. Hence one check of the
    // caption after each step.
    Start(game);
    EXPECT_EQ(WindowState().caption, "Level");
    ASSERT_TRUE(Steps(1));
    EXPECT_EQ(WindowState().caption, "Level Score: 0");
    ASSERT_TRUE(Steps(1));
    // The score is now 5 but no longer shown. Health 49.5 is rounded to 50 and carries the label
    // from caption_health.
    EXPECT_EQ(WindowState().caption, "Level Lives: 3 HP:50");
}

TEST_F(RoomDrawTest, ScreenSaveWritesTheFrameAsPngOrBitmap) {
    test::ScratchFolder folder;
    // The upper-case extension is deliberate: the picture type must be recognised whatever the
    // case of the letters.
    const std::string png = (folder.path() / "shot.PNG").string(), bmp = (folder.path() / "shot.bmp").string();
    // The frame is cleared with alpha 0, so a screenshot that kept the drawn alpha would be
    // transparent outside the rectangle. The third save has an empty name and must only report an
    // error.
    pack::GameResources game = test::Game(
        {Drawer("draw_clear_alpha(c_blue, 0); draw_set_color(c_red); draw_rectangle(8, 8, 23, 15, false);"
                "screen_save(\"" + png + "\"); screen_save(\"" + bmp + "\"); screen_save(\"\")", 0)},
        {test::Room({0})});
    game.rooms.slots[0]->record.width = 32;
    game.rooms.slots[0]->record.height = 24;
    pack::SettingsRecord quiet;
    // With display switched off, the expected error is recorded in error_last without being shown.
    quiet.display_errors = false;
    Start(game, quiet);
    EXPECT_NE(Errors().error_last.find("Trying to save screen to empty image file name."), std::string::npos);

    std::ifstream pngFile(png, std::ios::binary);
    const std::vector<uint8_t> pngBytes{std::istreambuf_iterator<char>(pngFile), {}};
    const platform::PictureResult read = platform::DecodePicture(pngBytes);
    // Stops the test before the picture is dereferenced below, and prints the decoder's reason.
    ASSERT_TRUE(read.picture) << read.error;
    TBitmap32 fromPng(read.picture->width, read.picture->height);
    fromPng.pixels = read.picture->frames.front().pixels;
    std::ifstream file(bmp, std::ios::binary);
    const std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(file), {}};
    TBitmap32 fromBmp;
    ASSERT_TRUE(fromBmp.LoadBmp(bytes));
    for (const TBitmap32* image : {&fromPng, &fromBmp}) {
        EXPECT_EQ(image->width, 32);
        EXPECT_EQ(image->height, 24);
        // (10, 10) lies in the red rectangle from (8, 8) to (23, 15), and (2, 20) in the cleared
        // blue around it.
        EXPECT_EQ(test::ImagePixel(*image, 10, 10), test::kRed);
        EXPECT_EQ(test::ImagePixel(*image, 2, 20), test::kBlue);
    }
    // The alpha byte of pixel (2, 20): row 20 times 32 plus 2, four bytes a pixel, alpha last.
    // That pixel was cleared with alpha 0.
    EXPECT_EQ(fromPng.pixels[size_t(20 * 32 + 2) * 4 + 3], 255) << "every pixel of a screenshot is opaque";
}

}  // namespace
}  // namespace quillon
