// Decoding of sound files for the audio output (Platform_Audio): whole, into 16-bit
// samples, for the forms libsndfile reads; a piece at a time, for MIDI music and for
// the files only the media decoder (Platform_Audio_Media) reads, which can be long.
#pragma once

#include <cstdint>
#include <memory>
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

// No decoded sound, nor one pass of a stream, is longer than this, so that a damaged
// header, an absurd rate or a MIDI file that never ends cannot exhaust memory or hang
// the runner.
inline constexpr double kMaxDecodedSeconds = 600;

// libsndfile's forms (WAV, Ogg Vorbis, FLAC, MP3 and the others it reads). False when
// the data cannot be decoded.
bool DecodeSound(std::span<const uint8_t> bytes, DecodedSound& out);

// Streams give interleaved 16-bit stereo at this rate.
inline constexpr int kStreamRate = 44100;

// A sound decoded a piece at a time.
class SoundStream {
public:
    virtual ~SoundStream() = default;
    // Fills `stereo` from its start with the next frames; the number of frames written,
    // fewer than asked only at the end of the sound.
    virtual size_t Read(std::span<int16_t> stereo) = 0;
};

// A standard MIDI file (also inside a RIFF "RMID" wrapper).
bool IsMidi(std::span<const uint8_t> bytes);
// MIDI rendered through `soundFont` as it is read; it ends once the last note has died
// away. Null when the font cannot be loaded or the file's events cannot be read.
std::unique_ptr<SoundStream> OpenMidiStream(std::span<const uint8_t> bytes, const std::string& soundFont);

}  // namespace quillon::platform
