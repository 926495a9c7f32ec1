// Playing, overlapping, stopping, volume, pan, loops and background music, measured in
// the loopback mix.
#include <gtest/gtest.h>

#include <cmath>

#include "library/Builtin_Call.h"
#include "resources/Sound_Main.h"
#include "library/Function_Sound.h"
#include "sound/Sound_DirectX.h"
#include "sound/Sound_Fixture.h"

namespace quillon::test {
namespace {

constexpr double kAmplitude = 0.25;

// Within 1 % of the expected level; the mixer drops what is 100 decibels down or more.
::testing::AssertionResult Near(double actual, double expected) {
    // A hundred decibels down is a factor of 10^-5, and the extra 0.1 % lets exactly that level
    // count as dropped in spite of rounding. An expected level of 0 also lands here and must be
    // matched exactly.
    const bool dropped = expected < kAmplitude * 1.001e-5;
    if (dropped ? actual == 0 : std::fabs(actual - expected) <= 0.01 * expected) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "level " << actual << ", expected " << expected;
}

using SoundPlayback = SoundTest;

TEST_F(SoundPlayback, PlayedSamplesAppearAndTwoPlaysOverlapUntilOneStop) {
    const double snd = AddSound(kSoundNormal, SquareWav(1, kAmplitude));
    EXPECT_EQ(Level(Mix(20), 0), 0);
    Call("sound_play", {snd});
    std::vector<float> once = Mix(50);
    EXPECT_TRUE(Near(Level(once, 0), kAmplitude));
    EXPECT_TRUE(Near(Level(once, 1), kAmplitude));

    Call("sound_stop", {snd});
    Call("sound_play", {snd});
    Call("sound_play", {snd});
    // Both plays start in the same slice, so their waves line up and the amplitudes add: 0.25 +
    // 0.25 = 0.5.
    EXPECT_TRUE(Near(Level(Mix(50), 0), 2 * kAmplitude));
    EXPECT_TRUE(SameValue(Call("sound_isplaying", {snd}), 1.0));

    Call("sound_stop", {snd});
    EXPECT_EQ(Level(Mix(50), 0), 0);
    EXPECT_TRUE(SameValue(Call("sound_isplaying", {snd}), 0.0));
}

TEST_F(SoundPlayback, FirstMixedSampleComesInTheFirstMixingPeriod) {
    const double snd = AddSound(kSoundNormal, SquareWav(1, kAmplitude));
    PrepareSound(*Sounds().Get(snd));
    Call("sound_play", {snd});
    const std::vector<float> period = Mix(10);
    // The very first left sample must already carry the wave; a silent lead-in or a ramp up from
    // zero would fail here.
    EXPECT_NE(period[0], 0.0f);
}

TEST_F(SoundPlayback, IsPlayingUntilItsLengthHasPassed) {
    const double snd = AddSound(kSoundNormal, SquareWav(0.1, kAmplitude));
    Call("sound_play", {snd});
    // The sound lasts 100 ms: 90 ms is still inside it, and the 20 ms mixed next go past its end.
    Mix(90);
    EXPECT_TRUE(SameValue(Call("sound_isplaying", {snd}), 1.0));
    Mix(20);
    EXPECT_TRUE(SameValue(Call("sound_isplaying", {snd}), 0.0));
    EXPECT_EQ(Level(Mix(20), 0), 0);
}

TEST_F(SoundPlayback, LoopRepeatsUntilStopped) {
    const double snd = AddSound(kSoundNormal, SquareWav(0.05, kAmplitude));
    Call("sound_loop", {snd});
    Mix(500);
    EXPECT_TRUE(Near(Level(Mix(50), 0), kAmplitude));
    EXPECT_TRUE(SameValue(Call("sound_isplaying", {snd}), 1.0));
    Call("sound_stop_all");
    EXPECT_EQ(Level(Mix(50), 0), 0);
}

// Volume v is round(v·9600) − 9600 hundredths of a decibel, not clamped below.
TEST_F(SoundPlayback, VolumeFollowsTheDecibelScale) {
    const double snd = AddSound(kSoundNormal, SquareWav(2, kAmplitude));
    // Dividing hundredths of a decibel by 2000 gives the power of ten of the amplitude. Volume 0.5
    // is 4800 − 9600 = −4800, or −48 dB, a factor of about 0.004. Volume 0 is −96 dB, still above
    // the mixer's cut-off at −100 dB, so it must be faint but not silent.
    const struct {
        double volume;
        double factor;
    } cases[] = {{1, 1}, {0.5, std::pow(10, -4800.0 / 2000)}, {0.9, std::pow(10, -960.0 / 2000)},
                 {0, std::pow(10, -9600.0 / 2000)}};
    Call("sound_loop", {snd});
    for (const auto& c : cases) {
        SCOPED_TRACE(c.volume);
        Call("sound_volume", {snd, c.volume});
        // The glide to the new gain is mixed and thrown away, so the level is measured once it has
        // settled.
        Mix(1);
        EXPECT_TRUE(Near(Level(Mix(20), 0), kAmplitude * c.factor));
    }
}

TEST_F(SoundPlayback, ResourceVolumeAndPanApplyWhenPrepared) {
    const double snd = AddSound(kSoundNormal, SquareWav(1, kAmplitude));
    Sounds().Get(snd)->volume = 0.75;
    Sounds().Get(snd)->pan = 1;
    Call("sound_play", {snd});
    const std::vector<float> mix = Mix(20);
    // 0.75 · 9600 − 9600 = −2400, which is −24 dB or about 0.063. Full right pan puts the left
    // channel 100 dB lower still, where it is dropped.
    const double factor = std::pow(10, -2400.0 / 2000);
    EXPECT_TRUE(Near(Level(mix, 1), kAmplitude * factor));
    EXPECT_EQ(Level(mix, 0), 0);
}

TEST_F(SoundPlayback, FadeReachesItsVolumeOverTheGivenTime) {
    const double snd = AddSound(kSoundNormal, SquareWav(2, kAmplitude));
    Call("sound_loop", {snd});
    Call("sound_fade", {snd, 0.5, 200});
    // The two milliseconds measured next are the 100th and 101st of 200, around the middle of the
    // fade. It moves 48 dB in 200 ms, 0.24 dB a step, so the tolerance of 0.5 dB covers about two
    // steps.
    Mix(99);
    // Halfway in time is halfway in decibels: −24 dB.
    const double halfway = Level(Mix(2), 0);
    EXPECT_NEAR(20 * std::log10(halfway / kAmplitude), -24, 0.5);
    Mix(120);
    EXPECT_TRUE(Near(Level(Mix(20), 0), kAmplitude * std::pow(10, -4800.0 / 2000)));
}

// The pan lowers the other channel by |p|·100 decibels.
TEST_F(SoundPlayback, PanMovesTheEnergyToOneChannel) {
    const double snd = AddSound(kSoundNormal, SquareWav(2, kAmplitude));
    // A pan of 0.5 takes 50 dB off the left, a factor of 10^-2.5; −0.25 takes 25 dB off the right.
    // At ±1 the other channel is 100 dB down and silent, and −3 counts as −1.
    const struct {
        double pan;
        double left;
        double right;
    } cases[] = {{-1, 1, 0}, {1, 0, 1}, {0.5, std::pow(10, -2.5), 1}, {-0.25, 1, std::pow(10, -1.25)}, {0, 1, 1},
                 {-3, 1, 0}};
    Call("sound_loop", {snd});
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pan);
        Call("sound_pan", {snd, c.pan});
        Mix(1);
        const std::vector<float> mix = Mix(20);
        EXPECT_TRUE(Near(Level(mix, 0), kAmplitude * c.left));
        EXPECT_TRUE(Near(Level(mix, 1), kAmplitude * c.right));
    }
}

