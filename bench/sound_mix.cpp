// Mixing cost: 64 overlapping looped sounds (echo on half of them) and one MIDI music,
// mixed for 10 seconds of audio through the loopback output in 10 ms periods, as a
// game stepping at 100 steps a second would have them mixed. Prints the processor time
// per second of audio (target <= 0.05) and the time from sound_play to its first mixed
// sample (target: within the first 10 ms period).
#include <cmath>
#include <cstdio>
#include <ctime>
#include <memory>
#include <span>
#include <vector>

#include "resources/Sound_Main.h"
#include "sound/Sound_DirectX.h"
#include "writer/Sound_Writer.h"

using namespace quillon;

namespace {

constexpr int kSounds = 64;
constexpr int kSeconds = 10;
constexpr size_t kPeriodFrames = platform::kLoopbackRate / 100;

int Add(int kind, std::vector<uint8_t> bytes, int32_t effects) {
    auto sound = std::make_unique<CSound>();
    sound->kind = kind;
    sound->data = std::move(bytes);
    sound->effects = effects;
    Sounds().Append("snd", std::move(sound));
    return Sounds().Count() - 1;
}

void MixPeriod(std::vector<float>& period) {
    UpdateSound();
    platform::RenderAudio(period);
}

}  // namespace

int main() {
    if (!InitSound(platform::LoopbackAudio())) return 1;
    SetGlobalVolume(10.0 / 11);  // 0 dB: nothing clips
    for (int i = 0; i < kSounds; ++i) {
        const int snd = Add(kSoundNormal, pack::SquareWav(2, 0.005, 60 + i), i % 2 ? 2 : 0);
        PlaySample(SampleOfSound(*Sounds().Get(snd)), true);
    }
    const int music = Add(kSoundMusic, pack::MidiFile(kSeconds), 0);
    PlaySample(SampleOfSound(*Sounds().Get(music)), true);

    std::vector<float> period(kPeriodFrames * 2);
    const std::clock_t start = std::clock();
    for (int p = 0; p < kSeconds * 100; ++p) MixPeriod(period);
    const double cpu = double(std::clock() - start) / CLOCKS_PER_SEC;
    std::printf("sound_mix: %d sounds (%d with echo) + MIDI music, %d s of audio mixed in %.3f s of processor time: ratio %.4f (target <= 0.05)\n",
                kSounds, kSounds / 2, kSeconds, cpu, cpu / kSeconds);

    StopAllSamples();
    MixPeriod(period);
    const int snd = Add(kSoundNormal, pack::SquareWav(1, 0.25), 0);
    const int slot = SampleOfSound(*Sounds().Get(snd));
    PlaySample(slot, false);
    MixPeriod(period);
    size_t first = kPeriodFrames;
    for (size_t f = 0; f < kPeriodFrames && first == kPeriodFrames; ++f) {
        if (period[f * 2] != 0) first = f;
    }
    if (first == kPeriodFrames) {
        std::printf("sound_play to first mixed sample: not within the first 10 ms period\n");
    } else {
        std::printf("sound_play to first mixed sample: %.2f ms (target <= 10 ms)\n", 1000.0 * double(first) / platform::kLoopbackRate);
    }
    FinishSound();
    return 0;
}
