// Sound files built in memory, and a fixture that opens the loopback output and mixes
// into memory, so that what a game plays can be measured.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace quillon::test {

// A 16-bit PCM WAV file of the given interleaved samples.
std::vector<uint8_t> WavFile(int channels, int rate, const std::vector<int16_t>& samples);
// A mono square wave of `amplitude` (full scale 1) and a period of `period` frames, at
// the loopback rate.
std::vector<uint8_t> SquareWav(double seconds, double amplitude, int period = 100);
// A standard MIDI file (format 0) playing one piano note for about `seconds`.
std::vector<uint8_t> MidiFile(double seconds);

// The mean square root level of one channel (0 left, 1 right) of interleaved stereo.
double Level(std::span<const float> stereo, int channel);

class SoundTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    // Adds a sound resource with these bytes; its index.
    int AddSound(int kind, std::vector<uint8_t> bytes, const std::string& extension = ".wav");
    // Mixes the next `ms` milliseconds, moving fades on every millisecond. The mixer
    // glides to a changed gain within the next millisecond mixed.
    std::vector<float> Mix(int ms);
};

}  // namespace quillon::test
