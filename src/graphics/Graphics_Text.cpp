/*
 * Renders system-font glyphs into a coverage sheet, and lays out, measures and draws strings as
 * textured quads. Text goes through LayoutText, which cuts it at breaks and words; the measuring
 * functions and DrawText both start from its lines, so they agree on where a line ends. DrawText
 * finds the pen start of each line, DrawLine walks the characters and blends the corner colours,
 * and DrawGlyph turns one character into a quad. Metrics and line widths are unscaled; scale and
 * angle come in only when drawing.
 */
#include "graphics/Graphics_Text.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "graphics/Graphics_D3D.h"
#include "graphics/Graphics_Draw.h"
#include "graphics/Graphics_Texture.h"
#include "platform/Platform_Font.h"

namespace quillon {

int32_t GlyphAdvance(const RGlyphTable& glyphs, int32_t first, int32_t last, int32_t character) {
    // Codes outside 0..255 have no entry and advance by 0, so a range with odd limits cannot index
    // past the table.
    const auto shift = [&](int32_t c) { return c >= 0 && c <= 255 ? glyphs[size_t(c)].shift : 0; };
    if (character >= first && character <= last) return shift(character);
    // With a range of 65..90 there is no space, so character 97 advances like character 65; with
    // 32..127, character 200 advances like the space.
    if (first <= 32 && 32 <= last) return shift(32);
    return shift(first);
}

RGlyphSheet RenderGlyphSheet(std::string_view name, int32_t size, bool bold, bool italic, int32_t first,
                             int32_t last) {
    RGlyphSheet sheet;
    // Both limits index the 256-entry table below, so they are cut to it first. If first ends up
    // above last, the glyph loops do nothing.
    sheet.first = std::max(first, 0);
    sheet.last = std::min(last, 255);
    // Sizes beyond a few hundred points would ask for sheets of hundreds of megabytes.
    constexpr int32_t kMaxPoints = 500;
    std::unique_ptr<platform::SystemFont> font =
        platform::OpenSystemFont(name, std::clamp(size, 1, kMaxPoints), bold, italic);
    if (!font) return sheet;
    const int32_t h0 = font->TextHeight();
    // Wider sheets until the rows fit in a square; the cap keeps absurd sizes finite.
    constexpr int32_t kMaxSheetWidth = 16384;
    // The loop doubles the width before laying out, so the first try is 128. Each pass places all
    // glyphs afresh, and the rectangles of the last pass are the ones kept.
    int32_t width = 64, height = 0;
    do {
        width *= 2;
        int32_t x = 0, y = 0;
        for (int32_t c = sheet.first; c <= sheet.last; ++c) {
            const platform::GlyphExtent e = font->Measure(uint8_t(c));
            RGlyph& g = sheet.glyphs[size_t(c)];
            g.w = e.b + 1;
            g.shift = e.a + e.b + e.c;
            g.offset = e.a;
            g.h = h0;
            // A row ends when the glyph would reach the right edge: at width 128, x 120 and w 8
            // start a new row. The test on x keeps a glyph wider than the sheet from leaving an
            // empty row behind.
            if (x >= 1 && x + g.w >= width) {
                y += h0 + 1;
                x = 0;
            }
            g.x = x;
            g.y = y;
            x += g.w + 1;
        }
        height = y + h0 + 1;
    } while (width < height && width < kMaxSheetWidth);
    sheet.width = width;
    sheet.height = height;
    // White on black, then black on white, averaged, is the glyph's own coverage: the
    // rasteriser gives that directly.
    sheet.coverage.assign(size_t(width) * size_t(height), 0);
    // Drawing waits until the width is settled, because each earlier pass moved the glyphs.
    for (int32_t c = sheet.first; c <= sheet.last; ++c) {
        const RGlyph& g = sheet.glyphs[size_t(c)];
        font->Draw(uint8_t(c), g.x, g.y, sheet.coverage.data(), width, height);
    }
    return sheet;
}

int32_t RTextFont::LineHeight() const {
    return first >= 0 && first <= 255 ? (*glyphs)[size_t(first)].h : 0;
}

int32_t NormaliseAlign(int64_t value) { return value == 1 || value == 2 ? int32_t(value) : kAlignLeft; }

std::vector<std::string> SplitTextLines(std::string_view text) {
    std::vector<std::string> lines;
    std::string line;
    bool pending = false;  // a line has begun (possibly empty)
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        // The escape is tested before the plain break, or "\#" would cut the line. A backslash
        // before any other character is kept as text.
        if (c == '\\' && i + 1 < text.size() && text[i + 1] == '#') {
            line += '#';
            ++i;
            pending = true;
        } else if (c == '#' || c == '\n' || c == '\r') {
            // A carriage return followed by a line feed is one break; in the opposite order they
            // are two, with an empty line between.
            if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
            lines.push_back(std::move(line));
            // A moved-from string has an unspecified value, so it is emptied before the next line
            // is gathered.
            line.clear();
            pending = false;
        } else {
            line += c;
            pending = true;
        }
    }
    // "a##b" gives "a", an empty line and "b"; "a#" gives only "a", since nothing after the break
    // sets pending again.
    if (pending) lines.push_back(std::move(line));
    return lines;
}

