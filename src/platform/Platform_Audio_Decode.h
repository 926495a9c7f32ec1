// Decoding of sound files into 16-bit samples, for the audio output (Platform_Audio).
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace quillon::platform {

struct DecodedSound {
    int rate = 0;
    int channels = 0;
    std::vector<int16_t> samples;  // interleaved, frames × channels
};

// The sound font used for MIDI when none is given.
inline constexpr const char* kDefaultSoundFont = "/usr/share/sounds/sf2/TimGM6mb.sf2";

// The rate at which MIDI is rendered.
inline constexpr int kMidiRate = 44100;

// No decoded sound is longer than this, so that a damaged header, an absurd rate or a
// MIDI file that never ends cannot exhaust memory or hang the runner.
inline constexpr double kMaxDecodedSeconds = 600;

// A standard MIDI file (also inside a RIFF "RMID" wrapper) is rendered through
// `soundFont`; anything else is read by libsndfile. False when the data cannot be decoded.
bool DecodeSound(std::span<const uint8_t> bytes, const std::string& soundFont, DecodedSound& out);

}  // namespace quillon::platform
