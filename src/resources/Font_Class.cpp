/*
 * Builds a font from its stored record, from a rendered system font or from the subimages of a
 * sprite. The three ways start with Clear, so a reused font keeps nothing of its old texture or
 * metrics. The first two fill the glyph table and a coverage sheet; a sprite font has glyph
 * metrics and a sprite index but no sheet. Read leaves the texture to a later CreateTexture call.
 */
#include "resources/Font_Class.h"

#include <algorithm>
#include <memory>

#include "graphics/Graphics_Texture.h"
#include "resources/Sprite_Class.h"
#include "support/Support_Stream.h"

namespace quillon {

void CFont::Clear() {
    FreeTexture();
    name.clear();
    size = 12;
    bold = italic = false;
    first = 32;
    last = 128;
    sprite = -1;
    glyphs = {};
    sheet_width = sheet_height = 0;
    sheet.clear();
}

bool CFont::Read(CStream& stream) {
    Clear();
    if (stream.ReadInteger() != kFontRecordVersion) return false;
    name = stream.ReadString();
    size = stream.ReadInteger();
    bold = stream.ReadBoolean();
    italic = stream.ReadBoolean();
    first = stream.ReadInteger();
    last = stream.ReadInteger();
    // The record has an entry for every slot of the table, whatever first and last say.
    for (Glyph& g : glyphs) {
        g.x = stream.ReadInteger();
        g.y = stream.ReadInteger();
        g.w = stream.ReadInteger();
        g.h = stream.ReadInteger();
        g.shift = stream.ReadInteger();
        g.offset = stream.ReadInteger();
    }
    const int32_t w = stream.ReadInteger();
    const int32_t h = stream.ReadInteger();
    std::unique_ptr<CStream> block = stream.ReadBlock();
    // Refused before the casts: as unsigned 64-bit values, -1 times -1 wraps to 1 and would pass
    // the size test.
    if (w < 0 || h < 0) return false;
    const uint64_t cells = uint64_t(w) * uint64_t(h);
    if (cells > block->Size()) return false;
    sheet_width = w;
    sheet_height = h;
    sheet = std::move(block->Bytes());
    // A longer block is cut to the sheet: 256 x 128 with 40000 bytes keeps 32768.
    sheet.resize(size_t(cells));
    return true;
}

void CFont::FreeTexture() {
    // The qualifier reaches the free function; without it the name would find this member.
    quillon::FreeTexture(texture);
    texture = -1;
}

void CFont::CreateTexture() {
    FreeTexture();
    if (sprite < 0 && !name.empty()) texture = TextureFromAlphaMap(sheet_width, sheet_height, sheet);
}

void CFont::CreateFromSystemFont(const std::string& family, int32_t points, bool isBold, bool isItalic,
                                 int32_t firstCode, int32_t lastCode) {
    Clear();
    RGlyphSheet rendered = RenderGlyphSheet(family, points, isBold, isItalic, firstCode, lastCode);
    name = family;
    size = points;
    bold = isBold;
    italic = isItalic;
    // The range comes from the rendered sheet, not the arguments, so it agrees with the glyph
    // table copied below.
    first = rendered.first;
    last = rendered.last;
    glyphs = rendered.glyphs;
    sheet_width = rendered.width;
    sheet_height = rendered.height;
    sheet = std::move(rendered.coverage);
    CreateTexture();
}

namespace {

// Columns left ... right (exclusive) holding a pixel that is not fully transparent;
// 0, 0 for an empty image.
std::pair<int32_t, int32_t> OpaqueColumns(const TBitmap32& image) {
    // Starting at the opposite edges lets the first visible pixel set both; without one, left is
    // not below right.
    int32_t left = image.width, right = 0;
    for (int32_t y = 0; y < image.height; ++y) {
        for (int32_t x = 0; x < image.width; ++x) {
            if (image.pixels[(size_t(y) * size_t(image.width) + size_t(x)) * 4 + 3] == 0) continue;
            left = std::min(left, x);
            right = std::max(right, x + 1);
        }
    }
    return left < right ? std::pair{left, right} : std::pair{0, 0};
}

}  // namespace

void CFont::CreateFromSprite(int32_t index, const CSprite& source, int32_t firstCode, bool proportional,
                             int32_t separation) {
    Clear();
    sprite = index;
    first = std::clamp(firstCode, 0, 255);
    // First 250 with 10 subimages would reach 259 and is capped at 255. Without subimages last is
    // first - 1, and the loop does not run.
    last = std::min(first + source.SubimageCount() - 1, 255);
    for (int32_t code = first; code <= last; ++code) {
        const TBitmap32& image = source.subimages[size_t(code - first)];
        const auto [left, right] = proportional ? OpaqueColumns(image) : std::pair{0, source.Width()};
        Glyph& g = glyphs[size_t(code)];
        // With separation 2, pixels in columns 3..10 give left 3, right 11, width 8, advance 10
        // and offset -3. In a proportional font an empty subimage has width 0 and advances by the
        // separation alone.
        g = {left, 0, right - left, source.Height(), right - left + separation, -left};
    }
}

}  // namespace quillon
