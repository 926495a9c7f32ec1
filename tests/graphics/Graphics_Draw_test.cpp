// Pixels the renderer really produced: games draw in their draw events, headless on the
// offscreen OpenGL driver, and the frame is read back inside shapes, away from edges.
#include <gtest/gtest.h>

#include "graphics/Frame_Probe.h"
#include "runtime/Game_Fixture.h"

namespace quillon {
namespace {

using test::CodeEvent;
using test::FromScript;
using test::Rgb;
using test::kBlack, test::kBlue, test::kGreen, test::kRed, test::kWhite;

// The script number is 0xC0C0C0, so this is (192, 192, 192). Probes expect it wherever a case
// should have left the room's background untouched.
constexpr Rgb kRoomColour = FromScript(12632256);

// A solid image of the given size, one colour per quadrant (top-left, top-right,
// bottom-left, bottom-right), 0xAARRGGBB.
pack::ImageRecord Quadrants(int w, int h, const std::array<uint32_t, 4>& colours) {
    pack::ImageRecord image;
    image.width = w;
    image.height = h;
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            // The lower half adds 2 to the index and the right half adds 1. In an 8 x 8 image (5,
            // 2) takes colour 1, top-right, and (5, 6) takes colour 3, bottom-right.
            const uint32_t c = colours[size_t((y >= h / 2) * 2 + (x >= w / 2))];
            // The low byte goes first, so 0xFFFF0000 is stored as 00 00 FF FF: blue, green, red,
            // alpha. This is the same order ImagePixel reads back.
            image.pixels.insert(image.pixels.end(), {uint8_t(c), uint8_t(c >> 8), uint8_t(c >> 16), uint8_t(c >> 24)});
        }
    }
    return image;
}

// Opaque red, full green, blue and white. Four different corners let a probe tell a shifted,
// flipped or turned image from a correct one.
constexpr std::array<uint32_t, 4> kQuadColours = {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFFFFFFFF};

// One expected colour at one frame position, counted from the top-left corner.
struct Probe {
    int x, y;
    Rgb colour;
};

// A script and the colours it should leave behind. The name only labels failures, through
// SCOPED_TRACE.
struct ShapeCase {
    const char* name;
    std::string code;
    std::vector<Probe> probes;
};

// Draw builds a small game around a script and runs it for one step, then Pixel reads the frame
// that step left. Check does both for a table of cases, while a test that needs the trace as well
// calls Draw itself. The pixels have to be read before the fixture is torn down or another game is
// started.
class DrawTest : public test::GameTest {
protected:
    // Each case in a fresh game: its drawing, then the colours at its probes.
    void Check(const std::vector<ShapeCase>& cases) {
        for (const ShapeCase& c : cases) {
            SCOPED_TRACE(c.name);
            Draw(c.code);
            for (const Probe& p : c.probes) EXPECT_EQ(Pixel(p.x, p.y), p.colour) << "at " << p.x << ", " << p.y;
            // The fixture's own cycle is run by hand between cases, so no colour, alpha or blend
            // mode set by one script reaches the next. The order matters: the last SetUp leaves a
            // live fixture for the TearDown that the test framework calls after the test.
            TearDown();
            SetUp();
        }
    }

    // One room of 64 x 64 with one instance drawing `code`, one sprite (8 x 8 quadrants,
    // origin 4, 4) and one background (the same quadrants, 16 x 16). One step draws.
    void Draw(const std::string& code, const std::string& roomCode = "") {
        pack::GameResources game = test::Game({test::Object({CodeEvent(8, 0, code)})}, {test::Room({0})});
        pack::RoomRecord& room = game.rooms.slots[0]->record;
        room.width = room.height = 64;
        // Code given here belongs to the room and not to the instance's draw event.
        // ColourArithmetic uses it to trace values without drawing a shape.
        room.creation_code = roomCode;
        pack::SpriteRecord sprite;
        sprite.origin_x = sprite.origin_y = 4;
        sprite.subimages = {Quadrants(8, 8, kQuadColours)};
        pack::MaskRecord mask;
        // The mask matches the 8 x 8 image: right and bottom are the last column and row, 7, not
        // the size, and the 64 entries are one per pixel, all set.
        mask.width = mask.height = 8;
        mask.right = mask.bottom = 7;
        mask.bits.assign(64, 1);
        sprite.masks = {mask};
        // Scripts in the cases refer to the two resources by these names, spr and bg, so renaming
        // one breaks the scripts and not the build.
        game.sprites.slots.push_back(pack::Named<pack::SpriteRecord>{"spr", sprite});
        pack::BackgroundRecord background;
        background.image = Quadrants(16, 16, kQuadColours);
        game.backgrounds.slots.push_back(pack::Named<pack::BackgroundRecord>{"bg", background});
        Start(game);
        // ASSERT_TRUE leaves only this function, which has to return void for that. The caller
        // goes on to its probes and reports those as well.
        ASSERT_TRUE(Steps(1));
    }

