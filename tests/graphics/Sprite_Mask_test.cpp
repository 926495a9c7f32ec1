// Collision masks against masks, points, rectangles, ellipses and lines, and the PNG
// writer of images.
#include "graphics/Sprite_Mask.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>

#include "graphics/BM32_Bitmap.h"
#include "resources/Sprite_Class.h"

namespace quillon {
namespace {

// A w x h image whose opaque pixels are those where solid(x, y) holds.
TBitmap32 Image(int32_t w, int32_t h, const std::function<bool(int, int)>& solid) {
    TBitmap32 image(w, h);
    for (int y = 0; y < h; ++y) {
        // Only the fourth byte of each pixel, its alpha, is written here. Pixel (x, y) starts at
        // byte (y * w + x) * 4, so in an image 4 wide the alpha of (1, 2) is byte 9 * 4 + 3 = 39.
        for (int x = 0; x < w; ++x) image.pixels[size_t(y * w + x) * 4 + 3] = solid(x, y) ? 255 : 0;
    }
    return image;
}

// Image writes no alpha but 0 and 255, so each cell of a mask built here is plainly solid or
// plainly empty and no table row hangs on a borderline value.
TMask Precise(const TBitmap32& image) { return TMask::Build(image, {0, kMaskPrecise, kBoxFullImage, {}}); }

// A placement, by default with the origin at the mask's top left.
MaskPlacement At(int32_t x, int32_t y, MaskBox box, double xscale = 1, double yscale = 1, double angle = 0,
                 int32_t originX = 0, int32_t originY = 0) {
    // The aggregate takes the origin before the scales, while the parameters put it last so that
    // it can be left out. The box is passed through as given: nothing here derives it from the
    // position, scale or angle, so each caller has to work it out.
    return {x, y, originX, originY, xscale, yscale, angle, box};
}

// 4 x 4 with the cells (i, i) solid.
const TMask& Diagonal() {
    // Built on the first call and kept until the program ends, so the case tables may hold plain
    // references to it.
    static const TMask mask = Precise(Image(4, 4, [](int x, int y) { return x == y; }));
    return mask;
}
const TMask& Square() {
    // Without holes, a miss against this mask can only come from the box or from the mapping of
    // pixels to cells.
    static const TMask mask = Precise(Image(4, 4, [](int, int) { return true; }));
    return mask;
}
const TMask& Dot() {
    // One solid cell turns a mask against mask test into a question about exactly one pixel.
    static const TMask mask = Precise(Image(1, 1, [](int, int) { return true; }));
    return mask;
}
// 4 x 2 with only the cell (3, 0) solid: turned by 90 degrees it points up.
const TMask& Tip() {
    // The single solid cell at one end of the top row makes the mask lopsided: a turn the wrong
    // way, swapped axes or a lost mirroring would put the tip on another pixel.
    static const TMask mask = Precise(Image(4, 2, [](int x, int y) { return x == 3 && y == 0; }));
    return mask;
}

struct MaskCase {
    const char* name;
    const TMask& a;
    MaskPlacement placeA;
    int32_t dotX, dotY;  // a one-pixel instance of Dot() at this point
    bool meets;
};

TEST(MaskTest, MaskAgainstMaskTable) {
    // Boxes include both ends, so this one is 4 x 4 pixels: a dot in column 3 meets it and a dot
    // in column 4 lies just outside.
    const MaskBox square{0, 0, 3, 3};
    // A pixel is taken back to a cell by undoing the placement. At scale 2, pixel (5, 4) falls in
    // cell (2, 2) on the diagonal and (4, 2) in cell (2, 1), a hole. Mirrored at x = 10, pixel 7
    // gives (7 - 10) / -1 = column 3, the tip, and pixel 6 gives column 4, past the mask. With
    // origin (1, 1) the tip is at offset (2, -1), which a turn of 90 degrees makes (-1, -2), hence
    // pixel (9, 8).
    const MaskCase cases[] = {
        {"one-pixel overlap with the last column", Square(), At(0, 0, square), 3, 0, true},
        {"touching the edge", Square(), At(0, 0, square), 4, 0, false},
        {"precise: on the diagonal", Diagonal(), At(0, 0, square), 2, 2, true},
        {"precise: a hole of the diagonal", Diagonal(), At(0, 0, square), 1, 0, false},
        {"scaled twice: a cell covers two pixels", Diagonal(), At(0, 0, {0, 0, 7, 7}, 2, 2), 5, 4, true},
        {"scaled twice: beside the cell", Diagonal(), At(0, 0, {0, 0, 7, 7}, 2, 2), 4, 2, false},
        {"scaled twice: last pixel of the box", Square(), At(0, 0, {0, 0, 7, 3}, 2, 1), 7, 0, true},
        {"scaled twice: past the mask inside a wider box", Square(), At(0, 0, {0, 0, 8, 3}, 2, 1), 8, 0, false},
        // Turned by 90 degrees the tip cell lies three pixels above the origin; the
        // rounding error of cos(90) must not push it out of the mask.
        {"turned 90: the tip", Tip(), At(10, 10, {10, 7, 11, 10}, 1, 1, 90), 10, 7, true},
        {"turned 90: beside the tip", Tip(), At(10, 10, {10, 7, 11, 10}, 1, 1, 90), 11, 7, false},
        {"turned 90 and scaled twice: the far tip", Tip(), At(10, 10, {10, 3, 11, 10}, 2, 1, 90), 10, 3, true},
        {"turned 90 and scaled twice: below it", Tip(), At(10, 10, {10, 3, 11, 10}, 2, 1, 90), 10, 5, false},
        {"turned 90 about the origin (1, 1)", Tip(), At(10, 10, {9, 8, 10, 11}, 1, 1, 90, 1, 1), 9, 8, true},
        {"turned 90 about the origin (1, 1): beside", Tip(), At(10, 10, {9, 8, 10, 11}, 1, 1, 90, 1, 1), 10, 8, false},
        {"turned -90: the tip points down", Tip(), At(10, 10, {9, 10, 10, 13}, 1, 1, -90), 10, 13, true},
        {"mirrored: the tip lies left of the origin", Tip(), At(10, 10, {5, 10, 10, 11}, -1, 1), 7, 10, true},
        {"mirrored: one further left is past the mask", Tip(), At(10, 10, {5, 10, 10, 11}, -1, 1), 6, 10, false},
    };
    for (const MaskCase& c : cases) {
        // The dot's box must repeat its position, because a box that did not cover the pixel could
        // rule out the meeting before any cell is looked at.
        const MaskPlacement dot = At(c.dotX, c.dotY, {c.dotX, c.dotY, c.dotX, c.dotY});
        EXPECT_EQ(c.a.CollidesMask(c.placeA, Dot(), dot), c.meets) << c.name;
        // Asking from the other side must give the same answer, whichever of the two masks is the
        // turned or scaled one.
        EXPECT_EQ(Dot().CollidesMask(dot, c.a, c.placeA), c.meets) << c.name << " (other way round)";
    }
}

TEST(MaskTest, ShapesAgainstAMaskTable) {
    const MaskPlacement diagonal = At(0, 0, {0, 0, 3, 3});
    const MaskPlacement square = At(0, 0, {0, 0, 3, 3});
    enum Shape { kPoint, kRectangle, kEllipse, kLine };
    struct ShapeCase {
        const char* name;
        Shape shape;
        const TMask& mask;
        const MaskPlacement& place;
        int32_t x1, y1, x2, y2;
        bool hits;
    };
    // The ellipse in 3..7 x 3..7 has its centre at (5, 5) and radius 2; the box corner (3, 3) is
    // about 2.83 away, so it misses. Moved up to 1..5 its leftmost point (3, 3) is on the box. The
    // anti-diagonal visits (0, 3), (1, 2), (2, 1) and (3, 0), where x never equals y.
    const ShapeCase cases[] = {
        {"point on the diagonal", kPoint, Diagonal(), diagonal, 1, 1, 0, 0, true},
        {"point beside it", kPoint, Diagonal(), diagonal, 2, 1, 0, 0, false},
        {"point outside the mask", kPoint, Square(), square, 4, 0, 0, 0, false},
        {"rectangle over the top row's hole", kRectangle, Diagonal(), diagonal, 1, 0, 3, 0, false},
        {"rectangle reaching the diagonal", kRectangle, Diagonal(), diagonal, 2, 2, 9, 9, true},
        {"rectangle touching the box edge", kRectangle, Square(), square, 4, 0, 9, 9, false},
        {"ellipse whose corner only touches the box", kEllipse, Square(), square, 3, 3, 7, 7, false},
        {"ellipse whose side reaches the box", kEllipse, Square(), square, 3, 1, 7, 5, true},
        {"flat ellipse is its rectangle", kEllipse, Square(), square, 3, 3, 7, 3, true},
        {"anti-diagonal line misses the diagonal", kLine, Diagonal(), diagonal, 0, 3, 3, 0, false},
        {"shallow line from a solid cell", kLine, Diagonal(), diagonal, 0, 0, 3, 1, true},
        {"horizontal line over holes", kLine, Diagonal(), diagonal, 1, 0, 3, 0, false},
        {"steep line between cells", kLine, Diagonal(), diagonal, 0, 1, 1, 3, false},
        {"steep line crossing the diagonal", kLine, Diagonal(), diagonal, 2, 0, 3, 3, true},
    };
    for (const ShapeCase& c : cases) {
        bool hit = false;
        switch (c.shape) {
            // A point uses the first pair only; the second pair in its table rows is filler.
            case kPoint: hit = c.mask.CollidesPoint(c.place, c.x1, c.y1); break;
            case kRectangle: hit = c.mask.CollidesRectangle(c.place, c.x1, c.y1, c.x2, c.y2); break;
            case kEllipse: hit = c.mask.CollidesEllipse(c.place, c.x1, c.y1, c.x2, c.y2); break;
            case kLine: hit = c.mask.CollidesLine(c.place, c.x1, c.y1, c.x2, c.y2); break;
        }
        EXPECT_EQ(hit, c.hits) << c.name;
    }
}

TEST(MaskTest, AbsurdPlacementsAnswerWithoutHanging) {
    const MaskPlacement dot = At(0, 0, {0, 0, 0, 0});
    // A zero scale maps every point to infinity or NaN: never solid.
    EXPECT_FALSE(Square().CollidesMask(At(0, 0, {0, 0, 3, 3}, 0, 0), Dot(), dot));
    // A NaN angle has a NaN sine and cosine, so the mapped position is NaN as well. The query must
    // come out as a miss although the point lies inside the box.
    EXPECT_FALSE(Square().CollidesPoint(At(0, 0, {0, 0, 3, 3}, 1, 1, std::nan("")), 0, 0));
    // Boxes spanning the whole integer range are refused rather than walked.
    const MaskBox huge{INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX};
    // The common part of these boxes is 2^32 pixels each way, 2^64 in all, and its width does not
    // even fit in int32_t. A scan over it would never end.
    EXPECT_FALSE(Square().CollidesMask(At(0, 0, huge, 1e9, 1e9), Square(), At(0, 0, huge, 1e9, 1e9)));
    // The same for a line, which would take about 2^32 steps from one end to the other.
    EXPECT_FALSE(Square().CollidesLine(At(0, 0, huge, 1e9, 1e9), INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX));
    // An empty mask (0 x 0) is never solid.
    const TMask empty = Precise(TBitmap32());
    // The box claims 4 x 4 pixels while the mask has no cells, so the answer has to come from the
    // mask's own size and not from the box.
    EXPECT_FALSE(empty.CollidesRectangle(At(0, 0, {0, 0, 3, 3}), 0, 0, 3, 3));
}

TEST(MaskTest, SharedMasksMergeEverySubimageSeparateOnesKeepTheirOwn) {
    CSprite sprite;
    sprite.subimages = {Image(4, 3, [](int x, int y) { return x == 0 && y == 0; }),
                        Image(4, 3, [](int x, int y) { return x == 2 && y == 1; })};
    // With false as the first argument one mask serves the whole sprite, with true each subimage
    // gets its own; the sizes 1 and 2 checked below show it.
    sprite.BuildMasks(false, {0, kMaskPrecise, kBoxAutomatic, {}});
    ASSERT_EQ(sprite.masks.size(), 1u);
    EXPECT_TRUE(sprite.masks[0].Bit(0, 0));
    EXPECT_TRUE(sprite.masks[0].Bit(2, 1));
    EXPECT_FALSE(sprite.masks[0].Bit(1, 0));
    // The solid pixels are (0, 0) in one subimage and (2, 1) in the other, so the sprite's box is
    // the union, columns 0 to 2 and rows 0 to 1.
    EXPECT_EQ(sprite.bbox_right, 2);
    EXPECT_EQ(sprite.bbox_bottom, 1);

    sprite.BuildMasks(true, {0, kMaskPrecise, kBoxAutomatic, {}});
    ASSERT_EQ(sprite.masks.size(), 2u);
    EXPECT_FALSE(sprite.masks[0].Bit(2, 1));
    // The second mask is bounded by its own single pixel at column 2, while the sprite's box below
    // still covers both subimages.
    EXPECT_EQ(sprite.masks[1].left, 2);
    EXPECT_EQ(sprite.bbox_left, 0);
    EXPECT_EQ(sprite.bbox_right, 2);

    // A shared rectangle mask fills the union of the boxes.
    sprite.BuildMasks(false, {0, kMaskRectangle, kBoxAutomatic, {}});
    // Neither subimage is solid at (1, 1) or (2, 0). They are set because they lie in the united
    // box 0..2 x 0..1, which (3, 0) does not.
    EXPECT_TRUE(sprite.masks[0].Bit(1, 1));
    EXPECT_TRUE(sprite.masks[0].Bit(2, 0));
    EXPECT_FALSE(sprite.masks[0].Bit(3, 0));
}

// The chunks of a PNG file after its signature: type and data.
std::vector<std::pair<std::string, std::string>> Chunks(const std::string& file) {
    std::vector<std::pair<std::string, std::string>> chunks;
    // A chunk is a 4-byte length, a 4-byte type, the data and a 4-byte checksum, so 12 bytes is
    // the least that can follow. The loop stops when fewer are left, and the checksum is skipped
    // without being checked.
    for (size_t at = 8; at + 12 <= file.size();) {
        const auto byte = [&](size_t i) { return uint32_t(uint8_t(file[i])); };
        // PNG stores its integers with the highest byte first. The cast to uint8_t in byte() keeps
        // bytes from 0x80 up from turning negative.
        const uint32_t length = byte(at) << 24 | byte(at + 1) << 16 | byte(at + 2) << 8 | byte(at + 3);
        chunks.emplace_back(file.substr(at + 4, 4), file.substr(at + 8, length));
        // For example a header chunk at 8 with 13 data bytes ends at 8 + 12 + 13 = 33, where the
        // next chunk starts.
        at += 12 + length;
    }
    return chunks;
}

TEST(BitmapPng, WritesUnfilteredRgbaRowsInOneDataChunk) {
    TBitmap32 image(2, 2);
    // Blue, green, red, alpha in memory.
    const uint8_t pixels[] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 0};
    image.pixels.assign(std::begin(pixels), std::end(pixels));
    const std::filesystem::path path = std::filesystem::temp_directory_path() / "quillon_png_test.png";
    ASSERT_TRUE(image.SavePng(path.string()));
    std::ifstream in(path, std::ios::binary);
    // The extra parentheses round the first iterator are needed: without them the line would
    // declare a function instead of a string.
    const std::string file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Removed before the checks, since a failing ASSERT leaves the test at once and would
    // otherwise leave the file behind.
    std::filesystem::remove(path);

