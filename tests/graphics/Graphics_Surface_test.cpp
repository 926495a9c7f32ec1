// Surfaces as drawing targets and as images: drawn into, drawn with, read back, copied
// and saved; and one frame of each kind of room transition drawn from two surfaces.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <optional>
#include <vector>

#include "debug/Code_Error.h"
#include "graphics/Frame_Probe.h"
#include "graphics/Graphics_Draw.h"
#include "graphics/Graphics_Surface.h"
#include "platform/Platform_Picture.h"
#include "runtime/Game_Fixture.h"
#include "runtime/Room_Draw.h"
#include "support/Run_Program.h"

namespace quillon {
namespace {

using test::CodeEvent;
using test::FramePixel;
using test::kBlue, test::kRed, test::kLime, test::kBlack;

// The fixture starts a game in which the room's creation code does the drawing. That code has run
// by the time Start returns, so a test can read its trace without a step.
class SurfaceTest : public test::GameTest {
protected:
    // A 64 x 64 room whose creation code runs `code`.
    void Run(const std::string& code) {
        pack::GameResources game = test::Game({test::Object({})}, {test::Room({})});
        game.rooms.slots[0]->record.width = game.rooms.slots[0]->record.height = 64;
        game.rooms.slots[0]->record.creation_code = code;
        pack::SettingsRecord quiet;
        // Errors raised by a script are not displayed here, but the message stays in
        // Errors().error_last, where the saving test looks for it.
        quiet.display_errors = false;
        Start(game, quiet);
    }
};

TEST_F(SurfaceTest, DrawnIntoAndReadBackWithIdsReusedLowestFirst) {
    // Script colours hold red in the lowest byte, so blue reads back as 16711680 (255 * 65536) and
    // red as 255; a position outside the surface gives 0. Surface t gets id 1 because s still
    // holds 0 at that moment, and u gets 0 once s is freed. Size and texture queries on unknown
    // ids give -1, not an error that ends the script.
    Run("s = surface_create(16, 16);"
        "trace(s, surface_exists(s), surface_get_width(s), surface_get_height(s), surface_set_target(s),"
        "      surface_set_target(s));"
        "draw_clear(c_red); draw_set_color(c_blue); draw_rectangle(4, 4, 7, 7, false);"
        "surface_reset_target();"
        "trace(surface_getpixel(s, 5, 5), surface_getpixel(s, 12, 12), surface_getpixel(s, 99, 99));"
        "draw_clear(c_black); draw_surface(s, 20, 20); draw_surface_ext(s, 40, 40, 1, 1, 0, c_lime, 1);"
        "t = surface_create(8, 8); surface_free(s); u = surface_create(4, 4);"
        "trace(t, u, surface_exists(5), surface_get_width(5), surface_get_texture(99))");
    // The freed id 0 is taken again first.
    EXPECT_EQ(TraceText(), "0 1 16 16 1 1 | 16711680 255 0 | 1 0 0 -1 -1");
}

TEST_F(SurfaceTest, TheScreenShowsTheSurfaceWhereItIsDrawn) {
    pack::GameResources game = test::Game(
        {test::Object({CodeEvent(0, 0, "s = surface_create(16, 16); surface_set_target(s); draw_clear(c_red);"
                                       "draw_set_color(c_blue); draw_rectangle(4, 4, 7, 7, false);"
                                       "surface_reset_target()"),
                       CodeEvent(8, 0, "draw_surface(s, 20, 20); draw_surface_stretched(s, 40, 0, 8, 8)")})},
        {test::Room({0})});
    game.rooms.slots[0]->record.width = game.rooms.slots[0]->record.height = 64;
    Start(game);
    // The create event fills the surface once, and the step then runs the draw event that puts it
    // on the screen.
    ASSERT_TRUE(Steps(1));
    EXPECT_EQ(FramePixel(21, 21), kRed);
    EXPECT_EQ(FramePixel(25, 25), kBlue);
    // The surface covers 20 ... 35 on both axes, so 37 still shows the room's grey background.
    EXPECT_EQ(FramePixel(37, 37), test::FromScript(12632256));
    EXPECT_EQ(FramePixel(43, 3), kBlue);  // halved: the blue square lands at 2 ... 3
}

TEST_F(SurfaceTest, CopyingClipsAgainstBothSurfaces) {
    // Source: red with a blue square at 4 ... 7. Copied to (-4, -4), the square lands at
    // the destination's corner.
    Run("a = surface_create(16, 16); b = surface_create(16, 16);"
        "surface_set_target(a); draw_clear(c_red); draw_set_color(c_blue); draw_rectangle(4, 4, 7, 7, false);"
        "surface_set_target(b); draw_clear(c_lime); surface_reset_target();"
        "surface_copy(b, -4, -4, a);"
        "trace(surface_getpixel(b, 0, 0), surface_getpixel(b, 3, 3), surface_getpixel(b, 5, 5));"
        "surface_set_target(b); draw_clear(c_lime); surface_reset_target();"
        "surface_copy_part(b, 10, 10, a, 4, 4, 100, 100);"
        "trace(surface_getpixel(b, 11, 11), surface_getpixel(b, 15, 15), surface_getpixel(b, 9, 9));"
        "surface_copy(b, 0, 0, 99)");
    // After the first copy (5, 5) shows source pixel (9, 9), which is red. In the second the 100 x
    // 100 part is cut to the 6 x 6 pixels left from (10, 10): (11, 11) comes from (5, 5), (15, 15)
    // from (9, 9), and (9, 9) keeps its lime.
    EXPECT_EQ(TraceText(), "16711680 16711680 255 | 16711680 255 65280");
}

TEST_F(SurfaceTest, UnknownSurfacesAreReportedAndSavingKeepsTheSurfacesAlpha) {
    test::ScratchFolder folder;
    const std::string png = (folder.path() / "s.png").string();
    // The file can only be read back below if the script carries on after surface_set_target(7).
    // The save without a name comes last, so its message is the one left in error_last.
    Run("surface_set_target(7); s = surface_create(8, 8); surface_set_target(s); draw_clear_alpha(c_red, 0.5);"
        "surface_reset_target(); surface_save(s, \"" + png + "\"); surface_save(s, \"\")");
    EXPECT_NE(Errors().error_last.find("Trying to save surface to empty image file name."), std::string::npos);
    std::ifstream file(png, std::ios::binary);
    const std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(file), {}};
    const platform::PictureResult read = platform::DecodePicture(bytes);
    ASSERT_TRUE(read.picture) << read.error;
    const std::vector<uint8_t>& pixels = read.picture->frames.front().pixels;
    EXPECT_EQ(read.picture->width, 8);
    // Decoded pixels are four bytes in the order blue, green, red, alpha.
    EXPECT_EQ(pixels[2], 255);  // red
    // 0.5 * 255 is 127.5, stored as 128.
    EXPECT_EQ(pixels[3], 128);  // half transparent
}

// Frames at fraction 0.5 of a 64 x 64 screen going from red to blue.
TEST_F(SurfaceTest, OneTransitionFrameOfEachKindAtHalfWay) {
    struct Case {
        int kind;
        std::vector<std::pair<std::pair<int, int>, test::Rgb>> probes;
    };
    const test::Rgb purple{127, 0, 128};
    // Surface a is red and b is blue, so a blue probe shows where the new picture has arrived. The
    // points lie on either side of the middle line at 32, or at the centre and near a corner,
    // which tells the direction. Kind 20 mixes both pictures and kind 21 is fully black at this
    // moment.
    const std::vector<Case> cases = {
        {1, {{{10, 32}, kBlue}, {{50, 32}, kRed}}},
        {2, {{{10, 32}, kRed}, {{50, 32}, kBlue}}},
        {3, {{{32, 10}, kBlue}, {{32, 50}, kRed}}},
        {4, {{{32, 10}, kRed}, {{32, 50}, kBlue}}},
        {5, {{{32, 32}, kBlue}, {{4, 4}, kRed}}},
        {6, {{{10, 32}, kBlue}, {{50, 32}, kRed}}},
        {7, {{{10, 32}, kRed}, {{50, 32}, kBlue}}},
        {14, {{{10, 32}, kBlue}, {{50, 32}, kRed}}},
        {15, {{{10, 32}, kRed}, {{50, 32}, kBlue}}},
        {18, {{{32, 32}, kBlue}, {{2, 2}, kRed}}},
        {20, {{{32, 32}, purple}}},
        {21, {{{32, 32}, kBlack}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        Run("");
        const int32_t a = CreateSurface(64, 64), b = CreateSurface(64, 64);
        SetSurfaceTarget(a);
        // DrawClear takes 0xAARRGGBB, the reverse of the script order: this is red, and the clear
        // of b below is blue.
        DrawClear(0xFFFF0000);
        SetSurfaceTarget(b);
        DrawClear(0xFF0000FF);
        // The transition has to land on the screen, which FramePixel reads, and not in surface b.
        ResetSurfaceTarget();
        DrawTransitionFrame(c.kind, a, b, 0.5, 10);
        for (const auto& [at, colour] : c.probes) EXPECT_EQ(FramePixel(at.first, at.second), colour);
        // Every kind gets a new game. Ending the round with SetUp leaves one live fixture for the
        // TearDown that gtest calls after the test body.
        TearDown();
        SetUp();
    }
}

TEST_F(SurfaceTest, ARoomChangeWithATransitionPlaysItAndFreesItsSurfaces) {
    pack::GameResources game = test::Game({test::Object({})}, {test::Room({}), test::Room({})});
    game.rooms.slots[0]->record.creation_code = "transition_kind = 21; transition_steps = 3; room_goto_next()";
    // The second room's creation code sees both surfaces alive, so they are made before it runs
    // and must not be freed until the transition has been drawn.
    game.rooms.slots[1]->record.creation_code = "trace(room, transition_kind, surface_exists(0), surface_exists(1))";
    // Blue in script order, which is what the last probe expects once the new room is on the
    // screen.
    game.rooms.slots[1]->record.background_colour = 0xFF0000;
    Start(game);
    EXPECT_EQ(TraceText(), "1 21 1 1");
    ASSERT_TRUE(Steps(1));
    EXPECT_FALSE(GetSurface(0));
    EXPECT_FALSE(GetSurface(1));
    EXPECT_EQ(FramePixel(5, 5), kBlue);
}

}  // namespace
}  // namespace quillon