    static Rgb Pixel(int x, int y) { return test::FramePixel(x, y); }
};



// Each shape is probed inside, to show that it is filled in the right colour, and most also just
// outside, to show where it stops. Probes on curves and slanted edges keep a few pixels away from
// the border, where rasterising could go either way.
TEST_F(DrawTest, EachPrimitiveFillsItsInteriorInTheDrawingColour) {
    // Rectangle corners are inclusive: with a right edge of 30, x = 30 is red and 31 is
    // background. For the circle of radius 10 about (32, 32), (40, 40) lies within the bounding
    // square but about 11.3 from the centre, so it stays background. The triangle's long side is x
    // + y = 60, which puts (25, 20) inside and (45, 45) outside. The line of width 6 reaches about
    // 3 to either side of y = 30, so 28 and 31 are covered and 35 is not.
    const std::vector<ShapeCase> cases = {
        {"filled rectangle", "draw_set_color(c_red); draw_rectangle(10, 10, 30, 20, false)",
         {{11, 11, kRed}, {30, 20, kRed}, {31, 15, kRoomColour}, {20, 21, kRoomColour}}},
        {"outlined rectangle covers its last column and row",
         "draw_set_color(c_blue); draw_rectangle(10, 10, 20, 20, true)",
         {{10, 15, kBlue}, {20, 15, kBlue}, {15, 20, kBlue}, {15, 15, kRoomColour}}},
        {"circle", "draw_set_color(c_green); draw_circle(32, 32, 10, false)",
         {{32, 32, kGreen}, {32, 25, kGreen}, {38, 32, kGreen}, {32, 44, kRoomColour}, {40, 40, kRoomColour}}},
        {"outlined circle leaves its middle", "draw_set_color(c_green); draw_circle(32, 32, 10, true)",
         {{32, 32, kRoomColour}}},
        {"ellipse", "draw_set_color(c_red); draw_ellipse(10, 20, 50, 30, false)",
         {{30, 25, kRed}, {13, 25, kRed}, {30, 18, kRoomColour}, {30, 32, kRoomColour}}},
        {"triangle", "draw_set_color(c_blue); draw_triangle(10, 10, 50, 10, 10, 50, false)",
         {{15, 15, kBlue}, {25, 20, kBlue}, {45, 45, kRoomColour}}},
        {"rounded rectangle", "draw_set_color(c_red); draw_roundrect(10, 10, 50, 40, false)",
         {{30, 25, kRed}, {12, 25, kRed}, {30, 39, kRed}, {10, 10, kRoomColour}}},
        {"thick line", "draw_set_color(c_blue); draw_line_width(10, 30, 50, 30, 6)",
         {{30, 28, kBlue}, {30, 31, kBlue}, {30, 35, kRoomColour}}},
        {"line", "draw_set_color(c_red); draw_line(10, 30, 50, 30)", {{20, 30, kRed}, {20, 32, kRoomColour}}},
        {"point", "draw_set_color(c_red); draw_point(7, 9)", {{7, 9, kRed}, {8, 9, kRoomColour}}},
        {"arrow head", "draw_set_color(c_blue); draw_arrow(10, 30, 50, 30, 12)",
         {{45, 30, kBlue}, {43, 32, kBlue}, {20, 33, kRoomColour}}},
        {"clear", "draw_clear(c_blue)", {{0, 0, kBlue}, {63, 63, kBlue}}},
        {"healthbar filled to half from the left",
         "draw_healthbar(10, 10, 50, 20, 50, c_black, c_red, c_red, 0, true, false)",
         {{15, 15, kRed}, {45, 15, kBlack}}},
        {"button", "draw_set_color(c_blue); draw_button(10, 10, 50, 50, true)",
         {{11, 20, kWhite}, {49, 40, FromScript(8421504)}, {30, 30, kBlue}}},
        {"primitive list, a fan", "draw_set_color(c_red); draw_primitive_begin(pr_trianglefan);"
                                  "draw_vertex(10, 10); draw_vertex(40, 10); draw_vertex(40, 40); draw_vertex(10, 40);"
                                  "draw_primitive_end()",
         {{25, 25, kRed}, {45, 25, kRoomColour}}},
        {"list vertices past 1001 are ignored",
         "draw_set_color(c_red); draw_primitive_begin(pr_trianglelist); repeat (1001) draw_vertex(0, 0);"
         "draw_vertex(0, 0); draw_vertex(63, 0); draw_vertex(0, 63); draw_primitive_end()",
         {{10, 10, kRoomColour}}},
        {"colour interpolated along a rectangle",
         "draw_rectangle_color(0, 0, 63, 63, c_red, c_red, c_red, c_red, false)", {{32, 32, kRed}}},
    };
    // The button case reads three parts: a white left edge, a right edge of 8421504, which is
    // (128, 128, 128), and a middle in the drawing colour.
    Check(cases);
}

