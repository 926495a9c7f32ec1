// Picture files written in memory by the tests with the system's own encoders, in the
// forms that games load at run time.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace quillon::test {

// A PNG of red, green, blue and, when `alpha`, alpha bytes (rows from the top).
std::vector<uint8_t> PngFile(int width, int height, const std::vector<uint8_t>& pixels, bool alpha);
// A JPEG of red, green, blue bytes at the best quality.
std::vector<uint8_t> JpegFile(int width, int height, const std::vector<uint8_t>& rgb);

struct GifFrame {
    int left = 0, top = 0, width = 0, height = 0;
    std::vector<uint8_t> indices;  // width x height colour indices, rows from the top
    int transparent = -1;          // the transparent index, -1 for none
    int disposal = -1;             // -1: no graphic control extension
    bool interlace = false;
};
// A GIF of the logical screen size, with a global colour table of red, green, blue
// triples (its size rounded up to a power of two).
std::vector<uint8_t> GifFile(int width, int height, const std::vector<uint8_t>& palette,
                             const std::vector<GifFrame>& frames);

// Writes bytes to a file; the test's own helper.
void WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes);

}  // namespace quillon::test
