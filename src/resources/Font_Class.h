// CFont: a pre-rendered font: per character code its rectangle in a glyph sheet and
// its metrics, and the sheet of coverage bytes the text drawing takes its glyphs from;
// or a sprite font, whose characters are the subimages of a sprite.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "graphics/Graphics_Text.h"

namespace quillon {

class CStream;
class CSprite;

inline constexpr int32_t kFontRecordVersion = 800;

class CFont {
public:
    using Glyph = RGlyph;

    std::string name;  // the font family
    int32_t size = 12;
    bool bold = false;
    bool italic = false;
    int32_t first = 32;
    int32_t last = 128;
    int32_t sprite = -1;  // sprite index of a sprite font
    RGlyphTable glyphs{};
    int32_t sheet_width = 0;
    int32_t sheet_height = 0;
    std::vector<uint8_t> sheet;  // sheet_width x sheet_height coverage bytes, row by row
    // The sheet's texture; freed by Clear, by the font functions that drop a font, and
    // with every texture when the device goes (never by a destructor, which may run
    // after the texture table at exit).
    int32_t texture = -1;

    // Frees the texture and returns to the defaults.
    void Clear();
    // The record (version 800); false for another version or a sheet block shorter
    // than the sheet it declares.
    bool Read(CStream& stream);
    // The advance of a character; outside first..last that of the space when the font
    // has it, else that of the first character.
    int32_t Advance(int32_t character) const { return GlyphAdvance(glyphs, first, last, character); }

    // Makes the sheet's texture afresh (none for a sprite font or a font without name).
    void CreateTexture();
    void FreeTexture();
    // Renders the glyph sheet of a system font and makes its texture.
    void CreateFromSystemFont(const std::string& family, int32_t points, bool isBold, bool isItalic,
                              int32_t firstCode, int32_t lastCode);
    // Character firstCode + k is subimage k of the sprite (`index` in the sprite list);
    // proportional fonts take each subimage's box of non-transparent pixels.
    void CreateFromSprite(int32_t index, const CSprite& source, int32_t firstCode, bool proportional,
                          int32_t separation);
};

}  // namespace quillon
