// Drawing into a picture in memory, for the runner's own windows (the loading window,
// message boxes, the high-score table): filled rectangles, pictures stretched or cut,
// with a transparent colour, and text in a system font. These windows show before the
// game's graphics device exists and beside it, so they never draw through it.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "graphics/BM32_Bitmap.h"
#include "graphics/Graphics_Text.h"

namespace quillon {

// Colours are script colours, 0x00BBGGRR.
void FillRectangle(TBitmap32& canvas, int32_t x, int32_t y, int32_t width, int32_t height, int64_t colour);

// Draws `picture` stretched into the rectangle; pixels of `transparent` (0x00BBGGRR of
// the picture's own pixels) are left out.
void DrawPictureStretched(TBitmap32& canvas, const TBitmap32& picture, int32_t x, int32_t y, int32_t width,
                          int32_t height, std::optional<int64_t> transparent = std::nullopt);
// Draws `picture` at its own size, cut to width x height.
void DrawPictureCut(TBitmap32& canvas, const TBitmap32& picture, int32_t x, int32_t y, int32_t width,
                    int32_t height);

// The colour of a picture's bottom-left pixel (0x00BBGGRR) and whether it is fully
// transparent (alpha 0). None for an empty picture.
std::optional<int64_t> BottomLeftColour(const TBitmap32& picture, bool* transparent = nullptr);

// Style bits as the runner's windows take them: bold 1, italic 2, underline 4, strikeout 8.
struct RCanvasFont {
    RGlyphSheet sheet;
    int32_t style = 0;
    int64_t colour = 0;
    // A view for measuring and laying out.
    RTextFont Text() const;
    int32_t LineHeight() const { return Text().LineHeight(); }
};
RCanvasFont MakeCanvasFont(std::string_view name, int32_t size, int32_t style, int64_t colour);

// The text's lines as drawn: broken at carriage returns and line feeds only (a '#' is a
// plain character), then, when wrapWidth >= 0, wrapped at its words.
std::vector<std::string> CanvasLines(const RCanvasFont& font, std::string_view text, int32_t wrapWidth);
// Draws one line with its top-left at (x, y) in the font's colour (or `colour`).
void DrawCanvasLine(TBitmap32& canvas, const RCanvasFont& font, int32_t x, int32_t y, std::string_view line,
                    std::optional<int64_t> colour = std::nullopt);

}  // namespace quillon