// The master volume is round(11000·v − 10000) hundredths of a decibel, within −10000 … 1000.
TEST_F(SoundPlayback, GlobalVolumeIsClamped) {
    const double snd = AddSound(kSoundNormal, SquareWav(2, kAmplitude));
    // Volume 1 gives 11000 − 10000 = 1000, a gain of 10 dB that takes 0.25 to about 0.79, still
    // below full scale. 2 would give 12000 and −1 would give −21000, so both are clamped; 10/11
    // leaves the level unchanged.
    const struct {
        double volume;
        double centibels;
    } cases[] = {{1, 1000}, {2, 1000}, {0.5, -4500}, {0, -10000}, {-1, -10000}, {10.0 / 11, 0}};
    Call("sound_loop", {snd});
    for (const auto& c : cases) {
        SCOPED_TRACE(c.volume);
        Call("sound_global_volume", {c.volume});
        Mix(1);
        EXPECT_TRUE(Near(Level(Mix(20), 0), kAmplitude * std::pow(10, c.centibels / 2000)));
    }
}

TEST_F(SoundPlayback, BackgroundMusicReplacesBackgroundMusic) {
    const double a = AddSound(kSoundMusic, SquareWav(2, 0.1));
    const double b = AddSound(kSoundMusic, SquareWav(2, 0.3));
    const double effect = AddSound(kSoundNormal, SquareWav(2, 0.2));
    Call("sound_loop", {a});
    Call("sound_play", {effect});
    Call("sound_loop", {b});
    EXPECT_TRUE(SameValue(Call("sound_isplaying", {a}), 0.0));
    EXPECT_TRUE(SameValue(Call("sound_isplaying", {b}), 1.0));
    // Effects are not music: they play on beside it.
    EXPECT_TRUE(SameValue(Call("sound_isplaying", {effect}), 1.0));
    // 0.3 for the new music and 0.2 for the effect; the replaced music would have added another
    // 0.1.
    EXPECT_TRUE(Near(Level(Mix(50), 0), 0.5));
}