    ASSERT_EQ(file.substr(0, 8), std::string("\x89PNG\r\n\x1a\n", 8));
    const auto chunks = Chunks(file);
    // Exactly three chunks means that the pixels are in a single data chunk and that no optional
    // chunk was written.
    ASSERT_EQ(chunks.size(), 3u);
    EXPECT_EQ(chunks[0].first, "IHDR");
    // Width 2, height 2, depth 8, colour type 6, compression, filter and interlace 0.
    EXPECT_EQ(chunks[0].second, std::string("\0\0\0\2\0\0\0\2\x08\x06\0\0\0", 13));
    EXPECT_EQ(chunks[1].first, "IDAT");
    EXPECT_EQ(chunks[2].first, "IEND");

    // Each of the two rows is a filter byte and two pixels of 4 bytes, 18 bytes in all. The 0xff
    // filling makes bytes that are never written show up in the comparison.
    std::string rows(2 * (1 + 2 * 4), '\xff');
    // Goes in as the room in the buffer and comes back as the number of bytes unpacked; data
    // longer than 18 bytes would make uncompress fail.
    uLongf size = uLongf(rows.size());
    ASSERT_EQ(uncompress(reinterpret_cast<Bytef*>(rows.data()), &size,
                         reinterpret_cast<const Bytef*>(chunks[1].second.data()), uLong(chunks[1].second.size())),
              Z_OK);
    // Each row starts with filter 0, and blue and red change places: 1 2 3 4 in memory becomes 3 2
    // 1 4. The last pixel keeps its colour 15 14 13 although its alpha is 0. The explicit length
    // is needed because the text contains zero bytes.
    EXPECT_EQ(rows, std::string("\0\3\2\1\4\7\6\5\x08\0\x0b\x0a\x09\x0c\x0f\x0e\x0d\0", 18));
}

TEST(BitmapPng, EmptyImageIsNotWritten) {
    const std::filesystem::path path = std::filesystem::temp_directory_path() / "quillon_png_empty.png";
    EXPECT_FALSE(TBitmap32().SavePng(path.string()));
    EXPECT_FALSE(std::filesystem::exists(path));
}

}  // namespace
}  // namespace quillon
