// Sound files for test games and benchmarks, made here so that no recording from
// elsewhere is needed.
#pragma once

#include <cstdint>
#include <vector>

namespace quillon::pack {

// The rate of the generated tones.
inline constexpr int kSoundRate = 44100;

// A 16-bit PCM WAV file of the given interleaved samples.
std::vector<uint8_t> WavFile(int channels, int rate, const std::vector<int16_t>& samples);
// A mono square wave of `amplitude` (full scale 1) and a period of `period` frames, at
// kSoundRate.
std::vector<uint8_t> SquareWav(double seconds, double amplitude, int period = 100);
// A standard MIDI file (format 0) playing one piano note for about `seconds`.
std::vector<uint8_t> MidiFile(double seconds);

}  // namespace quillon::pack
