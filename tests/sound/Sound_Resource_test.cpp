// Sounds added, replaced and deleted from files while the game runs, and samples
// discarded and restored.
#include <gtest/gtest.h>

#include "library/Builtin_Call.h"
#include "platform/Platform.h"
#include "resources/Sound_Main.h"
#include "sound/Sound_DirectX.h"
#include "sound/Sound_Fixture.h"
#include "support/Run_Program.h"

namespace quillon::test {
namespace {

class SoundResource : public SoundTest {
protected:
    std::string Tone(const char* name, double amplitude) {
        const std::string path = (folder_.path() / name).string();
        WriteFile(path, SquareWav(2, amplitude));
        return path;
    }
    ScratchFolder folder_;
};

TEST_F(SoundResource, AddedSoundsTakeTheNextIndexAndPlay) {
    AddSound(kSoundNormal, SquareWav(1, 0.1));
    const RValue added = Call("sound_add", {Str(Tone("tone.wav", 0.25)), 0.0, 1.0});
    ASSERT_TRUE(SameValue(added, 1.0));
    EXPECT_EQ(Sounds().GetName(1), "__newsound1");
    EXPECT_EQ(Sounds().Get(1)->extension, ".wav");
    EXPECT_GE(Sounds().Get(1)->sample, 0);  // preloaded
    Call("sound_play", {added});
    EXPECT_NEAR(Level(Mix(20), 0), 0.25, 0.0025);
}

TEST_F(SoundResource, AMissingFileAddsNothing) {
    ClearErrors();
    EXPECT_TRUE(SameValue(Call("sound_add", {Str((folder_.path() / "none.wav").string()), 0.0, 1.0}), -1.0));
    EXPECT_EQ(Sounds().Count(), 0);
    EXPECT_EQ(ReportedError(), "");
}

TEST_F(SoundResource, ReplaceLoadsTheNewFileIntoTheSameIndex) {
    const double snd = AddSound(kSoundNormal, SquareWav(2, 0.1));
    Call("sound_loop", {snd});
    EXPECT_TRUE(SameValue(Call("sound_replace", {snd, Str(Tone("louder.wav", 0.3)), 1.0, 0.0}), 1.0));
    // The old sample went with the old sound; the new one is prepared on first use.
    EXPECT_EQ(Level(Mix(20), 0), 0);
    EXPECT_EQ(Sounds().Get(int64_t(snd))->kind, kSoundMusic);
    Call("sound_play", {snd});
    EXPECT_NEAR(Level(Mix(20), 0), 0.3, 0.003);

    ClearErrors();
    EXPECT_TRUE(SameValue(Call("sound_replace", {snd, Str((folder_.path() / "none.wav").string()), 0.0, 0.0}), 0.0));
    EXPECT_EQ(ReportedError(), "");
    EXPECT_TRUE(SameValue(Call("sound_replace", {5.0, Str(Tone("x.wav", 0.3)), 0.0, 0.0}), 0.0));
    EXPECT_EQ(ReportedError(), "Trying to replace non-existing sound.");
}

TEST_F(SoundResource, DeleteStopsTheSoundAndEmptiesItsSlot) {
    const double snd = AddSound(kSoundNormal, SquareWav(2, 0.1));
    Call("sound_loop", {snd});
    EXPECT_TRUE(SameValue(Call("sound_delete", {snd}), 1.0));
    EXPECT_FALSE(Sounds().Exists(int64_t(snd)));
    EXPECT_EQ(Level(Mix(20), 0), 0);
    ClearErrors();
    EXPECT_TRUE(SameValue(Call("sound_delete", {snd}), 0.0));
    EXPECT_EQ(ReportedError(), "Trying to delete non-existing sound.");
}

TEST_F(SoundResource, DiscardFreesTheSampleAndRestorePreparesItAgain) {
    const double snd = AddSound(kSoundNormal, SquareWav(2, 0.1));
    Call("sound_loop", {snd});
    Call("sound_discard", {snd});
    EXPECT_EQ(Sounds().Get(int64_t(snd))->sample, -1);
    EXPECT_EQ(Level(Mix(20), 0), 0);
    Call("sound_restore", {snd});
    EXPECT_GE(Sounds().Get(int64_t(snd))->sample, 0);
    Call("sound_play", {snd});
    EXPECT_NEAR(Level(Mix(20), 0), 0.1, 0.001);
}

}  // namespace
}  // namespace quillon::test

namespace quillon::test {
namespace {

// A multimedia sound is written to a temporary file; a name the player cannot take is
// reported on every play, and the sound plays nothing.
TEST_F(SoundResource, ThePlayerRefusesLongFileNamesOnEveryPlay) {
    platform::ChooseBackend(true);  // the message goes to standard error
    const double snd = AddSound(kSoundMultimedia, SquareWav(0.5, 0.25), "." + std::string(130, 'x'));
    ::testing::internal::CaptureStderr();
    Call("sound_play", {snd});
    Call("sound_play", {snd});
    const std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(err, std::string(kMessageFileNameTooLong) + "\n" + kMessageFileNameTooLong + "\n");
    EXPECT_TRUE(SameValue(Call("sound_isplaying", {snd}), 0.0));
}

// A multimedia sound with a name the player takes plays through it, one file at a time.
TEST_F(SoundResource, MultimediaSoundsPlayOneAtATime) {
    const double a = AddSound(kSoundMultimedia, SquareWav(1, 0.1));
    const double b = AddSound(kSoundMultimedia, SquareWav(1, 0.2));
    Call("sound_play", {a});
    EXPECT_TRUE(SameValue(Call("sound_isplaying", {a}), 1.0));
    Call("sound_play", {b});
    EXPECT_TRUE(SameValue(Call("sound_isplaying", {a}), 0.0));
    EXPECT_TRUE(SameValue(Call("sound_isplaying", {b}), 1.0));
    EXPECT_NEAR(Level(Mix(20), 0), 0.2, 0.002);
    Call("sound_stop", {a});  // not the player's file: nothing happens
    EXPECT_TRUE(SameValue(Call("sound_isplaying", {b}), 1.0));
    Call("sound_stop", {b});
    EXPECT_EQ(Level(Mix(20), 0), 0);
}

}  // namespace
}  // namespace quillon::test
