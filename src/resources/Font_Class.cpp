#include "resources/Font_Class.h"

#include <memory>

#include "support/Support_Stream.h"

namespace quillon {

namespace {
int32_t ShiftOf(const CFont& font, int32_t character) {
    return character >= 0 && character <= 255 ? font.glyphs[size_t(character)].shift : 0;
}
}  // namespace

bool CFont::Read(CStream& stream) {
    Clear();
    if (stream.ReadInteger() != kFontRecordVersion) return false;
    name = stream.ReadString();
    size = stream.ReadInteger();
    bold = stream.ReadBoolean();
    italic = stream.ReadBoolean();
    first = stream.ReadInteger();
    last = stream.ReadInteger();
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
    if (w < 0 || h < 0) return false;
    const uint64_t cells = uint64_t(w) * uint64_t(h);
    if (cells > block->Size()) return false;
    sheet_width = w;
    sheet_height = h;
    sheet = std::move(block->Bytes());
    sheet.resize(size_t(cells));
    return true;
}

int32_t CFont::Advance(int32_t character) const {
    if (character >= first && character <= last) return ShiftOf(*this, character);
    if (first <= 32 && 32 <= last) return ShiftOf(*this, 32);
    return ShiftOf(*this, first);
}

}  // namespace quillon
