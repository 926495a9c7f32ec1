/*
 * Builds settings blocks and scrambled blocks in memory and checks what ReadSettings and
 * Unscramble make of them. Most input comes from the pack writers, so those tests check that
 * reader and writer agree; the rest is put together by hand where a damaged or exact layout is
 * needed. ReadSettings fills the one shared object behind Settings(), so its tests end by
 * assigning a default GameSettings, which keeps loaded values and pictures out of the next test.
 */
#include "runner/Option_Main.h"

#include <gtest/gtest.h>

#include "support/Support_Stream.h"
#include "writer/Game_Writer.h"

namespace quillon {
namespace {

using pack::Bytes;

const Bytes kTinyBmp = {'B', 'M', 58, 0, 0, 0, 0, 0, 0, 0, 54, 0, 0, 0, 40, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0,
                        1, 0, 24, 0, 0, 0, 0, 0, 4, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                        10, 20, 30, 0};

TEST(ReadSettings, ReadsEveryFieldInOrder) {
    pack::SettingsRecord r;
    r.start_fullscreen = true;
    r.scaling = -1;
    r.outside_colour = 0x123456;
    r.resolution = 4;
    r.no_screensaver = false;
    r.key_f9 = false;
    r.priority = 2;
    r.bar_front = kTinyBmp;
    r.loading_image = kTinyBmp;
    r.loading_alpha = 77;
    r.abort_on_error = true;
    r.uninitialised_zero = true;
    pack::ByteWriter w;
    pack::WriteSettings(w, 800, r);
    CStream s(w.take());

    ASSERT_TRUE(ReadSettings(s));
    const GameSettings& g = Settings();
    EXPECT_TRUE(g.start_fullscreen);
    EXPECT_EQ(g.scaling, -1);
    EXPECT_EQ(g.outside_colour, 0x123456);
    EXPECT_EQ(g.resolution, 4);
    EXPECT_FALSE(g.no_screensaver);
    EXPECT_FALSE(g.key_f9);
    // Not assigned above, so the record's own default has to come through as true.
    EXPECT_TRUE(g.key_f5_f6);
    EXPECT_EQ(g.priority, 2);
    EXPECT_EQ(g.bar_back, nullptr);
    ASSERT_NE(g.bar_front, nullptr);
    ASSERT_NE(g.loading_image, nullptr);
    // The picture's colour bytes are 10, 20, 30 in file order; 30 at index 2 shows that order is
    // kept.
    EXPECT_EQ(g.loading_image->pixels[2], 30);
    EXPECT_EQ(g.loading_alpha, 77);
    EXPECT_TRUE(g.abort_on_error);
    EXPECT_TRUE(g.uninitialised_zero);
    EXPECT_EQ(s.Position(), s.Size());
    Settings() = GameSettings{};
}

// Without the progress bar the block holds only the loading picture, so the fields
// after it must still line up.
TEST(ReadSettings, NoProgressBarMeansOneBitmapOnly) {
    pack::SettingsRecord r;
    r.show_progress_bar = false;
    r.loading_image = kTinyBmp;
    r.loading_transparent = true;
    r.write_errors = true;
    pack::ByteWriter w;
    pack::WriteSettings(w, 800, r);
    CStream s(w.take());
    ASSERT_TRUE(ReadSettings(s));
    EXPECT_FALSE(Settings().show_progress_bar);
    EXPECT_NE(Settings().loading_image, nullptr);
    EXPECT_TRUE(Settings().loading_transparent);
    EXPECT_TRUE(Settings().write_errors);
    Settings() = GameSettings{};
}

TEST(ReadSettings, WrongVersionFailsAndTruncationThrows) {
    pack::ByteWriter w;
    pack::WriteSettings(w, 799, {});
    CStream wrong(w.take());
    EXPECT_FALSE(ReadSettings(wrong));

    // The version is accepted here, but the block unpacks to just 12 bytes, so the fields run out.
    // That throws, while a wrong version merely returns false.
    pack::ByteWriter cut;
    cut.int32(800);
    cut.compressed(Bytes(12, 0));
    CStream truncated(cut.take());
    EXPECT_THROW(ReadSettings(truncated), StreamError);
    Settings() = GameSettings{};
}

TEST(Unscramble, UndoesTheWriterForEveryLength) {
    std::mt19937 random(42);
    // The lengths cover empty input, a lone byte, and both sides of 256, the size of the byte
    // table.
    for (size_t length : {size_t(0), size_t(1), size_t(2), size_t(255), size_t(256), size_t(257), size_t(5000)}) {
        Bytes plain(length);
        for (size_t i = 0; i < length; ++i) plain[i] = uint8_t(random());
        CStream stored(pack::ScrambleMainBlock(plain, random));
        std::unique_ptr<CStream> back = Unscramble(stored);
        EXPECT_EQ(back->Bytes(), plain) << length;
        EXPECT_EQ(back->Position(), 0u);
        EXPECT_EQ(stored.Position(), stored.Size());
    }
}

// The table maps i to 255 - i, so a lookup in either direction would turn 0x42 into 0xBD. Getting
// 0x42 back shows that a lone byte bypasses the table.
TEST(Unscramble, SingleByteIsUnchanged) {
    pack::ByteWriter w;
    w.int32(0);
    w.int32(0);
    for (int i = 0; i < 256; ++i) w.raw(Bytes{uint8_t(255 - i)});
    w.block(Bytes{0x42});
    CStream s(w.take());
    EXPECT_EQ(Unscramble(s)->Bytes(), Bytes{0x42});
}

}  // namespace
}  // namespace quillon
