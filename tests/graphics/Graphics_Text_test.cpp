// Text: line breaks, wrapping and measuring with a game font whose metrics are known,
// the pixels of drawn text inside known-filled glyph areas, and glyph sheets rendered
// from system fonts.
#include <gtest/gtest.h>

#include <numeric>

#include "graphics/Frame_Probe.h"
#include "graphics/Graphics_D3D.h"
#include "graphics/Graphics_Text.h"
#include "platform/Platform_Font.h"
#include "runtime/Game_Fixture.h"

namespace quillon {
namespace {

using test::CodeEvent;
using test::FromScript;
using test::Rgb;
using test::kRed, test::kLime, test::kWhite;

// 12632256 is 0xC0C0C0, the room's grey background. A probe that expects it checks that nothing
// was drawn there.
constexpr Rgb kRoomColour = FromScript(12632256);

// The test font: characters 32 ... 127, all 10 high and advancing 8, except 'i' (4);
// 'A' and 'B' are solid 6 x 10 blocks drawn one pixel right of the pen, every other
// glyph points at an empty part of the sheet.
RGlyphTable TestGlyphs() {
    // Characters outside 32 ... 127 keep all-zero glyphs. The others start on the empty part at x
    // = 16, and only 'A' and 'B' are moved onto filled blocks.
    RGlyphTable glyphs{};
    for (int c = 32; c <= 127; ++c) glyphs[size_t(c)] = {16, 0, 6, 10, 8, 1};
    // One narrower character makes a width computed as count * 8 come out wrong.
    glyphs['i'].shift = 4;
    glyphs['A'].x = 0;
    glyphs['B'].x = 8;
    return glyphs;
}

pack::FontRecord TestFontRecord() {
    pack::FontRecord font;
    font.name = "Test";
    font.first = 32;
    font.last = 127;
    const RGlyphTable glyphs = TestGlyphs();
    for (size_t c = 0; c < 256; ++c) {
        const RGlyph& g = glyphs[c];
        font.glyphs[c] = {g.x, g.y, g.w, g.h, g.shift, g.offset};
    }
    font.sheet_width = 32;
    font.sheet_height = 16;
    font.sheet.assign(32 * 16, 0);
    for (int y = 0; y < 10; ++y) {
        // Columns 0 ... 5 are 'A' and 8 ... 13 are 'B'. The empty columns 6 and 7 keep the two
        // blocks apart on the sheet.
        for (int x = 0; x < 14; ++x) font.sheet[size_t(y * 32 + x)] = x == 6 || x == 7 ? 0 : 255;
    }
    return font;
}

// A line end of two characters (\r\n) counts as one break, while two hashes leave an empty line
// between them. A break at the very end adds no line, so "A#" gives one line; "#" gives one empty
// line and "" gives none. The backslash is dropped only in front of a hash.
TEST(TextLayout, LinesBreakAtHashesAndLineEndsButNotAtEscapedHashes) {
    const struct {
        const char* text;
        std::vector<std::string> lines;
    } cases[] = {
        {"A#B", {"A", "B"}},
        {"A\\#B", {"A#B"}},
        {"A\r\nB", {"A", "B"}},
        {"A\nB\rC", {"A", "B", "C"}},
        {"A##B", {"A", "", "B"}},
        {"A#", {"A"}},
        {"#", {""}},
        {"", {}},
        {"back\\slash", {"back\\slash"}},
    };
    for (const auto& c : cases) EXPECT_EQ(SplitTextLines(c.text), c.lines) << c.text;
}

TEST(TextLayout, WrappingKeepsSeparatorsWithTheirWordsAndNeverSplitsAWord) {
    // Each character is 8 wide and a trailing space counts. At width 40 "AB AB " would take 48, so
    // the line breaks after the first "AB ", and the remaining "AB AB" fits at exactly 40. At 48
    // the first two words fit with their space. A word wider than the limit keeps its line whole,
    // a hyphen also ends a word, and -1 turns wrapping off.
    const RGlyphTable glyphs = TestGlyphs();
    RTextFont font;
    // The font only points at the table, so the table must outlive it.
    font.glyphs = &glyphs;
    const struct {
        const char* text;
        double width;
        std::vector<std::string> lines;
    } cases[] = {
        {"AB AB AB", 40, {"AB ", "AB AB"}},
        {"AB AB AB", 48, {"AB AB ", "AB"}},
        {"AB AB AB", 64, {"AB AB AB"}},
        {"AAAAAAAA B", 20, {"AAAAAAAA ", "B"}},
        {"A-B-C", 16, {"A-", "B-", "C"}},
        {"AB AB#AB", 100, {"AB AB", "AB"}},
        {"A##B", 10, {"A", "", "B"}},
        {"AB AB AB", -1, {"AB AB AB"}},
    };
    for (const auto& c : cases) EXPECT_EQ(LayoutText(font, c.text, c.width), c.lines) << c.text << " in " << c.width;
}

struct Probe {
    int x, y;
    Rgb colour;
};

// Draw builds a whole game around two pieces of script and runs one step; Check adds the usual
// font and colour, compares single pixels of the frame and then renews the fixture, so that
// several checks fit into one test.
class TextTest : public test::GameTest {
protected:
    // One room of 64 x 64 with an instance running `create` once and drawing `code`, the
    // test font (font 0) and a sprite (0) of 8 x 8 whose columns 2 ... 5 are red, the
    // rest transparent.
    void Draw(const std::string& code, const std::string& create = "") {
        pack::GameResources game =
            test::Game({test::Object({CodeEvent(0, 0, create), CodeEvent(8, 0, code)})}, {test::Room({0})});
        game.rooms.slots[0]->record.width = game.rooms.slots[0]->record.height = 64;
        // Scripts refer to the font and the sprite by these resource names, fnt and spr.
        game.fonts.slots.push_back(pack::Named<pack::FontRecord>{"fnt", TestFontRecord()});
        pack::SpriteRecord sprite = test::SquareSprite(8, 0);
        for (size_t i = 0; i < 64; ++i) {
            // The image is 8 wide, so i % 8 is the column. The empty columns on both sides let the
            // sprite font tests tell a trimmed glyph from a whole subimage.
            const bool filled = i % 8 >= 2 && i % 8 <= 5;
            const uint8_t pixel[4] = {0, 0, uint8_t(filled ? 255 : 0), uint8_t(filled ? 255 : 0)};
            std::copy(pixel, pixel + 4, sprite.subimages[0].pixels.begin() + ptrdiff_t(i * 4));
        }
        game.sprites.slots.push_back(pack::Named<pack::SpriteRecord>{"spr", sprite});
        Start(game);
        ASSERT_TRUE(Steps(1));
    }

