// Effects: what the effect bits and parameters add to or change in the mix, and effect
// calls on sounds without that effect.
#include <gtest/gtest.h>

#include <cmath>

#include "library/Builtin_Call.h"
#include "resources/Sound_Main.h"
#include "sound/Sound_DirectX.h"
#include "sound/Sound_Fixture.h"

namespace quillon::test {
namespace {

constexpr double kAmplitude = 0.25;

class SoundEffect : public SoundTest {
protected:
    // A 30 ms burst with an echo 100 ms later at half its level, nothing fed back.
    std::vector<float> EchoedBurst(int32_t bits) {
        const double snd = AddSound(kSoundNormal, SquareWav(0.03, kAmplitude));
        Call("sound_effect_set", {snd, double(bits)});
        Call("sound_effect_echo", {snd, 50.0, 0.0, 100.0, 100.0, 0.0});
        Call("sound_play", {snd});
        return Mix(200);
    }
    static double Window(const std::vector<float>& mix, int fromMs, int toMs) {
        const size_t perMs = 44100 / 1000 * 2;
        return Level(std::span<const float>(mix).subspan(size_t(fromMs) * perMs, size_t(toMs - fromMs) * perMs), 0) +
               Level(std::span<const float>(mix).subspan(size_t(fromMs) * perMs, size_t(toMs - fromMs) * perMs), 1);
    }
};

TEST_F(SoundEffect, EchoAddsADelayedCopy) {
    const std::vector<float> mix = EchoedBurst(2);
    EXPECT_GT(Window(mix, 0, 30), 0.4);
    EXPECT_LT(Window(mix, 50, 90), 0.01);
    EXPECT_GT(Window(mix, 105, 125), 0.05);
    EXPECT_LT(Window(mix, 160, 200), 0.01);
}

TEST_F(SoundEffect, ParametersOfAnEffectTheSoundLacksDoNothing) {
    const std::vector<float> mix = EchoedBurst(1 + 4 + 16);  // chorus, flanger, reverb: no echo
    EXPECT_LT(Window(mix, 105, 125), Window(mix, 50, 90) + 0.01);
}

TEST_F(SoundEffect, NoneRemovesTheEffects) {
    const std::vector<float> mix = EchoedBurst(0);
    EXPECT_GT(Window(mix, 0, 30), 0.4);
    EXPECT_EQ(Window(mix, 40, 200), 0);
}

// Gargle modulates the sound rather than adding to it: a sine at 20 Hz leaves the
// level of a steady tone at 1/√2.
TEST_F(SoundEffect, GargleReplacesTheDrySound) {
    const double snd = AddSound(kSoundNormal, SquareWav(2, kAmplitude));
    Call("sound_effect_set", {snd, 8.0});
    Call("sound_loop", {snd});
    Mix(50);
    EXPECT_NEAR(Level(Mix(500), 0), kAmplitude / std::sqrt(2), 0.02);
}

TEST_F(SoundEffect, TheSoundsOwnEffectsApplyWhenPrepared) {
    const double snd = AddSound(kSoundNormal, SquareWav(2, kAmplitude));
    Sounds().Get(int64_t(snd))->effects = 8;
    Call("sound_loop", {snd});
    Mix(50);
    EXPECT_NEAR(Level(Mix(500), 0), kAmplitude / std::sqrt(2), 0.02);
}

// Every effect at once, with parameters at and beyond both ends of their ranges: the
// mix stays finite and audible.
TEST_F(SoundEffect, ExtremeParametersKeepTheMixSound) {
    const double snd = AddSound(kSoundNormal, SquareWav(2, kAmplitude));
    Call("sound_effect_set", {snd, 511.0});
    Call("sound_loop", {snd});
    for (double end : {-1e9, 0.0, 1e9}) {
        SCOPED_TRACE(end);
        Call("sound_effect_chorus", {snd, end, end, end, end, end, end, end});
        Call("sound_effect_echo", {snd, end, end, end, end, end});
        Call("sound_effect_flanger", {snd, end, end, end, end, end, end, end});
        Call("sound_effect_gargle", {snd, end, end});
        Call("sound_effect_reverb", {snd, end, end, end, end});
        Call("sound_effect_compressor", {snd, end, end, end, end, end, end});
        Call("sound_effect_equalizer", {snd, end, end, end});
        const std::vector<float> mix = Mix(300);
        for (float sample : mix) ASSERT_TRUE(std::isfinite(sample));
        EXPECT_GT(Level(mix, 0) + Level(mix, 1), 0);
    }
}

}  // namespace
}  // namespace quillon::test