int32_t LineWidth(const RTextFont& font, std::string_view line) {
    int32_t width = 0;
    // Where char is signed, bytes above 127 would be negative without the cast and take the
    // fallback advance instead of their own.
    for (const char c : line) width += font.Advance(uint8_t(c));
    return width;
}

std::vector<std::string> LayoutText(const RTextFont& font, std::string_view text, double wrapWidth) {
    std::vector<std::string> lines = SplitTextLines(text);
    if (wrapWidth < 0) return lines;
    std::vector<std::string> wrapped;
    for (const std::string& line : lines) {
        if (line.empty()) {
            // An empty line has no words, so without this the blank line from a double break would
            // vanish.
            wrapped.push_back(line);
            continue;
        }
        std::vector<std::string> words;
        size_t start = 0;
        for (size_t i = 0; i < line.size(); ++i) {
            if (line[i] == ' ' || line[i] == '-') {
                // The separator stays with the word before it, so the pieces joined give back the
                // line exactly, and a trailing space counts towards the width.
                words.push_back(line.substr(start, i + 1 - start));
                start = i + 1;
            }
        }
        if (start < line.size()) words.push_back(line.substr(start));
        for (size_t i = 0; i < words.size();) {
            // The first word is taken without a test, which guarantees progress; a wrap width of 0
            // therefore puts each word on its own line.
            std::string out = words[i++];
            int32_t width = LineWidth(font, out);
            // At wrap width 100, a line of 60 accepts a word of 40, as 100 <= 100, and then stops
            // because 100 < 100 fails.
            while (i < words.size() && width < wrapWidth && width + LineWidth(font, words[i]) <= wrapWidth) {
                width += LineWidth(font, words[i]);
                out += words[i++];
            }
            wrapped.push_back(std::move(out));
        }
    }
    return wrapped;
}

int32_t TextWidth(const RTextFont& font, std::string_view text, double wrapWidth) {
    int32_t widest = 1;
    for (const std::string& line : LayoutText(font, text, wrapWidth)) widest = std::max(widest, LineWidth(font, line));
    return widest;
}

double TextHeight(const RTextFont& font, std::string_view text, double sep, double wrapWidth) {
    const size_t n = LayoutText(font, text, wrapWidth).size();
    if (n == 0) return 1;
    const double h = font.LineHeight();
    // Three lines of height 16 measure 16 + 16 x 2 = 48 with a negative sep, and 16 + 20 x 2 = 56
    // with a sep of 20.
    return h + (sep < 0 ? h : sep) * double(n - 1);
}

