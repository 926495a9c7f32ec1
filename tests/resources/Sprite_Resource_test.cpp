// Sprites, backgrounds, images and masks: records, stored files and mask building.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "graphics/Picture_Files.h"
#include "graphics/Sprite_Mask.h"
#include "resources/Background_Main.h"
#include "resources/Resource_Fixture.h"
#include "resources/Sprite_Main.h"
#include "writer/Resource_Writer.h"

namespace quillon {
namespace {

using testing::StreamOf;

// A w x h image whose pixel (x, y) has blue x, green y, red 7 and the given alpha,
// except that columns below clearColumns are fully transparent.
pack::ImageRecord Image(int32_t w, int32_t h, uint8_t alpha = 255, int32_t clearColumns = 0) {
    pack::ImageRecord image;
    image.width = w;
    image.height = h;
    for (int32_t y = 0; y < h; ++y) {
        for (int32_t x = 0; x < w; ++x) {
            for (uint8_t byte : {uint8_t(x), uint8_t(y), uint8_t(7), uint8_t(x < clearColumns ? 0 : alpha)}) {
                image.pixels.push_back(byte);
            }
        }
    }
    return image;
}

// A mask whose solid cells are those where solid(x, y) holds.
template <class F>
pack::MaskRecord Mask(int32_t w, int32_t h, int32_t l, int32_t t, int32_t r, int32_t b, F solid) {
    pack::MaskRecord mask;
    mask.width = w;
    mask.height = h;
    mask.left = l;
    mask.top = t;
    mask.right = r;
    mask.bottom = b;
    for (int32_t y = 0; y < h; ++y) {
        for (int32_t x = 0; x < w; ++x) mask.bits.push_back(solid(x, y) ? 1 : 0);
    }
    return mask;
}

bool LoadSprites(const pack::WrappedSection<pack::SpriteRecord>& section) {
    CStream s = StreamOf(pack::WriteSpriteSection(section));
    const bool ok = LoadSpriteSection(s);
    if (ok) {
        EXPECT_EQ(s.Position(), s.Size());
    }
    return ok;
}

TEST(SpriteRecord, ImagesMasksAndOriginRoundTrip) {
    pack::SpriteRecord record;
    record.origin_x = 3;
    record.origin_y = -2;
    record.subimages = {Image(5, 4), Image(5, 4, 128)};
    record.separate_masks = true;
    // Cells are solid on the diagonal, so an exchange of x and y would show.
    record.masks = {Mask(5, 4, 1, 0, 3, 2, [](int x, int y) { return x == y + 1; }),
                    Mask(5, 4, 0, 1, 4, 3, [](int x, int y) { return x == 4 && y == 3; })};
    pack::WrappedSection<pack::SpriteRecord> section;
    section.slots.push_back(pack::Named<pack::SpriteRecord>{"spr_hero", record});
    ASSERT_TRUE(LoadSprites(section));

    const CSprite* sprite = Sprites().Get(0);
    ASSERT_NE(sprite, nullptr);
    EXPECT_EQ(Sprites().GetName(0), "spr_hero");
    EXPECT_EQ(sprite->origin_x, 3);
    EXPECT_EQ(sprite->origin_y, -2);
    ASSERT_EQ(sprite->SubimageCount(), 2);
    EXPECT_EQ(sprite->Width(), 5);
    EXPECT_EQ(sprite->Height(), 4);
    EXPECT_EQ(sprite->subimages[0].pixels, record.subimages[0].pixels);
    EXPECT_EQ(sprite->subimages[1].pixels, record.subimages[1].pixels);
    ASSERT_EQ(sprite->masks.size(), 2u);
    const TMask& first = sprite->masks[0];
    EXPECT_EQ(first.left, 1);
    EXPECT_EQ(first.top, 0);
    EXPECT_EQ(first.right, 3);
    EXPECT_EQ(first.bottom, 2);
    for (int y = 0; y < 4; ++y) {
        for (int x = 0; x < 5; ++x) EXPECT_EQ(first.Bit(x, y), x == y + 1) << x << "," << y;
    }
    EXPECT_TRUE(sprite->masks[1].Bit(4, 3));
    EXPECT_FALSE(sprite->masks[1].Bit(5, 3));  // outside the mask
    // Separate masks: the union of the two boxes.
    EXPECT_EQ(sprite->bbox_left, 0);
    EXPECT_EQ(sprite->bbox_top, 0);
    EXPECT_EQ(sprite->bbox_right, 4);
    EXPECT_EQ(sprite->bbox_bottom, 3);
}

TEST(SpriteRecord, SharedMaskIsReadOnceAndGivesTheBox) {
    pack::SpriteRecord record;
    record.subimages = {Image(4, 4), Image(4, 4), Image(4, 4)};
    record.masks = {Mask(4, 4, 1, 2, 2, 3, [](int, int) { return true; })};
    pack::WrappedSection<pack::SpriteRecord> section;
    section.slots.push_back(pack::Named<pack::SpriteRecord>{"s", record});
    ASSERT_TRUE(LoadSprites(section));  // also checks that nothing is left unread
    const CSprite* sprite = Sprites().Get(0);
    EXPECT_EQ(sprite->masks.size(), 1u);
    EXPECT_EQ(sprite->bbox_left, 1);
    EXPECT_EQ(sprite->bbox_top, 2);
    EXPECT_EQ(sprite->bbox_right, 2);
    EXPECT_EQ(sprite->bbox_bottom, 3);
}

TEST(SpriteRecord, NoSubimagesMeansSizeOneNoMasksAndAnEmptyBox) {
    pack::SpriteRecord record;
    record.separate_masks = true;
    pack::WrappedSection<pack::SpriteRecord> section;
    section.slots.push_back(pack::Named<pack::SpriteRecord>{"empty", record});
    ASSERT_TRUE(LoadSprites(section));
    const CSprite* sprite = Sprites().Get(0);
    EXPECT_EQ(sprite->Width(), 1);
    EXPECT_EQ(sprite->Height(), 1);
    EXPECT_TRUE(sprite->masks.empty());
    EXPECT_EQ(sprite->bbox_left + sprite->bbox_top + sprite->bbox_right + sprite->bbox_bottom, 0);
}

TEST(SpriteList, WrappedSectionWithAnEmptySecondSlot) {
    pack::WrappedSection<pack::SpriteRecord> section;
    section.slots.push_back(pack::Named<pack::SpriteRecord>{"a", {}});
    section.slots.push_back(std::nullopt);
    section.slots.push_back(pack::Named<pack::SpriteRecord>{"a", {}});
    ASSERT_TRUE(LoadSprites(section));
    EXPECT_EQ(Sprites().Count(), 3);
    EXPECT_TRUE(Sprites().Exists(0));
    EXPECT_FALSE(Sprites().Exists(1));
    EXPECT_TRUE(Sprites().Exists(2));
    EXPECT_EQ(Sprites().GetName(1), "<undefined>");
    EXPECT_EQ(Sprites().Get(1), nullptr);
    EXPECT_EQ(Sprites().Get(3), nullptr);
    EXPECT_FALSE(Sprites().Exists(-1));
    EXPECT_EQ(Sprites().FindByName("a"), 0);  // the lowest of two equal names
    EXPECT_EQ(Sprites().FindByName(""), -1);  // the empty slot's name is not found
}

// A bad version anywhere inside a sprite fails the section: a skipped image or mask
// would leave the rest of the record misaligned.
TEST(SpriteRecord, BadVersionsFailTheSection) {
    using Damage = void (*)(pack::SpriteRecord&);
    const Damage damages[] = {
        [](pack::SpriteRecord& r) { r.version = 801; },
        [](pack::SpriteRecord& r) { r.subimages[0].version = 801; },
        [](pack::SpriteRecord& r) { r.masks[0].version = 801; },
        // A pixel block of the wrong length is a damaged image.
        [](pack::SpriteRecord& r) { r.subimages[0].pixels.pop_back(); },
    };
    for (Damage damage : damages) {
        pack::SpriteRecord record;
        record.subimages = {Image(2, 2)};
        record.masks = {Mask(2, 2, 0, 0, 1, 1, [](int, int) { return true; })};
        damage(record);
        pack::WrappedSection<pack::SpriteRecord> section;
        section.slots.push_back(pack::Named<pack::SpriteRecord>{"s", record});
        CStream s = StreamOf(pack::WriteSpriteSection(section));
        EXPECT_FALSE(LoadSpriteSection(s));
    }
}

TEST(BackgroundRecord, ImageRoundTripsAndBadVersionsFail) {
    pack::WrappedSection<pack::BackgroundRecord> section;
    section.slots.push_back(pack::Named<pack::BackgroundRecord>{"bg_sky", {710, Image(3, 2)}});
    section.slots.push_back(pack::Named<pack::BackgroundRecord>{"bg_none", {710, Image(0, 0)}});
    CStream s = StreamOf(pack::WriteBackgroundSection(section));
    ASSERT_TRUE(LoadBackgroundSection(s));
    EXPECT_EQ(s.Position(), s.Size());
    const CBackground* sky = Backgrounds().Get(0);
    ASSERT_NE(sky, nullptr);
    EXPECT_EQ(sky->image.width, 3);
    EXPECT_EQ(sky->image.height, 2);
    EXPECT_EQ(sky->image.pixels, section.slots[0]->record.image.pixels);
    EXPECT_EQ(Backgrounds().Get(1)->image.width, 0);
    EXPECT_TRUE(Backgrounds().Get(1)->image.pixels.empty());

    for (int which = 0; which < 2; ++which) {
        pack::WrappedSection<pack::BackgroundRecord> bad;
        pack::BackgroundRecord record{710, Image(1, 1)};
        (which == 0 ? record.version : record.image.version) = 800 - which * 2 + 1;
        bad.slots.push_back(pack::Named<pack::BackgroundRecord>{"b", record});
        CStream t = StreamOf(pack::WriteBackgroundSection(bad));
        EXPECT_FALSE(LoadBackgroundSection(t)) << which;
    }
}

class StoredFiles : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = std::filesystem::temp_directory_path() /
               ("quillon_stored_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "_" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(dir_);
    }
    void TearDown() override { std::filesystem::remove_all(dir_); }
    std::string Write(const std::string& name, const pack::Bytes& bytes) {
        const std::filesystem::path path = dir_ / name;
        std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
        return path.string();
    }
    std::filesystem::path dir_;
};

TEST_F(StoredFiles, SpriteFileBuildsMasksWithTheStoredOptions) {
    pack::StoredSpriteRecord stored;
    stored.origin_x = 4;
    stored.origin_y = 5;
    stored.subimages = {Image(6, 3, 255, 2), Image(6, 3, 255, 4)};  // first solid column 2, then 4
    stored.mask_shape = kMaskPrecise;
    stored.box_kind = kBoxAutomatic;
    stored.separate_masks = true;
    const std::string path = Write("a.qlspr", pack::WriteStoredSprite(stored));

    CSprite sprite;
    ASSERT_TRUE(sprite.LoadStored(path));
    EXPECT_EQ(sprite.origin_x, 4);
    EXPECT_EQ(sprite.origin_y, 5);
    ASSERT_EQ(sprite.SubimageCount(), 2);
    ASSERT_EQ(sprite.masks.size(), 2u);
    EXPECT_EQ(sprite.masks[0].left, 2);
    EXPECT_EQ(sprite.masks[1].left, 4);
    EXPECT_FALSE(sprite.masks[0].Bit(1, 0));
    EXPECT_TRUE(sprite.masks[0].Bit(2, 0));
    EXPECT_EQ(sprite.bbox_left, 2);
    EXPECT_EQ(sprite.bbox_right, 5);
    EXPECT_EQ(sprite.bbox_bottom, 2);
    // The transparent columns take the colour of their first visible neighbour.
    EXPECT_EQ(sprite.subimages[0].pixels[(0 * 6 + 1) * 4], 2);
    EXPECT_EQ(sprite.subimages[0].pixels[(0 * 6 + 1) * 4 + 3], 0);

    // One shared mask: the second image is merged into the first.
    stored.separate_masks = false;
    ASSERT_TRUE(sprite.LoadStored(Write("b.qlspr", pack::WriteStoredSprite(stored))));
    ASSERT_EQ(sprite.masks.size(), 1u);
    EXPECT_EQ(sprite.bbox_left, 2);
    EXPECT_TRUE(sprite.masks[0].Bit(3, 1));
}

TEST_F(StoredFiles, BadSpriteFilesLeaveTheSpriteUnchanged) {
    pack::StoredSpriteRecord stored;
    stored.subimages = {Image(2, 2)};
    pack::Bytes wrongMagic = pack::WriteStoredSprite(stored);
    wrongMagic[0] ^= 1;
    pack::StoredSpriteRecord wrongVersion = stored;
    wrongVersion.version = 801;
    pack::Bytes truncated = pack::WriteStoredSprite(stored);
    truncated.resize(truncated.size() - 3);

    CSprite sprite;
    sprite.origin_x = 9;
    EXPECT_FALSE(sprite.LoadStored((dir_ / "missing.qlspr").string()));
    EXPECT_FALSE(sprite.LoadStored(Write("m.qlspr", wrongMagic)));
    EXPECT_FALSE(sprite.LoadStored(Write("v.qlspr", pack::WriteStoredSprite(wrongVersion))));
    EXPECT_FALSE(sprite.LoadStored(Write("t.qlspr", truncated)));
    EXPECT_EQ(sprite.origin_x, 9);
}

TEST_F(StoredFiles, BackgroundFile) {
    CBackground background;
    ASSERT_TRUE(background.LoadStored(Write("a.qlbck", pack::WriteStoredBackground(Image(3, 3)))));
    EXPECT_EQ(background.image.width, 3);
    EXPECT_EQ(background.image.pixels, Image(3, 3).pixels);
    EXPECT_FALSE(background.LoadStored(Write("b.qlbck", pack::WriteStoredBackground(Image(1, 1), 800))));
    EXPECT_EQ(background.image.width, 3);
}

// Picture files loaded at run time. Pixels are compared as 0xAARRGGBB.
uint32_t PixelOf(const TBitmap32& image, int x, int y) {
    const uint8_t* p = &image.pixels[(size_t(y) * size_t(image.width) + size_t(x)) * 4];
    return uint32_t(p[3]) << 24 | uint32_t(p[2]) << 16 | uint32_t(p[1]) << 8 | p[0];
}

// An opaque PNG of w x h whose column x has red x and blue 200 (green 0).
pack::Bytes ColumnsPng(int w, int h) {
    std::vector<uint8_t> rgb(size_t(w) * size_t(h) * 3, 0);
    for (size_t i = 0; i < rgb.size(); i += 3) {
        rgb[i] = uint8_t(i / 3 % size_t(w));
        rgb[i + 2] = 200;
    }
    return test::PngFile(w, h, rgb, false);
}

TEST_F(StoredFiles, StripsCutThePictureIntoWholeSubimages) {
    const std::string file = Write("strip.png", ColumnsPng(130, 32));
    struct Case { int count; int subimages; int width; };
    const Case cases[] = {{4, 4, 32}, {3, 3, 43}, {1, 1, 130}, {0, 1, 130}, {-2, 1, 130}, {130, 130, 1}};
    for (const Case& c : cases) {
        CSprite sprite;
        ASSERT_TRUE(sprite.LoadImageFile(file, c.count, false, false, 5, 6)) << c.count;
        ASSERT_EQ(sprite.SubimageCount(), c.subimages) << c.count;
        EXPECT_EQ(sprite.Width(), c.width) << c.count;
        EXPECT_EQ(sprite.Height(), 32) << c.count;
        EXPECT_EQ(sprite.origin_x, 5);
        EXPECT_EQ(sprite.origin_y, 6);
        // Subimage k starts at column k x width; the columns right of the last whole
        // subimage are dropped.
        const TBitmap32& last = sprite.subimages.back();
        const int firstColumn = (c.subimages - 1) * c.width;
        EXPECT_EQ(PixelOf(last, 0, 0), 0xFF0000C8u | uint32_t(firstColumn) << 16) << c.count;
        EXPECT_EQ(PixelOf(last, c.width - 1, 31), 0xFF0000C8u | uint32_t(firstColumn + c.width - 1) << 16)
            << c.count;
        // One precise mask over all subimages, automatic box: the whole opaque picture.
        ASSERT_EQ(sprite.masks.size(), 1u);
        EXPECT_FALSE(sprite.separate_masks);
        EXPECT_EQ(sprite.bbox_left, 0);
        EXPECT_EQ(sprite.bbox_right, c.width - 1);
        EXPECT_EQ(sprite.bbox_bottom, 31);
    }
    // More subimages than columns: every one is empty, and nothing collides with them.
    CSprite sprite;
    ASSERT_TRUE(sprite.LoadImageFile(file, 200, true, true, 0, 0));
    EXPECT_EQ(sprite.SubimageCount(), 200);
    EXPECT_EQ(sprite.Width(), 0);
    EXPECT_EQ(sprite.Height(), 32);
    EXPECT_FALSE(sprite.masks.front().Bit(0, 0));
}

TEST_F(StoredFiles, EachSubimageRemovesItsOwnBackground) {
    // Two 2 x 2 subimages: the first keyed on red, the second on blue, each with the
    // other's key colour at its top-left.
    constexpr uint8_t R[3] = {255, 0, 0}, B[3] = {0, 0, 255};
    std::vector<uint8_t> rgb;
    for (const uint8_t* c : {B, R, R, B, R, R, B, B}) rgb.insert(rgb.end(), c, c + 3);
    CSprite sprite;
    ASSERT_TRUE(sprite.LoadImageFile(Write("keys.png", test::PngFile(4, 2, rgb, false)), 2, true, false, 0, 0));
    ASSERT_EQ(sprite.SubimageCount(), 2);
    EXPECT_EQ(PixelOf(sprite.subimages[0], 0, 0), 0xFF0000FFu) << "blue stays in the red-keyed subimage";
    EXPECT_EQ(PixelOf(sprite.subimages[0], 1, 0) >> 24, 0u);
    EXPECT_EQ(PixelOf(sprite.subimages[1], 0, 0), 0xFFFF0000u) << "red stays in the blue-keyed subimage";
    EXPECT_EQ(PixelOf(sprite.subimages[1], 0, 1), 0x00FF0000u) << "removed, and bled from the red above";
    // The masks follow the alpha: only the kept pixels are solid.
    EXPECT_TRUE(sprite.masks[0].Bit(0, 0));
    EXPECT_FALSE(sprite.masks[0].Bit(1, 1));
}

TEST_F(StoredFiles, AnimatedGifFramesAreDrawnOnAGreenCanvasKeptOnlyWhenNotDisposed) {
    const std::vector<uint8_t> palette = {255, 0, 0, 0, 0, 255};  // 0 red, 1 blue
    const pack::Bytes gif = test::GifFile(2, 1, palette,
                                          {
                                              {0, 0, 2, 1, {0, 0}, -1, 1},  // red red, kept
                                              {1, 0, 1, 1, {1}, -1, 2},     // blue over it, then restored
                                              {0, 0, 1, 1, {1}, -1, -1},    // no extension: restored
                                              {1, 0, 1, 1, {0}, 0, 0},      // only a transparent pixel
                                          });
    constexpr uint32_t kRed = 0xFFFF0000, kBlue = 0xFF0000FF, kGreen = 0xFF408000;  // colour 32832
    const std::vector<std::vector<uint32_t>> expected = {{kRed, kRed}, {kRed, kBlue}, {kBlue, kGreen}, {kGreen, kGreen}};
    // The count means nothing to a GIF, and the extension is compared without case.
    for (const char* name : {"anim.gif", "ANIM.GIF"}) {
        CSprite sprite;
        ASSERT_TRUE(sprite.LoadImageFile(Write(name, gif), 7, false, false, 1, 0)) << name;
        ASSERT_EQ(sprite.SubimageCount(), 4) << name;
        for (size_t k = 0; k < expected.size(); ++k) {
            for (int x = 0; x < 2; ++x) {
                EXPECT_EQ(PixelOf(sprite.subimages[k], x, 0), expected[k][size_t(x)]) << name << " frame " << k;
            }
        }
        EXPECT_EQ(sprite.origin_x, 1);
    }
    // With the background removed, the green of the last frame's bottom-left goes.
    CSprite sprite;
    ASSERT_TRUE(sprite.LoadImageFile(Write("anim2.gif", gif), 1, true, false, 0, 0));
    EXPECT_EQ(PixelOf(sprite.subimages[3], 1, 0), kGreen & 0xFFFFFF);
    // The third is keyed on its own blue corner, which takes the green beside it.
    EXPECT_EQ(PixelOf(sprite.subimages[2], 0, 0), kGreen & 0xFFFFFF);
    EXPECT_EQ(PixelOf(sprite.subimages[2], 1, 0), kGreen);
}

TEST_F(StoredFiles, PictureFilesThatFailLeaveTheSpriteAsTheFormSays) {
    CSprite original;
    ASSERT_TRUE(original.LoadImageFile(Write("ok.png", ColumnsPng(4, 2)), 2, false, false, 3, 3));
    const pack::Bytes junk = {'G', 'I', 'F', '8', '9', 'a', 1};
    struct Case { const char* name; std::string file; int count; bool unchanged; };
    const Case cases[] = {
        {"missing file", (dir_ / "missing.png").string(), 1, true},
        {"a folder", dir_.string(), 1, true},
        {"damaged GIF", Write("bad.gif", junk), 1, true},
        {"PNG named as a GIF", Write("png.gif", ColumnsPng(2, 2)), 1, false},
        {"absurd strip count", Write("ok2.png", ColumnsPng(4, 2)), kMaxStripCount + 1, true},
        {"damaged strip", Write("bad.png", junk), 1, false},
    };
    for (const Case& c : cases) {
        CSprite sprite;
        ASSERT_TRUE(sprite.LoadImageFile(Write("ok.png", ColumnsPng(4, 2)), 2, false, false, 3, 3));
        const bool loaded = sprite.LoadImageFile(c.file, c.count, false, false, 9, 9);
        if (c.unchanged) {
            EXPECT_FALSE(loaded) << c.name;
            EXPECT_EQ(sprite.SubimageCount(), 2) << c.name;
            EXPECT_EQ(sprite.origin_x, 3) << c.name;
            EXPECT_EQ(sprite.subimages[1].pixels, original.subimages[1].pixels) << c.name;
        } else if (std::string(c.name) == "damaged strip") {
            EXPECT_FALSE(loaded) << c.name;
            EXPECT_EQ(sprite.SubimageCount(), 0) << "a strip clears the sprite before it reads";
        } else {
            // Whatever decodes is taken as the frames of the picture.
            EXPECT_TRUE(loaded) << c.name;
            EXPECT_EQ(sprite.SubimageCount(), 1) << c.name;
        }
    }
}

TEST_F(StoredFiles, BackgroundPictureFiles) {
    CBackground background;
    ASSERT_TRUE(background.LoadImageFile(Write("bg.png", ColumnsPng(5, 3)), false, false));
    EXPECT_EQ(background.image.width, 5);
    EXPECT_EQ(background.image.height, 3);
    EXPECT_EQ(PixelOf(background.image, 4, 2), 0xFF0400C8u);
    // The bottom-left colour, column 0, is only there: removed, it takes its neighbour's.
    ASSERT_TRUE(background.LoadImageFile(Write("bg.png", ColumnsPng(5, 3)), true, false));
    EXPECT_EQ(PixelOf(background.image, 0, 1), 0x000100C8u);
    EXPECT_EQ(PixelOf(background.image, 1, 1), 0xFF0100C8u);
    // A file that is missing or does not decode leaves the background empty.
    for (const std::string& file : {(dir_ / "missing.png").string(), Write("bad.jpg", pack::Bytes{0xFF, 0xD8, 0xFF})}) {
        ASSERT_TRUE(background.LoadImageFile(Write("bg.png", ColumnsPng(5, 3)), false, false));
        EXPECT_FALSE(background.LoadImageFile(file, false, false)) << file;
        EXPECT_EQ(background.image.width, 0) << file;
        EXPECT_TRUE(background.image.pixels.empty()) << file;
    }
}

TEST(MaskBuilding, BoxKindsAndShapes) {
    TBitmap32 image(5, 3);
    // Transparent except the pixel (3, 1), alpha 200.
    image.pixels[(1 * 5 + 3) * 4 + 3] = 200;

    const TMask precise = TMask::Build(image, {0, kMaskPrecise, kBoxAutomatic, {}});
    EXPECT_EQ(precise.left, 3);
    EXPECT_EQ(precise.right, 3);
    EXPECT_EQ(precise.top, 1);
    EXPECT_EQ(precise.bottom, 1);
    EXPECT_TRUE(precise.Bit(3, 1));

    // Tolerance 255: alpha is never greater, so nothing is solid and the box inverts.
    const TMask none = TMask::Build(image, {255, kMaskPrecise, kBoxAutomatic, {}});
    EXPECT_EQ(none.left, 4);
    EXPECT_EQ(none.top, 2);
    EXPECT_EQ(none.right, 0);
    EXPECT_EQ(none.bottom, 0);
    for (int y = 0; y < 3; ++y) {
        for (int x = 0; x < 5; ++x) EXPECT_FALSE(none.Bit(x, y));
    }

    const TMask full = TMask::Build(image, {0, kMaskRectangle, kBoxFullImage, {}});
    EXPECT_EQ(full.right, 4);
    EXPECT_EQ(full.bottom, 2);
    EXPECT_TRUE(full.Bit(0, 0));
    EXPECT_TRUE(full.Bit(4, 2));

    // A manual box is clipped to the image; a one-column ellipse marks its centre column.
    const TMask ellipse = TMask::Build(image, {0, kMaskEllipse, kBoxManual, {2, -5, 2, 9}});
    EXPECT_EQ(ellipse.top, 0);
    EXPECT_EQ(ellipse.bottom, 2);
    EXPECT_TRUE(ellipse.Bit(2, 1));
    EXPECT_FALSE(ellipse.Bit(1, 1));
    EXPECT_FALSE(ellipse.Bit(3, 1));

    const TMask diamond = TMask::Build(image, {0, kMaskDiamond, kBoxFullImage, {}});
    EXPECT_TRUE(diamond.Bit(2, 1));
    EXPECT_FALSE(diamond.Bit(0, 0));
}

}  // namespace
}  // namespace quillon