// Every script clears the frame first, so the destination colour of the blend is known, and covers
// the whole room, except for the sprite case. None of them puts alpha or blend mode back; they
// depend on the new game Check starts for each case.
TEST_F(DrawTest, AlphaAndBlendModesMixWithTheBackground) {
    // Half of white over black is 127.5 and reads back as 128. Adding lime to red gives (255, 255,
    // 0), and subtracting red from white leaves (0, 255, 255). The maximum is taken per channel,
    // so red against (100, 100, 100) gives (255, 100, 100). With factors zero and one the source
    // vanishes and the blue stays. In the sprite case a drawing alpha of 0 would leave black if it
    // applied.
    const std::vector<ShapeCase> cases = {
        {"half alpha over black", "draw_clear(c_black); draw_set_alpha(0.5); draw_set_color(c_white);"
                                  "draw_rectangle(0, 0, 63, 63, false)",
         {{32, 32, {128, 128, 128}}}},
        {"add", "draw_clear(c_red); draw_set_blend_mode(bm_add); draw_set_color(c_lime);"
                "draw_rectangle(0, 0, 63, 63, false)",
         {{32, 32, {255, 255, 0}}}},
        {"subtract", "draw_clear(c_white); draw_set_blend_mode(bm_subtract); draw_set_color(c_red);"
                     "draw_rectangle(0, 0, 63, 63, false)",
         {{32, 32, {0, 255, 255}}}},
        {"max", "draw_clear(make_color_rgb(100, 100, 100)); draw_set_blend_mode(bm_max); draw_set_color(c_red);"
                "draw_rectangle(0, 0, 63, 63, false)",
         {{32, 32, {255, 100, 100}}}},
        {"explicit factors: destination only", "draw_clear(c_blue); draw_set_blend_mode_ext(bm_zero, bm_one);"
                                               "draw_set_color(c_red); draw_rectangle(0, 0, 63, 63, false)",
         {{32, 32, kBlue}}},
        {"sprites ignore the drawing alpha", "draw_clear(c_black); draw_set_alpha(0); draw_sprite(spr, 0, 20, 20)",
         {{18, 18, kRed}}},
    };
    Check(cases);
}

