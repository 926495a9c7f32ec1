// Sound files built in memory, and a fixture that opens the loopback output and mixes
// into memory, so that what a game plays can be measured.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "writer/Sound_Writer.h"

namespace quillon::test {

using pack::MidiFile;
using pack::SquareWav;
using pack::WavFile;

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