namespace {

// One character's quad: the glyph's rectangle in the sheet, or the sprite's subimage
// with its origin on the pen, scaled and turned about the pen point.
void DrawGlyph(const RTextFont& font, int32_t c, double px, double py, double xscale, double yscale, double angle,
               const QuadColours& colours) {
    // The code must lie within first..last, which DrawLine checks; the subimage index c - first
    // below relies on it.
    const RGlyph& g = (*font.glyphs)[size_t(c)];
    const double a = angle * std::numbers::pi / 180, cs = std::cos(a), sn = std::sin(a);
    // The pen plus the offset along the line.
    double x = px + g.offset * xscale * cs, y = py - g.offset * xscale * sn;
    if (!font.sprite_font) {
        DrawTexturePart(font.texture, g.x, g.y, g.w, g.h, x, y, xscale, yscale, angle, colours);
        return;
    }
    const size_t k = size_t(c - font.first);
    // A sprite with fewer subimages than the range has characters draws nothing for the rest.
    if (k >= font.subimages.size()) return;
    const int32_t id = font.subimages[k];
    const RTexture* slot = GetTexture(id);
    if (!slot) return;
    // The top-left corner, the origin being at the pen point.
    const double ox = -font.origin_x * xscale, oy = -font.origin_y * yscale;
    // The corner offset turns by the same formula DrawQuad uses for its corners, so the glyph and
    // its offset rotate together about the pen.
    x += ox * cs + oy * sn;
    y += -ox * sn + oy * cs;
    DrawTexturePart(id, 0, 0, slot->width, slot->height, x, y, xscale, yscale, angle, colours);
}

uint32_t Corner(int64_t colourA, int64_t colourB, double amount, double alpha) {
    return DeviceColour(colourA == colourB ? colourA : MergeColour(colourA, colourB, amount), alpha);
}

// Draws one line from the pen start along (cos, -sin).
void DrawLine(const RTextFont& font, std::string_view line, double px, double py, const RTextStyle& style) {
    const double a = style.angle * std::numbers::pi / 180, cs = std::cos(a), sn = std::sin(a);
    const double total = LineWidth(font, line);
    const auto& c = style.colours;
    double along = 0;
    for (const char ch : line) {
        const int32_t code = uint8_t(ch);
        const int32_t advance = font.Advance(code);
        if (code >= font.first && code <= font.last) {
            const double left = total > 0 ? along / total : 0, right = total > 0 ? (along + advance) / total : 0;
            const QuadColours colours{Corner(c[0], c[1], left, style.alpha), Corner(c[0], c[1], right, style.alpha),
                                      Corner(c[3], c[2], right, style.alpha), Corner(c[3], c[2], left, style.alpha)};
            DrawGlyph(font, code, px + along * style.xscale * cs, py - along * style.xscale * sn, style.xscale,
                      style.yscale, style.angle, colours);
        }
        // Characters outside the range draw nothing but still move the pen, in step with
        // LineWidth.
        along += advance;
    }
}

}  // namespace

void DrawText(const RTextFont& font, double x, double y, std::string_view text, const RTextStyle& style) {
    // The layout and the line height below read through this pointer.
    if (!font.glyphs) return;
    const std::vector<std::string> lines = LayoutText(font, text, style.wrap_width);
    const int64_t n = int64_t(lines.size());
    const double sep = style.sep < 0 ? font.LineHeight() : style.sep;
    if (!style.transformed) {
        // The block counts a full sep for each line, so two lines at sep 20 take 40. Rounding it
        // and halving it as an integer keeps the shift in whole pixels: a block of 45 moves
        // middle-aligned text up by 22.
        const int64_t block = RoundHalfEven(double(n) * sep);
        const double top = style.valign == kAlignCentre ? y - double(block / 2)
                           : style.valign == kAlignRight ? y - double(block)
                                                         : y;
        for (int64_t i = 0; i < n; ++i) {
            const std::string& line = lines[size_t(i)];
            const int32_t width = LineWidth(font, line);
            const double px = style.halign == kAlignCentre ? x - double(width / 2)
                              : style.halign == kAlignRight ? x - width
                                                            : x;
            DrawLine(font, line, px, top + double(i) * sep, style);
        }
        return;
    }
    const double a = style.angle * std::numbers::pi / 180, cs = std::cos(a), sn = std::sin(a);
    // The step to the next line, at right angles to the writing direction. At angle 90 and yscale
    // 1 the next line lies sep to the right.
    const double ax = sn * style.yscale * sep, ay = cs * style.yscale * sep;
    double sx = x, sy = y;
    if (style.valign == kAlignCentre) {
        sx -= double(RoundHalfEven(double(n) * ax / 2));
        sy -= double(RoundHalfEven(double(n) * ay / 2));
    } else if (style.valign == kAlignRight) {
        sx -= double(RoundHalfEven(double(n) * ax));
        sy -= double(RoundHalfEven(double(n) * ay));
    }
    for (int64_t i = 0; i < n; ++i) {
        const std::string& line = lines[size_t(i)];
        const double width = LineWidth(font, line);
        // The distance to go back along the turned line, so it is the scaled width that is
        // rounded, once, before being split into x and y.
        const double back = style.halign == kAlignCentre ? double(RoundHalfEven(style.xscale * width / 2))
                            : style.halign == kAlignRight ? double(RoundHalfEven(style.xscale * width))
                                                          : 0;
        const double px = sx + double(i) * ax - back * cs, py = sy + double(i) * ay + back * sn;
        DrawLine(font, line, px, py, style);
    }
}

}  // namespace quillon
