/*
 * Checks DecodePicture on PNG, JPEG and GIF bytes built in memory. A result carries either a
 * picture with its frames or an error text, so the tests make sure of the picture before they read
 * single pixels through At. GIF frames stay separate, each with its own place, transparency and
 * disposal, instead of being drawn onto one canvas. The last test cuts or damages files and
 * expects a reason for each.
 */
#include "platform/Platform_Picture.h"

#include <gtest/gtest.h>

#include "graphics/Picture_Files.h"

namespace quillon::platform {
namespace {

using test::GifFile;
using test::GifFrame;

// The pixel (x, y) of a frame as 0xAARRGGBB.
uint32_t At(const PictureFrame& f, int x, int y) {
    // Pixels lie row by row, four bytes each in the order blue, green, red, alpha. In a frame 2
    // wide, pixel (1, 1) starts at byte (1 * 2 + 1) * 4 = 12. Nothing checks x and y, so they must
    // lie inside the frame.
    const uint8_t* p = &f.pixels[(size_t(y) * size_t(f.width) + size_t(x)) * 4];
    return uint32_t(p[3]) << 24 | uint32_t(p[2]) << 16 | uint32_t(p[1]) << 8 | p[0];
}

// Index 0 is red, 1 green, 2 blue and 3 white.
const std::vector<uint8_t> kPalette = {255, 0, 0, 0, 255, 0, 0, 0, 255, 255, 255, 255};

TEST(DecodePicture, PngKeepsItsAlphaAndSaysWhetherItHasAny) {
    // The third pixel has alpha 0 yet must keep its blue, and the half transparent green stays at
    // 255: colours are not multiplied by alpha.
    const std::vector<uint8_t> rgba = {255, 0, 0, 255, 0, 255, 0, 128, 0, 0, 255, 0, 10, 20, 30, 255};
    const PictureResult withAlpha = DecodePicture(test::PngFile(2, 2, rgba, true));
    ASSERT_TRUE(withAlpha.picture) << withAlpha.error;
    EXPECT_TRUE(withAlpha.picture->alpha);
    ASSERT_EQ(withAlpha.picture->frames.size(), 1u);
    const PictureFrame& f = withAlpha.picture->frames[0];
    EXPECT_EQ(f.width, 2);
    EXPECT_EQ(f.height, 2);
    EXPECT_EQ(At(f, 0, 0), 0xFFFF0000u);
    EXPECT_EQ(At(f, 1, 0), 0x8000FF00u);
    EXPECT_EQ(At(f, 0, 1), 0x000000FFu);
    EXPECT_EQ(At(f, 1, 1), 0xFF0A141Eu);

    const std::vector<uint8_t> rgb = {1, 2, 3, 4, 5, 6};
    const PictureResult opaque = DecodePicture(test::PngFile(2, 1, rgb, false));
    ASSERT_TRUE(opaque.picture) << opaque.error;
    EXPECT_FALSE(opaque.picture->alpha);
    EXPECT_EQ(At(opaque.picture->frames[0], 1, 0), 0xFF040506u);
}

TEST(DecodePicture, JpegGivesOpaquePixelsCloseToTheOriginal) {
    // 16 x 8: a red block left of a blue block, so that compression keeps the colours.
    std::vector<uint8_t> rgb;
    for (int y = 0; y < 8; ++y) {
        for (int x = 0; x < 16; ++x) {
            rgb.insert(rgb.end(), x < 8 ? std::initializer_list<uint8_t>{250, 10, 10}
                                        : std::initializer_list<uint8_t>{10, 10, 250});
        }
    }
    const PictureResult r = DecodePicture(test::JpegFile(16, 8, rgb));
    ASSERT_TRUE(r.picture) << r.error;
    EXPECT_FALSE(r.picture->alpha);
    const PictureFrame& f = r.picture->frames[0];
    ASSERT_EQ(f.width, 16);
    ASSERT_EQ(f.height, 8);
    // Columns 3 and 12 lie inside their blocks, away from the edge at x = 8, and the margin of 6
    // allows for JPEG's losses.
    for (auto [x, red, blue] : {std::tuple{3, 250, 10}, std::tuple{12, 10, 250}}) {
        const uint32_t p = At(f, x, 4);
        EXPECT_EQ(p >> 24, 255u);
        EXPECT_NEAR(int(p >> 16 & 255), red, 6) << x;
        EXPECT_NEAR(int(p & 255), blue, 6) << x;
    }
}

TEST(DecodePicture, GifGivesEveryFrameWithItsPlaceTransparencyAndDisposal) {
    // The numbers after the indices are the transparent index and the disposal, with -1 for none;
    // the last flag asks for interlacing. The second frame makes index 0 transparent, so its
    // pixels {2, 0} come out as blue and clear.
    GifFrame first{0, 0, 3, 2, {0, 1, 2, 3, 3, 3}, -1, 1, false};
    GifFrame second{1, 1, 2, 1, {2, 0}, 0, 2, false};
    GifFrame third{0, 0, 1, 1, {1}, -1, -1, false};  // no graphic control extension
    const PictureResult r = DecodePicture(GifFile(3, 2, kPalette, {first, second, third}));
    ASSERT_TRUE(r.picture) << r.error;
    const Picture& p = *r.picture;
    EXPECT_EQ(p.width, 3);
    EXPECT_EQ(p.height, 2);
    EXPECT_FALSE(p.alpha);
    ASSERT_EQ(p.frames.size(), 3u);

    EXPECT_FALSE(p.frames[0].transparent);
    EXPECT_EQ(p.frames[0].disposal, kDisposalKeep);
    EXPECT_EQ(At(p.frames[0], 0, 0), 0xFFFF0000u);
    EXPECT_EQ(At(p.frames[0], 2, 0), 0xFF0000FFu);
    EXPECT_EQ(At(p.frames[0], 0, 1), 0xFFFFFFFFu);

    const PictureFrame& s = p.frames[1];
    EXPECT_EQ(s.left, 1);
    EXPECT_EQ(s.top, 1);
    EXPECT_EQ(s.width, 2);
    EXPECT_EQ(s.height, 1);
    EXPECT_TRUE(s.transparent);
    EXPECT_EQ(s.disposal, 2);
    EXPECT_EQ(At(s, 0, 0), 0xFF0000FFu);
    EXPECT_EQ(At(s, 1, 0) >> 24, 0u) << "the transparent index";

    EXPECT_FALSE(p.frames[2].transparent);
    EXPECT_EQ(p.frames[2].disposal, kDisposalNone) << "the extension of one frame does not carry over";
}

TEST(DecodePicture, InterlacedGifRowsComeBackInPictureOrder) {
    // Nine rows are the fewest that put two rows in the first interlace pass: the file stores rows
    // 0, 8, 4, 2, 6, 1, 3, 5, 7. Read in file order, row 1 would show row 8's red instead of
    // green.
    GifFrame frame{0, 0, 1, 9, {}, -1, -1, true};
    for (int y = 0; y < 9; ++y) frame.indices.push_back(uint8_t(y % 4));
    const PictureResult r = DecodePicture(GifFile(1, 9, kPalette, {frame}));
    ASSERT_TRUE(r.picture) << r.error;
    const uint32_t colours[4] = {0xFFFF0000u, 0xFF00FF00u, 0xFF0000FFu, 0xFFFFFFFFu};
    for (int y = 0; y < 9; ++y) EXPECT_EQ(At(r.picture->frames[0], 0, y), colours[y % 4]) << y;
}

TEST(DecodePicture, BadFilesFailWithAReason) {
    const std::vector<uint8_t> png = test::PngFile(4, 4, std::vector<uint8_t>(64, 200), true);
    std::vector<uint8_t> rgb(8 * 8 * 3, 90);
    const std::vector<uint8_t> jpeg = test::JpegFile(8, 8, rgb);
    const std::vector<uint8_t> gif = GifFile(4, 4, kPalette, {GifFrame{0, 0, 4, 4, std::vector<uint8_t>(16, 1)}});
    std::vector<uint8_t> pngBadCrc = png;
    // The header chunk's data takes bytes 16 to 28 and its checksum 29 to 32, so this flips a
    // checksum byte.
    pngBadCrc[30] ^= 0xFF;  // inside the header chunk
    // A GIF whose logical screen would be a 20000 x 20000 canvas for a one-pixel frame.
    const std::vector<uint8_t> hugeGif = GifFile(20000, 20000, kPalette, {GifFrame{0, 0, 1, 1, {1}}});
    // The 13 bytes are a 6-byte signature and a 7-byte screen description, the 12 are four palette
    // colours. With the end marker 0x3B added, the file lacks nothing but a frame.
    std::vector<uint8_t> gifWithoutFrames(gif.begin(), gif.begin() + 13 + 12);  // header, screen, colours
    gifWithoutFrames.push_back(0x3B);
    struct Case { const char* name; std::vector<uint8_t> bytes; };
    const Case cases[] = {
        {"empty", {}},
        {"unknown kind", {'h', 'e', 'l', 'l', 'o'}},
        {"PNG signature only", std::vector<uint8_t>(png.begin(), png.begin() + 8)},
        {"PNG cut in its data", std::vector<uint8_t>(png.begin(), png.end() - 20)},
        {"PNG with a damaged header", pngBadCrc},
        {"JPEG cut after its header", std::vector<uint8_t>(jpeg.begin(), jpeg.begin() + 40)},
        {"JPEG start marker only", {0xFF, 0xD8, 0xFF}},
        {"GIF cut in its frame", std::vector<uint8_t>(gif.begin(), gif.end() - 6)},
        {"GIF header only", std::vector<uint8_t>(gif.begin(), gif.begin() + 6)},
        {"GIF without frames", gifWithoutFrames},
        {"GIF too large", hugeGif},
    };
    for (const Case& c : cases) {
        const PictureResult r = DecodePicture(c.bytes);
        EXPECT_FALSE(r.picture) << c.name;
        EXPECT_FALSE(r.error.empty()) << c.name;
    }
}

}  // namespace
}  // namespace quillon::platform
