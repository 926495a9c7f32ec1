// System fonts by family name: the glyph rasteriser that font sheets are rendered with.
// FreeType draws the glyphs; fontconfig finds the file for a family, and a family it
// does not have falls back to Liberation Sans, Serif or Mono by the kind of name. Text
// renders the same with or without a display, so there is no headless form.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace quillon::platform {

// A character's horizontal extent: the space before its black box (a, may be negative),
// the box's width (b) and the space after it (c); a + b + c is its advance.
struct GlyphExtent {
    int32_t a = 0, b = 0, c = 0;
};

class SystemFont {
public:
    virtual ~SystemFont() = default;
    // The family of the font file in use.
    virtual std::string Family() const = 0;
    // The height of a line of text: ascent plus descent, in pixels.
    virtual int32_t TextHeight() const = 0;
    // Character codes are those of the Windows Western code page (1252).
    virtual GlyphExtent Measure(uint8_t code) = 0;
    // Adds the anti-aliased coverage of the character to an 8-bit image of
    // width x height, with the left edge of its black box at x and the top of the line at
    // y; what falls outside the image is dropped.
    virtual void Draw(uint8_t code, int32_t x, int32_t y, uint8_t* image, int32_t width, int32_t height) = 0;
};

// The font of the family closest to `name` at `points` (at 96 pixels per inch); none
// only when not even the fallback families can be opened.
std::unique_ptr<SystemFont> OpenSystemFont(std::string_view name, int32_t points, bool bold, bool italic);

}  // namespace quillon::platform
