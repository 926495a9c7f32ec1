// Sprites, backgrounds, images and masks: records, stored files and mask building.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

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
