// The outputs: without a sound device the game is told once and runs on silently; the
// null output behaves as a device whatever output the process opened before.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "library/Builtin_Call.h"
#include "platform/Platform.h"
#include "resources/Sound_Main.h"
#include "sound/Sound_DirectX.h"
#include "sound/Sound_Fixture.h"

namespace quillon::test {
namespace {

// An output that cannot be opened, as on a machine without a sound device.
class NoDevice final : public platform::Audio {
public:
    bool Open() override { return false; }
};

using SoundDevice = SoundTest;

TEST_F(SoundDevice, WithoutADeviceTheGameIsToldOnceAndRunsOnSilently) {
    platform::ChooseBackend(true);  // the message goes to standard error
    const double normal = AddSound(kSoundNormal, SquareWav(1, 0.25));
    const double music = AddSound(kSoundMusic, MidiFile(1), ".mid");
    const double spatial = AddSound(kSound3D, SquareWav(1, 0.25));
    Sounds().Get(int64_t(normal))->preload = true;
    NoDevice none;
    ::testing::internal::CaptureStderr();
    EXPECT_FALSE(InitSound(none));
    PrepareAllSounds();
    for (double snd : {normal, music, spatial}) {
        Call("sound_play", {snd});
        Call("sound_loop", {snd});
        Call("sound_volume", {snd, 0.5});
        Call("sound_fade", {snd, 1.0, 100.0});
        Call("sound_pan", {snd, -1.0});
        Call("sound_effect_set", {snd, 2.0});
        Call("sound_effect_echo", {snd, 50.0, 50.0, 100.0, 100.0, 0.0});
        Call("sound_3d_set_sound_position", {snd, 1.0, 2.0, 3.0});
        UpdateSound();
        // Every sound behaves as a multimedia one, and with no output nothing plays.
        EXPECT_EQ(Sounds().Get(int64_t(snd))->kind, kSoundMultimedia);
        EXPECT_TRUE(SameValue(Call("sound_isplaying", {snd}), 0.0));
    }
    Call("sound_global_volume", {0.5});
    Call("sound_background_tempo", {2.0});
    Call("sound_stop_all");
    const std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(err, std::string(kMessageNoSoundDevice) + "\n");
}

// OpenAL keeps the first backend a process uses; the null output must not depend on it.
// The fixture opened the loopback device first.
TEST_F(SoundDevice, TheNullOutputPlaysInRealTimeWhateverWasOpenedBefore) {
    platform::ChooseBackend(true);
    ::testing::internal::CaptureStderr();
    ASSERT_TRUE(InitSound(platform::NullAudio()));
    const double music = AddSound(kSoundMusic, MidiFile(1), ".mid");
    const double snd = AddSound(kSoundNormal, SquareWav(1, 0.25));
    Call("sound_play", {music});
    EXPECT_TRUE(SameValue(Call("sound_isplaying", {music}), 1.0));
    const auto start = std::chrono::steady_clock::now();
    Call("sound_play", {snd});
    EXPECT_TRUE(SameValue(Call("sound_isplaying", {snd}), 1.0));
    // It ends once its length has passed in real time (however late a busy machine
    // lets the output mix). A mix catching up after a lag starts the sound up to that lag
    // early, so the bound leaves room for it: what matters is that it does not end at once.
    while (SameValue(Call("sound_isplaying", {snd}), 1.0) && std::chrono::steady_clock::now() - start < std::chrono::seconds(20)) {
        UpdateSound();
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(900));
    EXPECT_TRUE(SameValue(Call("sound_isplaying", {snd}), 0.0));
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");

    // And the loopback device opens after it as before.
    ASSERT_TRUE(InitSound(platform::LoopbackAudio()));
    const double again = AddSound(kSoundNormal, SquareWav(1, 0.25));
    Call("sound_play", {again});
    EXPECT_GT(Level(Mix(20), 0), 0.2);
}

}  // namespace
}  // namespace quillon::test