    void Check(const char* name, const std::string& code, const std::vector<Probe>& probes) {
        SCOPED_TRACE(name);
        // The defaults come first so that the code under test can override them, as the lime check
        // does.
        Draw("draw_set_font(fnt); draw_set_color(c_red);" + code);
        for (const Probe& p : probes) EXPECT_EQ(test::FramePixel(p.x, p.y), p.colour) << "at " << p.x << ", " << p.y;
        // The next Check needs a new game, and gtest's own TearDown needs a fixture that is set
        // up.
        TearDown();
        SetUp();
    }
};

TEST_F(TextTest, MeasuresWithTheGameFont) {
    // The widest line counts, so "Ai#ABAB" is 32 and not 12. Character 200 is outside the font and
    // advances like a space, giving 24. The number 2.5 becomes "2.50" and 1/3 becomes "0.33", four
    // characters or 32 each. With separation 15 two lines are 15 + 10 = 25 high, and with -1 they
    // use the font's own 10. The 72 is eight letters and the space kept with them. An empty string
    // measures 1 x 1.
    Draw("", "draw_set_font(fnt);"
         "trace(string_width(\"AB\"), string_height(\"AB\"), string_width(\"\"), string_height(\"\"));"
         "trace(string_width(\"Ai#ABAB\"), string_height(\"A#B\"), string_height(\"A##B\"), string_height(\"A\\#B\"));"
         "trace(string_width(\"A\" + chr(200) + \"B\"), string_width(5), string_width(2.5), string_width(1/3));"
         "trace(string_width_ext(\"AB AB AB\", 30, 40), string_height_ext(\"AB AB AB\", 15, 40),"
         "      string_height_ext(\"A#B\", -1, -1), string_width_ext(\"AAAAAAAA B\", -1, 20));");
    EXPECT_EQ(TraceText(), "16 10 1 1 | 32 20 30 10 | 24 8 32 32 | 40 25 20 72");
}

TEST_F(TextTest, ADeletedOrUnknownFontMeasuresWithTheDefaultFont) {
    // Font -1 gives the reference size. The font is deleted while it is selected, and 57 was never
    // made; both must measure the same as the reference. The check h > 10 rules out the test font,
    // which is exactly 10 high.
    Draw("", "draw_set_font(-1); w = string_width(\"Hello\"); h = string_height(\"Hello\");"
         "draw_set_font(fnt); font_delete(fnt); trace(string_width(\"Hello\") == w, string_height(\"Hello\") == h);"
         "draw_set_font(57); trace(string_width(\"Hello\") == w, h > 10, w > 20)");
    EXPECT_EQ(TraceText(), "1 1 | 1 1 1");
}

TEST_F(TextTest, GlyphsFillTheirRectanglesAtThePen) {
    // With the pen at 10, 'A' fills x = 11 ... 16 and y = 10 ... 19. The pen moves on to 18, so
    // 'B' fills 19 ... 24, and 17 lies in the gap.
    Check("plain", "draw_text(10, 10, \"AB\")",
          {{13, 14, kRed}, {11, 10, kRed}, {16, 19, kRed}, {17, 14, kRoomColour}, {21, 14, kRed},
           {10, 14, kRoomColour}, {13, 20, kRoomColour}, {26, 14, kRoomColour}});
    Check("in the drawing colour", "draw_set_color(c_lime); draw_text(10, 10, \"A\")", {{13, 14, kLime}});
    Check("a hash breaks the line", "draw_text(10, 10, \"A#B\")",
          {{13, 14, kRed}, {13, 24, kRed}, {21, 14, kRoomColour}});
    // The hash takes up its 8 pixels without showing, because its glyph is empty. 'B' therefore
    // starts from pen 26 and fills 27 ... 32.
    Check("an escaped hash is drawn in line", "draw_text(10, 10, \"A\\#B\")",
          {{13, 14, kRed}, {29, 14, kRed}, {13, 24, kRoomColour}});
    Check("a character outside the font advances by a space and is not drawn",
          "draw_text(10, 10, \"A\" + chr(200) + \"B\")", {{19, 14, kRoomColour}, {29, 14, kRed}});
    // The line is 16 wide, so centring on 32 starts the pen at 24. Right alignment at 40 below
    // gives the same start.
    Check("centred", "draw_set_halign(fa_center); draw_text(32, 10, \"AB\")",
          {{27, 14, kRed}, {35, 14, kRed}, {22, 14, kRoomColour}, {40, 14, kRoomColour}});
    Check("right", "draw_set_halign(fa_right); draw_text(40, 10, \"AB\")",
          {{27, 14, kRed}, {35, 14, kRed}, {40, 14, kRoomColour}});
    Check("any other alignment is left", "draw_set_halign(7); draw_text(10, 10, \"AB\")", {{13, 14, kRed}});
    // The text is 10 high, so the middle at 30 puts it on rows 25 ... 34, and the bottom at 30 on
    // rows 20 ... 29.
    Check("middle", "draw_set_valign(fa_middle); draw_text(10, 30, \"A\")",
          {{13, 25, kRed}, {13, 34, kRed}, {13, 24, kRoomColour}, {13, 35, kRoomColour}});
    Check("bottom", "draw_set_valign(fa_bottom); draw_text(10, 30, \"A\")",
          {{13, 20, kRed}, {13, 29, kRed}, {13, 31, kRoomColour}});
    // The separation is measured from line top to line top: the second line starts at 30, and row
    // 24 stays empty.
    Check("line separation", "draw_text_ext(10, 10, \"A#B\", 20, -1)",
          {{13, 14, kRed}, {13, 24, kRoomColour}, {13, 34, kRed}});
    Check("wrapped", "draw_text_ext(10, 10, \"A B\", -1, 10)", {{13, 14, kRed}, {13, 24, kRed}, {29, 14, kRoomColour}});
}

TEST_F(TextTest, TransformedTextScalesAndTurnsAboutThePen) {
    // The glyph's offset is scaled as well: 'A' starts 2 pixels right of the pen and fills x = 12
    // ... 23, y = 10 ... 29.
    Check("scaled twice", "draw_text_transformed(10, 10, \"A\", 2, 2, 0)",
          {{12, 10, kRed}, {23, 29, kRed}, {24, 20, kRoomColour}, {20, 30, kRoomColour}});
    // Along the line, x becomes upward distance from 50, and the glyph's height runs right from
    // 20. 'A' lies around y = 43 ... 48 and 'B' around 35 ... 40, with the gap at 42.
    Check("turned a quarter: the line runs upwards", "draw_text_transformed(20, 50, \"AB\", 1, 1, 90)",
          {{25, 46, kRed}, {25, 38, kRed}, {25, 42, kRoomColour}, {25, 51, kRoomColour}});
    // Centring uses the scaled width of 16, so the pen starts at 24 and the block fills 26 ... 37.
    Check("centred and scaled", "draw_set_halign(fa_center); draw_text_transformed(32, 10, \"A\", 2, 1, 0)",
          {{26, 14, kRed}, {35, 14, kRed}, {24, 14, kRoomColour}, {38, 14, kRoomColour}});
    Check("extended and turned: the second line lies to the right",
          "draw_text_ext_transformed(20, 50, \"A#B\", 12, -1, 1, 1, 90)", {{25, 46, kRed}, {37, 46, kRed}});
}

TEST_F(TextTest, ColourGradientsRunAlongEachLine) {
    // The four colours go round the line from its top left corner: top right, bottom right, bottom
    // left. Red is thus on the left and blue on the right, top and bottom alike.
    Draw("draw_set_font(fnt); draw_text_color(10, 10, \"AB\", c_red, c_blue, c_blue, c_red, 1);"
         "draw_text_ext_color(10, 30, \"A#A\", -1, -1, c_lime, c_lime, c_lime, c_lime, 1)");
    const Rgb left = test::FramePixel(11, 14), right = test::FramePixel(24, 14);
    // The probes lie just inside the ends of a 16 pixel line, where about a tenth of the other
    // colour is already mixed in, so the limits leave room for it.
    EXPECT_GT(left.r, 200);
    EXPECT_LT(left.b, 60);
    EXPECT_LT(right.r, 60);
    EXPECT_GT(right.b, 200);
    EXPECT_EQ(test::FramePixel(13, 34), kLime);
    EXPECT_EQ(test::FramePixel(13, 44), kLime);
}

TEST_F(TextTest, SpriteFontsDrawTheSubimagesAtThePen) {
    // The opaque part is 4 wide and the separation 1, so each letter advances 5. The first fills
    // 20 ... 23 and the second starts at 25. A wrong string_width paints the frame black, which
    // makes the red probes fail too.
    Check("proportional: the opaque columns start at the pen",
          "f = font_add_sprite(spr, ord(\"A\"), true, 1); draw_set_font(f);"
          "draw_text(20, 20, \"AA\"); if (string_width(\"AA\") != 10) draw_clear(c_black)",
          {{20, 24, kRed}, {23, 24, kRed}, {19, 24, kRoomColour}, {24, 24, kRoomColour}, {25, 24, kRed}});
    // Here each letter advances the full 8, and the transparent margin of 2 stays: red runs over
    // 22 ... 25 and 30 ... 33.
    Check("fixed width: the whole subimage advances",
          "f = font_add_sprite(spr, ord(\"A\"), false, 0); draw_set_font(f);"
          "draw_text(20, 20, \"AA\"); if (string_width(\"AA\") != 16) draw_clear(c_black)",
          {{22, 24, kRed}, {30, 24, kRed}, {27, 24, kRoomColour}});
}

TEST(GlyphSheet, SystemFontsRenderIntoASquareEnoughPowerOfTwoSheet) {
    const RGlyphSheet sheet = RenderGlyphSheet("Arial", 12, false, false, 32, 127);
    ASSERT_GT(sheet.height, 0);
    EXPECT_GE(sheet.width, sheet.height);
    // A power of two has a single bit set, so the AND with the number below it is 0.
    EXPECT_EQ(sheet.width & (sheet.width - 1), 0);
    EXPECT_EQ(sheet.coverage.size(), size_t(sheet.width) * size_t(sheet.height));
    const auto coverage = [&](int c) {
        const RGlyph& g = sheet.glyphs[size_t(c)];
        int sum = 0;
        for (int y = g.y; y < g.y + g.h; ++y) {
            for (int x = g.x; x < g.x + g.w; ++x) sum += sheet.coverage[size_t(y * sheet.width + x)];
        }
        return sum;
    };
    for (int c = 32; c <= 127; ++c) {
        const RGlyph& g = sheet.glyphs[size_t(c)];
        EXPECT_LE(g.x + g.w, sheet.width) << c;
        EXPECT_LE(g.y + g.h, sheet.height) << c;
        EXPECT_EQ(g.h, sheet.glyphs[32].h) << c;
    }
    EXPECT_GT(coverage('W'), 255 * 10);
    EXPECT_EQ(coverage(' '), 0);
    EXPECT_GT(sheet.glyphs['W'].shift, sheet.glyphs['i'].shift);
    const int total = std::accumulate(sheet.coverage.begin(), sheet.coverage.end(), 0);
    // Ink outside the rectangles would make the sheet's total larger than this sum, and ink inside
    // two overlapping ones would make it smaller.
    EXPECT_EQ(total, [&] {
        int sum = 0;
        for (int c = 32; c <= 127; ++c) sum += coverage(c);
        return sum;
    }()) << "no glyph spills outside its rectangle";

    const RGlyphSheet bold = RenderGlyphSheet("Arial", 12, true, false, 32, 127);
    EXPECT_GT(std::accumulate(bold.coverage.begin(), bold.coverage.end(), 0), total);
}

TEST(GlyphSheet, UnknownFamiliesFallBackByKind) {
    // Equal advances for every character show that the unknown name ended up at the same font.
    const RGlyphSheet unknown = RenderGlyphSheet("No Such Family Anywhere", 12, false, false, 32, 127);
    const RGlyphSheet sans = RenderGlyphSheet("Liberation Sans", 12, false, false, 32, 127);
    for (int c = 32; c <= 127; ++c) EXPECT_EQ(unknown.glyphs[size_t(c)].shift, sans.glyphs[size_t(c)].shift) << c;
    // A word in the unknown name, such as Mono or Times, chooses the kind of replacement; without
    // one it is the sans font.
    EXPECT_EQ(platform::OpenSystemFont("No Such Family Anywhere", 12, false, false)->Family(), "Liberation Sans");
    EXPECT_EQ(platform::OpenSystemFont("Unknown Mono", 12, false, false)->Family(), "Liberation Mono");
    EXPECT_EQ(platform::OpenSystemFont("Unknown Times", 12, false, false)->Family(), "Liberation Serif");

    const RGlyphSheet courier = RenderGlyphSheet("Courier New", 10, false, false, 32, 127);
    for (int c = 33; c <= 126; ++c) EXPECT_EQ(courier.glyphs[size_t(c)].shift, courier.glyphs[32].shift) << c;

    const RGlyphSheet range = RenderGlyphSheet("Arial", 12, false, false, -5, 300);
    // The range is clamped to the 256 characters a glyph table holds.
    EXPECT_EQ(range.first, 0);
    EXPECT_EQ(range.last, 255);

    // Absurd sizes stay within bounds instead of asking for a sheet of gigabytes.
    const RGlyphSheet huge = RenderGlyphSheet("Arial", 100000, false, false, 65, 66);
    // Equal heights for 100000 and 500 mean that both reach the same upper limit.
    EXPECT_EQ(huge.glyphs['A'].h, RenderGlyphSheet("Arial", 500, false, false, 65, 66).glyphs['A'].h);
    const RGlyphSheet tiny = RenderGlyphSheet("Arial", -3, false, false, 65, 66);
    EXPECT_GT(tiny.glyphs['A'].h, 0);
}

TEST_F(TextTest, FontsAddedAtRunTimeDrawTheirGlyphs) {
    // The create event replaces f twice under the same id and ends on Arial 24 bold again, so that
    // is the font the draw event uses.
    Draw("draw_set_font(f); draw_set_color(c_black); draw_text(4, 4, \"WWW\")",
         "f = font_add(\"Arial\", 24, true, false, 32, 127); draw_set_font(f); trace(font_get_fontname(f), font_get_size(f), font_get_bold(f), font_get_first(f),"
         "string_width(\"WWW\") == 3 * string_width(\"W\"), string_height(\"W\") > 20);"
         "font_replace(f, \"Courier New\", 8, false, true, 40, 90);"
         "trace(font_get_fontname(f), font_get_italic(f), font_get_first(f), font_get_last(f), string_width(\"i\") == string_width(\"W\"));"
         "font_replace(f, \"Arial\", 24, true, false, 32, 127); g = font_add(\"\", 12, 0, 0, 32, 127);"
         "trace(font_delete(g), font_exists(g))");
    EXPECT_EQ(TraceText(), "Arial 24 1 32 1 1 | Courier New 1 40 90 1 | 1 0");
    TBitmap32 frame;
    ASSERT_TRUE(CaptureScreen(0, 0, 64, 40, frame));
    int dark = 0;
    for (int y = 0; y < 40; ++y) {
        // Only the black text falls below 64; the grey background has a red of 192.
        for (int x = 0; x < 64; ++x) dark += test::ImagePixel(frame, x, y).r < 64;
    }
    EXPECT_GT(dark, 60);
}

}  // namespace
}  // namespace quillon