// With the origin at (4, 4), a sprite at (20, 20) covers 16 to 23 on both axes and its quadrants
// meet at 20. Doubled at (32, 32) it covers 24 to 39. A quarter turn counter-clockwise brings the
// top-right green to the top-left.
TEST_F(DrawTest, SpritesAreDrawnAboutTheirOriginScaledAndTurned) {
    // The sprite's green is full 255, unlike kGreen, which is 128, so it gets its own name here.
    const Rgb red = kRed, green{0, 255, 0}, blue = kBlue, white = kWhite;
    // Blending multiplies channels: white by red is red, blue by red is black. Tiles of 16
    // starting at 8 also start at -8 and 56, so (0, 0) falls in a white quadrant and (63, 63) in a
    // red one. At 20.75 the sprite spans 16.75 to 24.75: the centre of pixel 16 is 16.5, outside,
    // and that of 24 is 24.5, inside. The colours change at 20.75, between the centres of pixels
    // 20 and 21.
    const std::vector<ShapeCase> cases = {
        {"plain: the origin lands on the position", "draw_sprite(spr, 0, 20, 20)",
         {{16, 16, red}, {19, 19, red}, {20, 19, green}, {19, 20, blue}, {23, 23, white}, {24, 24, kRoomColour},
          {15, 15, kRoomColour}}},
        {"scaled twice about the origin", "draw_sprite_ext(spr, 0, 32, 32, 2, 2, 0, c_white, 1)",
         {{25, 25, red}, {38, 25, green}, {25, 38, blue}, {38, 38, white}, {23, 32, kRoomColour}}},
        {"turned by 90 degrees counter-clockwise", "draw_sprite_ext(spr, 0, 32, 32, 2, 2, 90, c_white, 1)",
         {{25, 25, green}, {38, 25, white}, {25, 38, red}, {38, 38, blue}}},
        {"blended with a colour", "draw_sprite_ext(spr, 0, 32, 32, 1, 1, 0, c_red, 1)",
         {{34, 34, red}, {29, 33, kBlack}}},
        {"stretched ignores the origin", "draw_sprite_stretched(spr, 0, 0, 0, 64, 64)",
         {{10, 10, red}, {50, 10, green}, {10, 50, blue}, {50, 50, white}}},
        {"a part", "draw_sprite_part(spr, 0, 4, 0, 4, 4, 40, 40)",
         {{41, 41, green}, {43, 43, green}, {44, 44, kRoomColour}}},
        {"tiled backgrounds cover the room", "draw_background_tiled(bg, 8, 8)",
         {{0, 0, white}, {8, 8, red}, {16, 8, green}, {8, 16, blue}, {63, 63, red}, {24, 24, red}}},
        {"unknown sprite draws nothing", "draw_sprite(99, 0, 20, 20)", {{20, 20, kRoomColour}}},
        // Plain sprites and blended ones go different ways through the renderer; both
        // cover the pixels whose centres lie inside and take the texel under each centre.
        {"between pixels", "draw_sprite(spr, 0, 20.75, 20.75)",
         {{16, 16, kRoomColour}, {17, 17, red}, {20, 20, red}, {21, 20, green}, {20, 21, blue}, {24, 24, white},
          {25, 25, kRoomColour}}},
        {"between pixels, blended", "draw_sprite_ext(spr, 0, 20.75, 20.75, 1, 1, 0, c_yellow, 1)",
         {{16, 16, kRoomColour}, {17, 17, red}, {20, 20, red}, {21, 20, green}, {20, 21, kBlack},
          {24, 24, {255, 255, 0}}, {25, 25, kRoomColour}}},

        {"textured lists clamp by default", "draw_set_color(c_white); draw_primitive_begin_texture(pr_trianglestrip, sprite_get_texture(spr, 0));"
                                            "draw_vertex_texture(0, 0, 0, 0); draw_vertex_texture(64, 0, 2, 0);"
                                            "draw_vertex_texture(0, 64, 0, 2); draw_vertex_texture(64, 64, 2, 2);"
                                            "draw_primitive_end()",
         {{8, 8, red}, {40, 8, green}, {40, 40, white}}},
        {"and repeat when asked", "draw_set_color(c_white); texture_set_repeat(true);"
                                  "draw_primitive_begin_texture(pr_trianglestrip, sprite_get_texture(spr, 0));"
                                  "draw_vertex_texture(0, 0, 0, 0); draw_vertex_texture(64, 0, 2, 0);"
                                  "draw_vertex_texture(0, 64, 0, 2); draw_vertex_texture(64, 64, 2, 2);"
                                  "draw_primitive_end()",
         {{8, 8, red}, {40, 8, red}, {40, 40, red}, {56, 8, green}}},
    };
    // In the two textured cases coordinates run from 0 to 2 over 64 pixels, so one copy of the
    // texture takes 32. Pixel 40 is at about 1.27: clamped it shows the right edge, green, and
    // repeated it wraps to 0.27, red. Pixel 56 wraps to about 0.77, green again.
    Check(cases);
}

