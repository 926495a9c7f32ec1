/*
 * Turns one pixel of a bitmap in memory, or of the captured screen, into an Rgb that tests can
 * compare.
 */
#include "graphics/Frame_Probe.h"

#include "graphics/Graphics_D3D.h"

namespace quillon::test {

Rgb ImagePixel(const TBitmap32& image, int x, int y) {
    if (x < 0 || y < 0 || x >= image.width || y >= image.height) return {-1, -1, -1};
    // Rows follow one another unpadded, four bytes a pixel, blue first.
    const size_t at = (size_t(y) * size_t(image.width) + size_t(x)) * 4;
    return {image.pixels[at + 2], image.pixels[at + 1], image.pixels[at]};
}

Rgb FramePixel(int x, int y) {
    TBitmap32 image;
    if (!CaptureScreen(x, y, 1, 1, image)) return {-1, -1, -1};
    return ImagePixel(image, 0, 0);
}

}  // namespace quillon::test
