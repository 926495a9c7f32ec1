/*
 * Draws in software, straight into the bytes of a TBitmap32, without the graphics device.
 * Rectangles and glyph pixels go one at a time through BlendPixel, which does its own clipping,
 * while stretched pictures are copied directly and so limit their loops to the canvas. A cut
 * picture is cropped into a copy and sent through the stretcher at equal size. Text layout and
 * text drawing share the glyph sheet held in RCanvasFont, so both work from the same glyphs.
 */
#include "graphics/Graphics_Canvas.h"

#include <algorithm>

namespace quillon {

namespace {

// Alpha is left out: the bytes 0x10, 0x20, 0x30 (blue, green, red) give 0x102030 whatever the
// fourth byte holds.
int64_t ScriptColour(const uint8_t* bgra) { return int64_t(bgra[2]) | int64_t(bgra[1]) << 8 | int64_t(bgra[0]) << 16; }

}  // namespace

void FillRectangle(TBitmap32& canvas, int32_t x, int32_t y, int32_t width, int32_t height, int64_t colour) {
    const int32_t x0 = std::max(x, 0), y0 = std::max(y, 0);
    const int32_t x1 = std::min(x + width, canvas.width), y1 = std::min(y + height, canvas.height);
    for (int32_t py = y0; py < y1; ++py) {
        for (int32_t px = x0; px < x1; ++px) canvas.BlendPixel(px, py, colour, 255);
    }
}

void DrawPictureStretched(TBitmap32& canvas, const TBitmap32& picture, int32_t x, int32_t y, int32_t width,
                          int32_t height, std::optional<int64_t> transparent) {
    if (picture.width <= 0 || picture.height <= 0 || width <= 0 || height <= 0) return;
    for (int32_t py = std::max(y, 0); py < std::min(y + height, canvas.height); ++py) {
        // Nearest sampling by integer division: a picture 2 rows high stretched to 5 takes rows 0,
        // 0, 0, 1, 1. As py - y stays below height, sy stays below picture.height; the 64-bit
        // product keeps large sizes from overflowing.
        const int32_t sy = int32_t(int64_t(py - y) * picture.height / height);
        for (int32_t px = std::max(x, 0); px < std::min(x + width, canvas.width); ++px) {
            const int32_t sx = int32_t(int64_t(px - x) * picture.width / width);
            const uint8_t* s = &picture.pixels[(size_t(sy) * size_t(picture.width) + size_t(sx)) * 4];
            if (transparent && ScriptColour(s) == *transparent) continue;
            uint8_t* d = &canvas.pixels[(size_t(py) * size_t(canvas.width) + size_t(px)) * 4];
            std::copy(s, s + 3, d);
            // Source alpha is neither blended nor kept: a copied pixel replaces the canvas pixel
            // and is opaque.
            d[3] = 255;
        }
    }
}

void DrawPictureCut(TBitmap32& canvas, const TBitmap32& picture, int32_t x, int32_t y, int32_t width,
                    int32_t height) {
    // Limiting the size to the picture's own makes the later stretch one to one, so a larger
    // request never enlarges the picture.
    const int32_t w = std::min(width, picture.width), h = std::min(height, picture.height);
    if (w <= 0 || h <= 0) return;
    TBitmap32 part(w, h);
    for (int32_t row = 0; row < h; ++row) {
        const auto from = picture.pixels.begin() + ptrdiff_t(size_t(row) * size_t(picture.width) * 4);
        std::copy(from, from + ptrdiff_t(w) * 4, part.pixels.begin() + ptrdiff_t(size_t(row) * size_t(w) * 4));
    }
    DrawPictureStretched(canvas, part, x, y, w, h);
}

std::optional<int64_t> BottomLeftColour(const TBitmap32& picture, bool* transparent) {
    if (picture.width <= 0 || picture.height <= 0) return std::nullopt;
    const uint8_t* p = &picture.pixels[size_t(picture.height - 1) * size_t(picture.width) * 4];
    // Written only for a picture that has pixels; for an empty one the caller's variable keeps its
    // old value.
    if (transparent) *transparent = p[3] == 0;
    return ScriptColour(p);
}

RTextFont RCanvasFont::Text() const {
    RTextFont font;
    font.first = sheet.first;
    font.last = sheet.last;
    // The view points into this object's sheet, so it must not outlive the RCanvasFont it came
    // from.
    font.glyphs = &sheet.glyphs;
    return font;
}

RCanvasFont MakeCanvasFont(std::string_view name, int32_t size, int32_t style, int64_t colour) {
    RCanvasFont font;
    font.sheet = RenderGlyphSheet(name, size, (style & 1) != 0, (style & 2) != 0, 32, 255);
    font.style = style;
    font.colour = colour;
    return font;
}

std::vector<std::string> CanvasLines(const RCanvasFont& font, std::string_view text, int32_t wrapWidth) {
    // Text layout breaks at '#' too; escaped, a '#' stays a plain character.
    std::string escaped;
    for (const char c : text) {
        if (c == '#') escaped += '\\';
        escaped += c;
    }
    return LayoutText(font.Text(), escaped, wrapWidth < 0 ? -1.0 : double(wrapWidth));
}

void DrawCanvasLine(TBitmap32& canvas, const RCanvasFont& font, int32_t x, int32_t y, std::string_view line,
                    std::optional<int64_t> colour) {
    const RGlyphSheet& sheet = font.sheet;
    const int64_t ink = colour.value_or(font.colour);
    const RTextFont text = font.Text();
    int32_t pen = x;
    for (const char ch : line) {
        // The cast keeps bytes above 127 positive where char is signed: 0xE9 becomes 233, not -23.
        const int32_t c = uint8_t(ch);
        if (c >= sheet.first && c <= sheet.last && !sheet.coverage.empty()) {
            // Glyphs are indexed by the character code itself, not by its distance from
            // sheet.first.
            const RGlyph& g = sheet.glyphs[size_t(c)];
            for (int32_t gy = 0; gy < g.h; ++gy) {
                for (int32_t gx = 0; gx < g.w; ++gx) {
                    const int32_t sx = g.x + gx, sy = g.y + gy;
                    if (sx >= sheet.width || sy >= sheet.height) continue;
                    canvas.BlendPixel(pen + g.offset + gx, y + gy, ink,
                                      sheet.coverage[size_t(sy) * size_t(sheet.width) + size_t(sx)]);
                }
            }
        }
        pen += text.Advance(c);
    }
    const int32_t height = text.LineHeight();
    // The bars span the summed advances. For a line height of 20 the underline starts 18 rows down
    // and the strikeout 10, each 1 pixel thick; the lower limit of 1 keeps them visible in small
    // fonts.
    if (font.style & 4)
        FillRectangle(canvas, x, y + height - std::max(height / 10, 1), pen - x, std::max(height / 16, 1), ink);
    if (font.style & 8) FillRectangle(canvas, x, y + height / 2, pen - x, std::max(height / 16, 1), ink);
}

}  // namespace quillon
