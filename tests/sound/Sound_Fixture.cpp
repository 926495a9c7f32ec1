/*
 * Opens the sound system on the loopback output before each test and closes it afterwards, while
 * tests add sounds straight to the resource list and pull the mix out in slices to measure it.
 */
#include "sound/Sound_Fixture.h"

#include <cmath>
#include <memory>

#include "platform/Platform_Audio.h"
#include "resources/Sound_Main.h"
#include "runner/Temp_Directory.h"
#include "sound/Sound_DirectX.h"

namespace quillon::test {

double Level(std::span<const float> stereo, int channel) {
    double sum = 0;
    const size_t frames = stereo.size() / 2;
    for (size_t f = 0; f < frames; ++f) sum += double(stereo[f * 2 + size_t(channel)]) * stereo[f * 2 + size_t(channel)];
    // An empty span gives 0 instead of dividing by zero. A square wave of ±0.25 measures 0.25,
    // because its root mean square is its amplitude.
    return frames ? std::sqrt(sum / double(frames)) : 0;
}

void SoundTest::SetUp() {
    Sounds().Clear();
    ASSERT_TRUE(CreateTempDirectory(::testing::TempDir()));
    ASSERT_TRUE(InitSound(platform::LoopbackAudio()));
}

void SoundTest::TearDown() {
    FinishSound();
    Sounds().Clear();
    RemoveTempDirectory();
}

int SoundTest::AddSound(int kind, std::vector<uint8_t> bytes, const std::string& extension) {
    auto sound = std::make_unique<CSound>();
    sound->kind = kind;
    sound->extension = extension;
    sound->data = std::move(bytes);
    // The count is read before the append, so the first sound in an empty list is snd0 at index 0.
    Sounds().Append("snd" + std::to_string(Sounds().Count()), std::move(sound));
    return Sounds().Count() - 1;
}

std::vector<float> SoundTest::Mix(int ms) {
    // A millisecond at a time, as if the game stepped that often.
    constexpr size_t kSlice = platform::kLoopbackRate / 1000 * 2;
    std::vector<float> out(kSlice * size_t(ms));
    for (size_t at = 0; at < out.size(); at += kSlice) {
        UpdateSound();
        platform::RenderAudio(std::span<float>(out).subspan(at, kSlice));
    }
    return out;
}

}  // namespace quillon::test
