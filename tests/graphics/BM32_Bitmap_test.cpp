/*
 * Checks how pictures become 32-bit BGRA pixels, from bitmap bytes in memory, from a stream and
 * from files of several kinds. MakeBmp builds bitmap files field by field, and Pixel reads a
 * decoded pixel back as one number, so expected colours are written as 0xAARRGGBB. Damaged input
 * is tested for each way in, and the outcome differs: LoadBmp returns false, ReadBitmap gives null
 * or throws, and LoadFromFile keeps the picture it had.
 */
#include "graphics/BM32_Bitmap.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "graphics/Picture_Files.h"
#include "support/Support_Stream.h"
#include "writer/Byte_Writer.h"

namespace quillon {
namespace {

using pack::Bytes;

// A Windows bitmap file with a 40-byte header; `rows` are given top row first and are
// padded to four bytes here.
Bytes MakeBmp(int width, int height, int bpp, bool topDown, const std::vector<uint32_t>& palette,
              const std::vector<Bytes>& rows, uint32_t compression = 0, const std::vector<uint32_t>& masks = {}) {
    // The pixel data is built first because the header in front of it needs its size.
    pack::ByteWriter body;
    // Bits per row rounded up to whole 32-bit units: two pixels of 24 bits are 48 bits, (48 + 31)
    // / 32 = 2 units, so 8 bytes.
    const size_t stride = (size_t(width) * bpp + 31) / 32 * 4;
    for (int r = 0; r < height; ++r) {
        // Bitmap files store the bottom row first unless the height is negative, so rows are taken
        // in reverse except for topDown.
        Bytes row = rows[size_t(topDown ? r : height - 1 - r)];
        row.resize(stride, 0);
        body.raw(row);
    }
    // Pixels start after the 14-byte file header, the 40-byte info header, the masks and the
    // palette. With four palette colours and no masks that is 54 + 16 = 70.
    const uint32_t offset = 14 + 40 + uint32_t(masks.size() * 4 + palette.size() * 4);
    pack::ByteWriter f;
    f.raw("BM", 2);
    f.int32(int32_t(offset + body.size()));
    f.int32(0);
    f.int32(int32_t(offset));
    f.int32(40);
    f.int32(width);
    f.int32(topDown ? -height : height);
    // Two 16-bit fields written as bytes, low byte first: one plane, then the bits per pixel.
    f.raw(Bytes{1, 0, uint8_t(bpp), 0});
    f.int32(int32_t(compression));
    f.int32(int32_t(body.size()));
    f.int32(0);
    f.int32(0);
    f.int32(int32_t(palette.size()));
    f.int32(0);
    for (uint32_t m : masks) f.int32(int32_t(m));
    for (uint32_t c : palette) f.int32(int32_t(c));
    f.raw(body.bytes());
    return f.take();
}

// Does no range check, so x and y must lie inside the picture. The bytes are blue, green, red,
// alpha from the lowest up.
uint32_t Pixel(const TBitmap32& b, int x, int y) {
    const uint8_t* p = &b.pixels[(size_t(y) * size_t(b.width) + size_t(x)) * 4];
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

// Every depth decodes the same 2x2 picture: red, green on top; blue, white below (BGRA).
TEST(TBitmap32, DecodesEveryDepthAndRowOrder) {
    // Entries are 0x00RRGGBB and their top byte is zero, yet the decoded pixels must be opaque.
    const std::vector<uint32_t> palette = {0x00FF0000, 0x0000FF00, 0x000000FF, 0x00FFFFFF};
    struct Case { const char* name; int bpp; std::vector<Bytes> rows; std::vector<uint32_t> palette;
                  uint32_t compression; std::vector<uint32_t> masks; };
    // The two 16-bit cases differ in layout: without masks red is 0x7C00, five bits per colour,
    // while compression 3 brings its own masks and red is 0xF800. In the 32-bit case the fourth
    // byte is zero in every pixel, which counts as no alpha and gives 255.
    const Case cases[] = {
        {"8-bit", 8, {{0, 1}, {2, 3}}, palette, 0, {}},
        {"4-bit", 4, {{0x01}, {0x23}}, palette, 0, {}},
        {"24-bit", 24, {{0, 0, 255, 0, 255, 0}, {255, 0, 0, 255, 255, 255}}, {}, 0, {}},
        {"16-bit 555", 16, {{0x00, 0x7C, 0xE0, 0x03}, {0x1F, 0x00, 0xFF, 0x7F}}, {}, 0, {}},
        {"16-bit 565 fields", 16, {{0x00, 0xF8, 0xE0, 0x07}, {0x1F, 0x00, 0xFF, 0xFF}}, {}, 3,
         {0xF800, 0x07E0, 0x001F}},
        {"32-bit", 32, {{0, 0, 255, 0, 0, 255, 0, 0}, {255, 0, 0, 0, 255, 255, 255, 0}}, {}, 0, {}},
    };
    const uint32_t expected[4] = {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFFFFFFFF};
    for (const Case& c : cases) {
        for (bool topDown : {false, true}) {
            TBitmap32 b;
            ASSERT_TRUE(b.LoadBmp(MakeBmp(2, 2, c.bpp, topDown, c.palette, c.rows, c.compression, c.masks)))
                << c.name;
            ASSERT_EQ(b.width, 2);
            ASSERT_EQ(b.height, 2);
            // Pixels are numbered row by row: i = 2 is column 0 of the lower row, the blue one.
            for (int i = 0; i < 4; ++i) {
                EXPECT_EQ(Pixel(b, i % 2, i / 2), expected[i]) << c.name << " top-down " << topDown << " pixel " << i;
            }
        }
    }
}

TEST(TBitmap32, OneBitPicturesUseTheirPaletteAndKeepAlphaWhenPresent) {
    TBitmap32 mono;
    // Nine pixels need a second byte. The highest bit is the leftmost pixel, so pixel 8 is the top
    // bit of that second byte.
    ASSERT_TRUE(mono.LoadBmp(MakeBmp(9, 1, 1, false, {0x000000, 0xFFFFFF}, {{0b10000000, 0b10000000}})));
    EXPECT_EQ(Pixel(mono, 0, 0), 0xFFFFFFFFu);
    EXPECT_EQ(Pixel(mono, 1, 0), 0xFF000000u);
    EXPECT_EQ(Pixel(mono, 8, 0), 0xFFFFFFFFu);

    TBitmap32 alpha;  // a 32-bit picture with alpha keeps it
    ASSERT_TRUE(alpha.LoadBmp(MakeBmp(1, 1, 32, false, {}, {{1, 2, 3, 0x80}})));
    EXPECT_EQ(Pixel(alpha, 0, 0), 0x80030201u);
}

TEST(TBitmap32, DamagedPicturesGiveNoPicture) {
    // The intact picture from which several of the damaged ones are made, each with a single
    // defect.
    const Bytes good = MakeBmp(2, 2, 24, false, {}, {{0, 0, 0, 0, 0, 0}, {0, 0, 0, 0, 0, 0}});
    std::vector<Bytes> bad = {
        {},
        Bytes(good.begin(), good.begin() + 30),       // header cut short
        Bytes(good.begin(), good.end() - 3),          // pixel data cut short
        MakeBmp(2, 2, 8, false, {}, {{5, 5}, {5, 5}}, 1),  // run-length encoded
        MakeBmp(0, 2, 24, false, {}, {{}, {}}),       // no width
    };
    Bytes notBm = good;
    notBm[0] = 'X';
    bad.push_back(notBm);
    Bytes huge = good;
    // Bytes 18 to 21 hold the width, low byte first, so this makes it 2147483647. The size
    // computed from it must not overflow into something that looks plausible.
    huge[18] = 0xFF, huge[19] = 0xFF, huge[20] = 0xFF, huge[21] = 0x7F;  // absurd width
    bad.push_back(huge);
    for (size_t i = 0; i < bad.size(); ++i) {
        TBitmap32 b;
        EXPECT_FALSE(b.LoadBmp(bad[i])) << "case " << i;
        EXPECT_EQ(b.width, 0);
    }
}

TEST(TBitmap32, ReadBitmapSwallowsBadPicturesButNotTruncation) {
    // A picture in a stream is a flag, followed by compressed bitmap data if the flag is true. The
    // four entries are none, a good one, a damaged one, and a flag with nothing after it. The
    // damaged one must still be consumed whole, otherwise the fourth read would start in the wrong
    // place.
    pack::ByteWriter w;
    w.boolean(false);
    w.boolean(true);
    w.compressed(MakeBmp(1, 1, 24, false, {}, {{9, 8, 7}}));
    w.boolean(true);
    w.compressed(Bytes{'B', 'M', 1, 2});
    w.boolean(true);
    CStream s(w.take());
    EXPECT_EQ(ReadBitmap(s), nullptr);
    auto picture = ReadBitmap(s);
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(Pixel(*picture, 0, 0), 0xFF070809u);
    EXPECT_EQ(ReadBitmap(s), nullptr);
    EXPECT_THROW(ReadBitmap(s), StreamError);
}

// A file in the test's own scratch folder.
std::string ScratchFile(const std::string& name) {
    const std::filesystem::path dir = std::filesystem::path(::testing::TempDir()) / "bm32_load";
    // Creates the folder if needed but not the file, which lets a test ask for a name that does
    // not exist.
    std::filesystem::create_directories(dir);
    return (dir / name).string();
}

// Every kind of picture file loads through the one call; what a picture leaves
// uncovered (a GIF's transparent colour) shows the loading canvas's colour 16777214, and
// pictures without alpha become opaque.
TEST(TBitmap32, LoadFromFileReadsEveryKindByItsContent) {
    const std::vector<uint8_t> palette = {255, 0, 0, 0, 0, 255};
    struct Case { const char* name; std::vector<uint8_t> bytes; int width, height; std::vector<uint32_t> expected; };
    // An alpha of 0 in all pixels counts as no alpha, so the fully transparent PNG comes out
    // opaque. In the GIF the first frame starts at column 1 and its last pixel is transparent,
    // which leaves pixels 0 and 2 uncovered. 16777214 is 0xFFFFFE with red in the low byte, hence
    // 0xFFFEFFFF. The second frame would have painted all three pixels blue.
    const Case cases[] = {
        {"bmp", MakeBmp(2, 1, 24, false, {}, {{0, 0, 255, 255, 0, 0}}), 2, 1, {0xFFFF0000, 0xFF0000FF}},
        {"png with alpha", test::PngFile(2, 1, {255, 0, 0, 255, 0, 0, 255, 64}, true), 2, 1, {0xFFFF0000, 0x400000FF}},
        {"png fully transparent", test::PngFile(1, 1, {9, 8, 7, 0}, true), 1, 1, {0xFF090807}},
        {"png without alpha", test::PngFile(2, 1, {255, 0, 0, 0, 0, 255}, false), 2, 1, {0xFFFF0000, 0xFF0000FF}},
        {"gif with a transparent colour, first frame only",
         test::GifFile(3, 1, palette, {{1, 0, 2, 1, {0, 1}, 1, -1}, {0, 0, 3, 1, {1, 1, 1}, -1, -1}}), 3, 1,
         {0xFFFEFFFF, 0xFFFF0000, 0xFFFEFFFF}},
    };
    for (const Case& c : cases) {
        // The name's extension says nothing: the content decides.
        const std::string file = ScratchFile(std::string("picture_") + std::to_string(&c - cases) + ".dat");
        test::WriteBytes(file, c.bytes);
        TBitmap32 b;
        ASSERT_TRUE(b.LoadFromFile(file)) << c.name;
        ASSERT_EQ(b.width, c.width) << c.name;
        ASSERT_EQ(b.height, c.height) << c.name;
        for (size_t i = 0; i < c.expected.size(); ++i) {
            EXPECT_EQ(Pixel(b, int(i) % c.width, int(i) / c.width), c.expected[i]) << c.name << " pixel " << i;
        }
    }
    std::vector<uint8_t> rgb(8 * 8 * 3, 0);
    for (size_t i = 0; i < rgb.size(); i += 3) rgb[i + 1] = 200;
    const std::string jpeg = ScratchFile("picture.jpg");
    test::WriteBytes(jpeg, test::JpegFile(8, 8, rgb));
    TBitmap32 b;
    ASSERT_TRUE(b.LoadFromFile(jpeg));
    EXPECT_EQ(Pixel(b, 4, 4) >> 24, 255u);
    // JPEG is lossy, so the green value may be off by a few steps even in a picture of one colour.
    EXPECT_NEAR(int(Pixel(b, 4, 4) >> 8 & 255), 200, 4);
}

TEST(TBitmap32, LoadFromFileLeavesTheImageWhenTheFileIsMissingOrBad) {
    // 4 * 4 pixels of four bytes each make the 64 bytes.
    const std::vector<uint8_t> png = test::PngFile(4, 4, std::vector<uint8_t>(64, 7), true);
    struct Case { const char* name; std::vector<uint8_t> bytes; };
    const Case cases[] = {
        {"empty file", {}},
        {"text", {'n', 'o', 't', ' ', 'a', ' ', 'p', 'i', 'c'}},
        {"cut png", std::vector<uint8_t>(png.begin(), png.begin() + png.size() / 2)},
        {"bitmap header only", {'B', 'M', 0, 0}},
    };
    const TBitmap32 before(1, 1);
    for (const Case& c : cases) {
        const std::string file = ScratchFile(std::string("bad_") + std::to_string(&c - cases));
        test::WriteBytes(file, c.bytes);
        // Starts from a picture that is already loaded, since a failed load must change neither
        // its size nor its pixels.
        TBitmap32 b = before;
        EXPECT_FALSE(b.LoadFromFile(file)) << c.name;
        EXPECT_EQ(b.width, 1) << c.name;
        EXPECT_EQ(b.pixels, before.pixels) << c.name;
    }
    TBitmap32 b = before;
    EXPECT_FALSE(b.LoadFromFile(ScratchFile("missing.png")));
    // The parent of a scratch file is the scratch folder itself, which exists but cannot be read
    // as a file.
    EXPECT_FALSE(b.LoadFromFile(std::filesystem::path(ScratchFile("x")).parent_path().string())) << "a folder";
    EXPECT_EQ(b.pixels, before.pixels);
}

}  // namespace
}  // namespace quillon
