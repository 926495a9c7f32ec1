// CFont: a pre-rendered font: per character code its rectangle in a glyph sheet and
// its metrics, and the sheet of coverage bytes the text drawing takes its glyphs from.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace quillon {

class CStream;

inline constexpr int32_t kFontRecordVersion = 800;

class CFont {
public:
    struct Glyph {
        int32_t x = 0, y = 0, w = 0, h = 0;
        int32_t shift = 0;   // horizontal advance after the character
        int32_t offset = 0;  // horizontal displacement from the pen position
    };

    std::string name;  // the font family
    int32_t size = 12;
    bool bold = false;
    bool italic = false;
    int32_t first = 32;
    int32_t last = 128;
    int32_t sprite = -1;  // sprite index of a sprite font
    std::array<Glyph, 256> glyphs{};
    int32_t sheet_width = 0;
    int32_t sheet_height = 0;
    std::vector<uint8_t> sheet;  // sheet_width x sheet_height coverage bytes, row by row

    void Clear() { *this = CFont(); }
    // The record (version 800); false for another version or a sheet block shorter
    // than the sheet it declares.
    bool Read(CStream& stream);
    // The advance of a character; outside first..last that of the space when the font
    // has it, else that of the first character.
    int32_t Advance(int32_t character) const;
};

}  // namespace quillon
