// Rich text: our own reader of the rich-text subset that game information and text
// splashes are written in (paragraphs and alignment, bold, italic, underline, colours
// from the colour table, sizes, fonts from the font table, character escapes), and its
// layout and drawing into a picture with the system fonts. Anything the reader does not
// know (other control words, destinations such as pictures or style sheets) is skipped;
// damaged input gives what could be read, never an error.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "graphics/BM32_Bitmap.h"

namespace quillon {

struct RRichStyle {
    std::string font = "Arial";
    int32_t points = 12;
    bool bold = false, italic = false, underline = false;
    int64_t colour = 0;  // 0x00BBGGRR

    bool operator==(const RRichStyle&) const = default;
};

// A stretch of text in one style; characters are Windows-1252 bytes, '\t' a tab.
struct RRichRun {
    RRichStyle style;
    std::string text;
};

inline constexpr int32_t kRichLeft = 0, kRichCentre = 1, kRichRight = 2;

struct RRichParagraph {
    std::vector<RRichRun> runs;
    int32_t align = kRichLeft;
};

struct RRichDocument {
    std::vector<RRichParagraph> paragraphs;
    // The text alone, paragraphs separated by line feeds.
    std::string PlainText() const;
};

// A document that starts with "{\rtf" is read as rich text; anything else is plain text,
// one paragraph per line, in the default style.
RRichDocument ReadRichText(std::string_view source);

// How far a laid-out document reaches, margins included.
struct RRichExtent {
    int32_t width = 0, height = 0;
};

// Draws the document into `image` (which keeps its size) over the background colour
// (0x00BBGGRR), words wrapped inside the margin, the whole text moved up by scrollY and
// left by scrollX; lines outside the image are not drawn. Returns the extent of the whole
// text: at least the image's width, more where a word is wider than the line.
RRichExtent DrawRichText(const RRichDocument& document, TBitmap32& image, int64_t background, int32_t margin,
                         int32_t scrollX = 0, int32_t scrollY = 0);

}  // namespace quillon
