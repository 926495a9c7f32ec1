// Image preparation: what background removal, edge smoothing and colour bleeding do to
// an image loaded at run time before its texture is made.
#include "graphics/Graphics_Texture.h"

#include <gtest/gtest.h>

namespace quillon {
namespace {

// An image of w x h from pixels given as 0xAARRGGBB, rows from the top.
TBitmap32 Make(int w, int h, const std::vector<uint32_t>& argb) {
    TBitmap32 image(w, h);
    for (size_t i = 0; i < argb.size(); ++i) {
        image.pixels[i * 4] = uint8_t(argb[i]);
        image.pixels[i * 4 + 1] = uint8_t(argb[i] >> 8);
        image.pixels[i * 4 + 2] = uint8_t(argb[i] >> 16);
        image.pixels[i * 4 + 3] = uint8_t(argb[i] >> 24);
    }
    return image;
}

std::vector<uint32_t> Argb(const TBitmap32& image) {
    std::vector<uint32_t> out;
    for (size_t i = 0; i < image.pixels.size(); i += 4) {
        const uint8_t* p = &image.pixels[i];
        out.push_back(uint32_t(p[3]) << 24 | uint32_t(p[2]) << 16 | uint32_t(p[1]) << 8 | p[0]);
    }
    return out;
}

constexpr uint32_t kWhite = 0xFFFFFFFF, kRed = 0xFFFF0000, kBlue = 0xFF0000FF, kNearWhite = 0xFFF8FAFF;

TEST(ImagePreparation, RemoveBackgroundKeysOnTheBottomLeftPixelEverywhere) {
    // White wherever it is becomes transparent white; the tolerance widens the match per
    // channel and gives the matched pixels the key's own colour.
    TBitmap32 exact = Make(3, 2, {kWhite, kRed, kNearWhite, kWhite, kBlue, kWhite});
    RemoveBackground(exact, 0);
    EXPECT_EQ(Argb(exact), (std::vector<uint32_t>{0x00FFFFFF, kRed, kNearWhite, 0x00FFFFFF, kBlue, 0x00FFFFFF}));

    TBitmap32 loose = Make(3, 2, {kWhite, kRed, kNearWhite, kWhite, kBlue, kWhite});
    RemoveBackground(loose, 7);
    EXPECT_EQ(Argb(loose), (std::vector<uint32_t>{0x00FFFFFF, kRed, 0x00FFFFFF, 0x00FFFFFF, kBlue, 0x00FFFFFF}));

    TBitmap32 empty;
    RemoveBackground(empty, 0);
    EXPECT_TRUE(empty.pixels.empty());
}

TEST(ImagePreparation, SmoothEdgesSeesItsOwnEarlierChanges) {
    // The second pixel drops from 32 to 0 while the first is visited, and then, visited
    // itself, takes 32 off the third.
    TBitmap32 row = Make(4, 1, {0x00000000, 0x20FF0000, 0x64FF0000, 0xFFFF0000});
    SmoothEdges(row);
    EXPECT_EQ(Argb(row), (std::vector<uint32_t>{0x00000000, 0x00FF0000, 0x44FF0000, 0xFFFF0000}));

    // A hole in the middle takes 32 off all eight neighbours once; alpha below 32 stays.
    TBitmap32 block = Make(3, 3, {kRed, kRed, kRed, kRed, 0x00FF0000, 0x1FFF0000, kRed, kRed, kRed});
    SmoothEdges(block);
    EXPECT_EQ(Argb(block), (std::vector<uint32_t>{0xDFFF0000, 0xDFFF0000, 0xDFFF0000, 0xDFFF0000, 0x00FF0000,
                                                  0x1FFF0000, 0xDFFF0000, 0xDFFF0000, 0xDFFF0000}));
}

TEST(ImagePreparation, BleedColoursTakesLeftThenRightThenAboveThenBelow) {
    constexpr uint32_t kHole = 0x00000000, kLeft = 0xFF110000, kRight = 0xFF002200, kAbove = 0xFF000033,
                       kBelow = 0xFF444444, kClearLeft = 0x00EE0000;
    struct Case { const char* name; std::vector<uint32_t> pixels; uint32_t centre; };
    const Case cases[] = {
        {"left first", {kHole, kAbove, kHole, kLeft, kHole, kRight, kHole, kBelow, kHole}, 0x00110000},
        {"a transparent left does not count", {kHole, kAbove, kHole, kClearLeft, kHole, kRight, kHole, kBelow, kHole},
         0x00002200},
        {"above before below", {kHole, kAbove, kHole, kHole, kHole, kHole, kHole, kBelow, kHole}, 0x00000033},
        {"below last", {kHole, kHole, kHole, kHole, kHole, kHole, kHole, kBelow, kHole}, 0x00444444},
        {"nothing to take", {kHole, kHole, kHole, kHole, kHole, kHole, kHole, kHole, kHole}, kHole},
    };
    for (const Case& c : cases) {
        TBitmap32 image = Make(3, 3, c.pixels);
        BleedColours(image);
        EXPECT_EQ(Argb(image)[4], c.centre) << c.name;
        EXPECT_EQ(Argb(image)[1] >> 24, c.pixels[1] >> 24) << c.name << ": alpha never changes";
    }
}

TEST(ImagePreparation, PrepareImageRemovesSmoothsAndBleedsInThatOrder) {
    struct Case { const char* name; bool remove, smooth; std::vector<uint32_t> expected; };
    const Case cases[] = {
        {"nothing", false, false, {kWhite, kRed, kWhite}},
        {"smoothing alone finds no hole", false, true, {kWhite, kRed, kWhite}},
        {"removed and bled", true, false, {0x00FF0000, kRed, 0x00FF0000}},
        {"removed, smoothed and bled", true, true, {0x00FF0000, 0xBFFF0000, 0x00FF0000}},
    };
    for (const Case& c : cases) {
        TBitmap32 image = Make(3, 1, {kWhite, kRed, kWhite});
        PrepareImage(image, c.remove, c.smooth);
        EXPECT_EQ(Argb(image), c.expected) << c.name;
    }
}

}  // namespace
}  // namespace quillon