TEST_F(SoundPlayback, TempoIsClampedAndSpeedsMusicUp) {
    const struct {
        double factor;
        float tempo;
    } cases[] = {{2, 2}, {0, 0.01f}, {1000, 100}, {-5, 0.01f}, {0.5, 0.5f}};
    for (const auto& c : cases) {
        Call("sound_background_tempo", {c.factor});
        EXPECT_EQ(SoundSystem().tempo, c.tempo) << c.factor;
    }
    // The loop above leaves the tempo at 0.5. At 2 the 200 ms sound ends after 100 ms, so mixing
    // 110 ms is enough.
    Call("sound_background_tempo", {2.0});
    const double music = AddSound(kSoundMusic, SquareWav(0.2, kAmplitude));
    Call("sound_play", {music});
    Mix(110);
    EXPECT_TRUE(SameValue(Call("sound_isplaying", {music}), 0.0));
}

TEST_F(SoundPlayback, UnknownSoundsReportAndDoNothing) {
    const char* const functions[] = {"sound_play", "sound_loop", "sound_stop"};
    for (const char* name : functions) {
        // No sound has been added, so index 7 is unknown. Errors are cleared before each call, so
        // that a message can only come from that call.
        ClearErrors();
        Call(name, {7.0});
        EXPECT_EQ(ReportedError(), kMessageNoSound) << name;
    }
    ClearErrors();
    Call("sound_volume", {-1.0, 0.5});
    EXPECT_EQ(ReportedError(), kMessageNoSound);
    ClearErrors();
    // Asking about an unknown sound is answered with 0 and, unlike the calls above, reports
    // nothing.
    EXPECT_TRUE(SameValue(Call("sound_isplaying", {3.0}), 0.0));
    EXPECT_EQ(ReportedError(), "");
}

TEST_F(SoundPlayback, SoundsThatAreNotPreloadedArePreparedOnFirstUse) {
    const double snd = AddSound(kSoundNormal, SquareWav(1, kAmplitude));
    EXPECT_EQ(Sounds().Get(snd)->sample, -1);
    Call("sound_play", {snd});
    EXPECT_GE(Sounds().Get(snd)->sample, 0);
}

}  // namespace
}  // namespace quillon::test
