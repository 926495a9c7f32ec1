// Reading the drawn frame back in tests: colours as red, green, blue.
#pragma once

#include <ostream>

#include "graphics/BM32_Bitmap.h"

namespace quillon::test {

struct Rgb {
    int r, g, b;
    bool operator==(const Rgb&) const = default;
};

inline std::ostream& operator<<(std::ostream& out, const Rgb& c) {
    return out << "(" << c.r << ", " << c.g << ", " << c.b << ")";
}

// A colour from the scripts' 0x00BBGGRR.
constexpr Rgb FromScript(int c) { return {c & 255, (c >> 8) & 255, (c >> 16) & 255}; }
constexpr Rgb kRed{255, 0, 0}, kLime{0, 255, 0}, kGreen{0, 128, 0}, kBlue{0, 0, 255}, kWhite{255, 255, 255},
    kBlack{0, 0, 0};

// The pixel at (x, y) of an image; (-1, -1, -1) outside it.
Rgb ImagePixel(const TBitmap32& image, int x, int y);
// The pixel at (x, y) of the frame being drawn.
Rgb FramePixel(int x, int y);

}  // namespace quillon::test