// A texture is on the device from its upload and never paged out: preloading and
// priorities return nothing, report nothing and leave the texture as it is.
TEST_F(DrawTest, PreloadingAndPrioritiesLeaveTexturesAsTheyAre) {
    Draw("t = sprite_get_texture(spr, 0);"
         "trace(texture_preload(t), texture_set_priority(t, 5), texture_set_priority(t, -1), texture_preload(-1),"
         "      texture_set_priority(99, 1), texture_exists(t), texture_get_width(t));"
         "draw_sprite(spr, 0, 20, 20)");
    // Trace().back() needs at least one entry, so an empty trace has to end the test here.
    ASSERT_FALSE(Trace().empty());
    // Five zeros from the preload and priority calls, also for the ids -1 and 99, then the
    // texture's existence and width read after them.
    EXPECT_EQ(Trace().back(), "0 0 0 0 0 1 1");
    // Opposite corners of the sprite, drawn after those calls in the same script.
    EXPECT_EQ(Pixel(16, 16), kRed);
    EXPECT_EQ(Pixel(23, 23), kWhite);
}

// The grid spans 8 to 39 on both axes with cells meeting at 24, so (30, 10) lies in cell (1, 0)
// and (10, 30) in cell (0, 1). The probes at 7 and 41 lie just beyond it.
TEST_F(DrawTest, MotionGridsShowFreeCellsGreenAndForbiddenOnesRedInTheDrawingAlpha) {
    // Cells of 16 x 16 from (8, 8); (1, 0) and (0, 1) forbidden.
    const std::string grid = "g = mp_grid_create(8, 8, 2, 2, 16, 16); mp_grid_add_cell(g, 1, 0);"
                             "mp_grid_add_cell(g, 0, 1); draw_clear(c_black);";
    // The shared script ends by clearing to black, which replaces the room colour as the untouched
    // background.
    const Rgb outside = kBlack, red = kRed;
    // Free cells use the darker green of 128, so half alpha over black gives 64, while red's 255
    // gives 128.
    const std::vector<ShapeCase> cases = {
        {"opaque", grid + "mp_grid_draw(g)",
         {{9, 9, kGreen}, {23, 23, kGreen}, {30, 10, red}, {10, 30, red}, {30, 30, kGreen}, {7, 7, outside},
          {41, 41, outside}}},
        {"half alpha", grid + "draw_set_alpha(0.5); mp_grid_draw(g)",
         {{9, 9, {0, 64, 0}}, {30, 10, {128, 0, 0}}, {7, 7, outside}}},
        {"an unknown grid draws nothing", grid + "mp_grid_draw(g + 1); mp_grid_draw(-1)", {{9, 9, outside}}},
    };
    Check(cases);
}

TEST_F(DrawTest, ColourArithmetic) {
    // Each trace call becomes one part of the text compared below, joined by bars, so the order of
    // the calls is part of the expectation.
    Draw("", "trace(make_color_rgb(300, 0, 0), make_color_hsv(0, 255, 255), make_color_hsv(85, 255, 255),"
         "color_get_red(c_orange), color_get_green(c_orange), color_get_blue(c_orange),"
         "color_get_hue(c_lime), color_get_saturation(c_gray), color_get_value(c_gray),"
         "merge_color(c_black, c_white, 0.5));"
         "draw_set_alpha(2); trace(draw_get_alpha()); draw_set_alpha(-1); trace(draw_get_alpha());"
         "draw_set_color(c_orange); trace(draw_get_color());"
         "draw_clear(c_orange); trace(draw_getpixel(5, 5))");
    // 300 is clamped to 255, not wrapped to 44. Hue runs over 0 to 255, so 85, a third of the
    // circle, is green, 65280. Orange is 64 * 65536 + 160 * 256 + 255 = 4235519, and the last
    // value shows that it survives being drawn and read back. Halfway from black to white is 128
    // per channel, 8421504. Alphas of 2 and -1 are held at 1 and 0.
    EXPECT_EQ(TraceText(), "300 255 65280 255 160 64 85 0 128 8421504 | 1 | 0 | 4235519 | 4235519");
}

}  // namespace
}  // namespace quillon
