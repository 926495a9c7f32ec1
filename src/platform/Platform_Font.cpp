/*
 * Turns a family name and style into an open FreeType face and renders its characters one at a
 * time. OpenSystemFont asks fontconfig for a file, tries a Liberation family when the answer is a
 * different family, and wraps the sized face in a FreeTypeFont that owns it. Measure and Draw both
 * go through Render, so they agree on the slanted or emboldened shape. The FreeType library and
 * fontconfig are set up once, on first use, and shared by all fonts.
 */
#include "platform/Platform_Font.h"

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_SYNTHESIS_H

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>

namespace quillon::platform {

namespace {

// Codes 128 ... 159 of the Windows Western code page; the rest map to themselves.
constexpr std::array<uint16_t, 32> kWindows1252High = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

// Code 0x80 gives 0x20AC from the table's first entry, while 0xE9 lies past the table's range and
// stays 0xE9.
uint32_t CodePoint(uint8_t code) { return code >= 128 && code < 160 ? kWindows1252High[code - 128] : code; }

class FreeType {
public:
    FreeType() { ok_ = FT_Init_FreeType(&library_) == 0; }
    ~FreeType() {
        if (ok_) FT_Done_FreeType(library_);
    }
    FT_Library get() const { return ok_ ? library_ : nullptr; }

private:
    FT_Library library_ = nullptr;
    bool ok_ = false;
};

// Null when FreeType could not start; the attempt is made once and its outcome kept.
FT_Library Library() {
    static FreeType freetype;
    return freetype.get();
}

// fontconfig's configuration, released at exit (its caches would otherwise outlive the
// run as leaks).
class FontConfig {
public:
    FontConfig() { ok_ = FcInit() == FcTrue; }
    ~FontConfig() {
        if (ok_) FcFini();
    }
    bool ok() const { return ok_; }

private:
    bool ok_ = false;
};

bool FontConfigReady() {
    static FontConfig config;
    return config.ok();
}

// Ignores the case of ASCII letters. The casts matter because tolower is undefined for negative
// values, which a signed char gives for bytes from 128 up. Names of different length are unequal.
bool SameName(std::string_view a, std::string_view b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                      [](char x, char y) { return std::tolower(uint8_t(x)) == std::tolower(uint8_t(y)); });
}

bool Contains(const std::string& lower, std::initializer_list<const char*> words) {
    return std::any_of(words.begin(), words.end(), [&](const char* w) { return lower.find(w) != std::string::npos; });
}

// The Liberation family that stands in for a name fontconfig does not know.
const char* FallbackFamily(std::string_view name) {
    std::string lower(name);
    for (char& c : lower) c = char(std::tolower(uint8_t(c)));
    // The fixed-width words are tested first, so "DejaVu Sans Mono" becomes Mono. The later check
    // for "sans" keeps "MS Sans Serif" out of the serif group although it contains "serif".
    if (Contains(lower, {"mono", "courier", "console", "fixed", "typewriter", "terminal"})) return "Liberation Mono";
    if (Contains(lower, {"serif", "times", "roman", "georgia", "garamond", "book", "palatino", "cambria"}) &&
        lower.find("sans") == std::string::npos) {
        return "Liberation Serif";
    }
    return "Liberation Sans";
}

struct Match {
    std::string family, file;
    int index = 0;
    bool bold = false, italic = false;  // what the file itself has
};

// fontconfig's best file for the family in the requested style.
bool FindFont(const std::string& family, bool bold, bool italic, Match& out) {
    FcPattern* pattern = FcPatternCreate();
    if (!pattern) return false;
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
    FcPatternAddInteger(pattern, FC_WEIGHT, bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
    FcPatternAddInteger(pattern, FC_SLANT, italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
    FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
    // FcFontMatch expects both substitutions to have been made: the first applies the user's
    // configuration rules, the second fills in what is still unset.
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    // This is the nearest font, not necessarily the family asked for, which is why OpenSystemFont
    // compares the names afterwards.
    FcPattern* match = FcFontMatch(nullptr, pattern, &result);
    FcPatternDestroy(pattern);
    if (!match) return false;
    FcChar8* name = nullptr;
    FcChar8* file = nullptr;
    int weight = FC_WEIGHT_REGULAR, slant = FC_SLANT_ROMAN;
    const bool found = FcPatternGetString(match, FC_FAMILY, 0, &name) == FcResultMatch &&
                       FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch;
    if (found) {
        // The strings belong to the match pattern, so they are copied before it is destroyed.
        out.family = reinterpret_cast<const char*>(name);
        out.file = reinterpret_cast<const char*>(file);
        FcPatternGetInteger(match, FC_INDEX, 0, &out.index);
        FcPatternGetInteger(match, FC_WEIGHT, 0, &weight);
        FcPatternGetInteger(match, FC_SLANT, 0, &slant);
        // A demibold file already counts as bold, and is then not emboldened again.
        out.bold = weight >= FC_WEIGHT_DEMIBOLD;
        out.italic = slant != FC_SLANT_ROMAN;
    }
    FcPatternDestroy(match);
    return found;
}

class FreeTypeFont final : public SystemFont {
public:
    FreeTypeFont(FT_Face face, std::string family, bool embolden, bool slant)
        : face_(face), family_(std::move(family)), embolden_(embolden), slant_(slant) {
        // Scales font units to pixels; the cast avoids an integer division that would give 0. At
        // 16 pixels per em and 2048 units, an ascender of 1854 gives 14.48, so 14. With a
        // descender of -434 the height is 2288 units, 17.875 pixels, so 18.
        const double scale = double(face->size->metrics.y_ppem) / face->units_per_EM;
        ascent_ = int32_t(std::lround(face->ascender * scale));
        height_ = int32_t(std::lround((face->ascender - face->descender) * scale));
    }
    ~FreeTypeFont() override { FT_Done_Face(face_); }

    std::string Family() const override { return family_; }
    int32_t TextHeight() const override { return height_; }

    GlyphExtent Measure(uint8_t code) override {
        // Rendering is needed even to measure, since slanting, emboldening and rasterising decide
        // the size of the black box.
        const FT_GlyphSlot slot = Render(code);
        if (!slot) return {};
        // Advances are in 64ths of a pixel, and adding 32 rounds to the nearest: 600 gives 9, 608
        // gives 10. The space after the box is what remains, so it is negative when the glyph
        // overhangs: advance 9, a 1 and b 9 give c -1.
        const int32_t advance = int32_t((slot->advance.x + 32) >> 6);
        const int32_t a = slot->bitmap_left, b = int32_t(slot->bitmap.width);
        return {a, b, advance - a - b};
    }

    void Draw(uint8_t code, int32_t x, int32_t y, uint8_t* image, int32_t width, int32_t height) override {
        const FT_GlyphSlot slot = Render(code);
        if (!slot) return;
        const FT_Bitmap& bitmap = slot->bitmap;
        // bitmap_top counts upwards from the baseline: with y 10, ascent 14 and bitmap_top 11 the
        // first row lands on 13. Horizontally bitmap_left is not added, because x is already the
        // box's left edge; the caller accounts for a.
        const int32_t top = y + ascent_ - slot->bitmap_top;
        for (int32_t row = 0; row < int32_t(bitmap.rows); ++row) {
            const int32_t py = top + row;
            if (py < 0 || py >= height) continue;
            const uint8_t* source = bitmap.buffer + ptrdiff_t(row) * bitmap.pitch;
            for (int32_t col = 0; col < int32_t(bitmap.width); ++col) {
                const int32_t px = x + col;
                if (px < 0 || px >= width) continue;
                uint8_t& cell = image[size_t(py) * size_t(width) + size_t(px)];
                // Overlapping glyphs add up to at most 255; without the limit 200 plus 100 would
                // wrap round to 44.
                cell = uint8_t(std::min(255, cell + source[col]));
            }
        }
    }

private:
    // The slot returned belongs to the face and is overwritten by the next call, so it must be
    // used before then. A character the font lacks has index 0, which loads the font's
    // missing-character glyph.
    FT_GlyphSlot Render(uint8_t code) {
        const FT_UInt index = FT_Get_Char_Index(face_, CodePoint(code));
        if (FT_Load_Glyph(face_, index, FT_LOAD_DEFAULT) != 0) return nullptr;
        FT_GlyphSlot slot = face_->glyph;
        // Both effects come before rasterising because they reshape the glyph's outline.
        if (slant_) FT_GlyphSlot_Oblique(slot);
        if (embolden_) FT_GlyphSlot_Embolden(slot);
        // Draw reads one byte of coverage per pixel, so another bitmap format is refused.
        if (FT_Render_Glyph(slot, FT_RENDER_MODE_NORMAL) != 0 || slot->bitmap.pixel_mode != FT_PIXEL_MODE_GRAY) {
            return nullptr;
        }
        return slot;
    }

    FT_Face face_;
    std::string family_;
    bool embolden_, slant_;
    int32_t ascent_ = 0, height_ = 0;
};

}  // namespace

std::unique_ptr<SystemFont> OpenSystemFont(std::string_view name, int32_t points, bool bold, bool italic) {
    FT_Library library = Library();
    if (!library || !FontConfigReady()) return nullptr;
    Match match;
    const std::string wanted(name);
    if (!FindFont(wanted, bold, italic, match) || !SameName(match.family, wanted)) {
        if (!FindFont(FallbackFamily(name), bold, italic, match)) return nullptr;
    }
    FT_Face face = nullptr;
    if (FT_New_Face(library, match.file.c_str(), match.index, &face) != 0) return nullptr;
    // The size is in 64ths of a point, and width 0 means the same as the height. At 96 pixels per
    // inch 12 points become 16 pixels; points below 1 count as 1.
    if (FT_Set_Char_Size(face, 0, FT_F26Dot6(std::max(1, points)) * 64, 96, 96) != 0) {
        FT_Done_Face(face);
        return nullptr;
    }
    // The style is imitated just where the file lacks it. From here the font object releases the
    // face.
    return std::make_unique<FreeTypeFont>(face, match.family, bold && !match.bold, italic && !match.italic);
}

}  // namespace quillon::platform
