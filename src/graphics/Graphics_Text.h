// Text: the glyph metrics of a font, the rendering of a glyph sheet from a system font,
// and the layout, measuring and drawing of strings (line breaks with '#', word wrap,
// alignment, scaling, rotation, colour gradients). A font reaches this module as an
// RTextFont view: glyphs from a sheet texture, or the subimages of a sprite.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace quillon {

struct RGlyph {
    int32_t x = 0, y = 0, w = 0, h = 0;  // rectangle in the sheet
    int32_t shift = 0;                   // horizontal advance after the character
    int32_t offset = 0;                  // horizontal displacement from the pen position
};
using RGlyphTable = std::array<RGlyph, 256>;

// The advance of a character: its shift inside first..last; outside, that of the space
// when the range has it, else that of the first character.
int32_t GlyphAdvance(const RGlyphTable& glyphs, int32_t first, int32_t last, int32_t character);

struct RGlyphSheet {
    int32_t first = 32, last = 127;
    RGlyphTable glyphs{};
    int32_t width = 0, height = 0;
    std::vector<uint8_t> coverage;  // width x height bytes, row by row
};

// Lays out and draws characters first..last (limited to 0..255) of a system font into a
// glyph sheet: rows of glyphs one pixel apart in the narrowest power-of-two width (from
// 128) that is at least the sheet's height. Sizes are taken within 1 ... 500 points. A
// font that cannot be opened at all gives empty glyphs and no sheet.
RGlyphSheet RenderGlyphSheet(std::string_view name, int32_t size, bool bold, bool italic, int32_t first,
                             int32_t last);

// A font as text drawing sees it.
struct RTextFont {
    int32_t first = 32, last = 127;
    const RGlyphTable* glyphs = nullptr;
    int32_t texture = -1;                  // the glyph sheet, for a font that is not a sprite font
    bool sprite_font = false;
    std::span<const int32_t> subimages;    // sprite font: character c is subimage c - first
    double origin_x = 0, origin_y = 0;     // sprite font: the sprite's origin

    int32_t Advance(int32_t character) const { return GlyphAdvance(*glyphs, first, last, character); }
    // The glyph height of the first character.
    int32_t LineHeight() const;
};

// Alignment: 0 left / top, 1 centre / middle, 2 right / bottom; anything else is 0.
inline constexpr int32_t kAlignLeft = 0, kAlignCentre = 1, kAlignRight = 2;
int32_t NormaliseAlign(int64_t value);

// The text cut at its breaks: '#' (but "\#" stands for '#'), a line feed, a carriage
// return, or both together. An empty trailing part gives no line.
std::vector<std::string> SplitTextLines(std::string_view text);
// The lines as drawn: split, then, when wrapWidth >= 0, every non-empty line wrapped at
// its words (each ending after a space or hyphen); a word wider than the width stays
// alone on its line.
std::vector<std::string> LayoutText(const RTextFont& font, std::string_view text, double wrapWidth);
int32_t LineWidth(const RTextFont& font, std::string_view line);
// The largest line width, at least 1.
int32_t TextWidth(const RTextFont& font, std::string_view text, double wrapWidth);
// Line height + sep x (lines - 1), sep being the line height when negative; 1 for no lines.
double TextHeight(const RTextFont& font, std::string_view text, double sep, double wrapWidth);

struct RTextStyle {
    double sep = -1, wrap_width = -1;
    bool transformed = false;
    double xscale = 1, yscale = 1, angle = 0;
    // Script colours (0x00BBGGRR) of the top-left, top-right, bottom-right and
    // bottom-left of each line, and one alpha.
    std::array<int64_t, 4> colours{0, 0, 0, 0};
    double alpha = 1;
    int32_t halign = kAlignLeft, valign = kAlignLeft;
};
void DrawText(const RTextFont& font, double x, double y, std::string_view text, const RTextStyle& style);

}  // namespace quillon
