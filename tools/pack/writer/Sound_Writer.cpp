/*
 * Builds small WAV and MIDI files in memory as byte vectors. SquareWav computes samples and hands
 * them to WavFile, which adds the header, while MidiFile assembles its track first because the
 * track's length precedes it. The Put16 and Put32 helpers write the low byte first, as WAV needs;
 * MIDI wants the high byte first, so its numbers are spelled out byte by byte.
 */
#include "writer/Sound_Writer.h"

#include <cmath>
#include <initializer_list>

namespace quillon::pack {

namespace {

void Put32(std::vector<uint8_t>& out, uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(uint8_t(v >> (8 * i)));
}
void Put16(std::vector<uint8_t>& out, uint16_t v) {
    out.push_back(uint8_t(v));
    out.push_back(uint8_t(v >> 8));
}
void PutText(std::vector<uint8_t>& out, const char* text) {
    for (int i = 0; i < 4; ++i) out.push_back(uint8_t(text[i]));
}
// Byte by byte: GCC 12 warns wrongly about inserting ranges into a byte vector.
void PutBytes(std::vector<uint8_t>& out, std::initializer_list<uint8_t> bytes) {
    for (uint8_t b : bytes) out.push_back(b);
}

}  // namespace

std::vector<uint8_t> WavFile(int channels, int rate, const std::vector<int16_t>& samples) {
    std::vector<uint8_t> out;
    const uint32_t dataBytes = uint32_t(samples.size() * 2);
    PutText(out, "RIFF");
    // The 36 counts the header bytes after this field: 4 for WAVE, 24 for the format chunk and 8
    // for the data chunk's header.
    Put32(out, 36 + dataBytes);
    PutText(out, "WAVE");
    PutText(out, "fmt ");
    Put32(out, 16);
    Put16(out, 1);
    Put16(out, uint16_t(channels));
    Put32(out, uint32_t(rate));
    Put32(out, uint32_t(rate * channels * 2));
    Put16(out, uint16_t(channels * 2));
    Put16(out, 16);
    PutText(out, "data");
    Put32(out, dataBytes);
    for (int16_t s : samples) Put16(out, uint16_t(s));
    return out;
}

std::vector<uint8_t> SquareWav(double seconds, double amplitude, int period) {
    std::vector<int16_t> samples(size_t(seconds * kSoundRate));
    const auto level = int16_t(std::lround(amplitude * 32768));
    // With a period of 100, frames 0 to 49 are high and 50 to 99 low. The period must not be zero.
    for (size_t i = 0; i < samples.size(); ++i) samples[i] = int(i % size_t(period)) < period / 2 ? level : int16_t(-level);
    return WavFile(1, kSoundRate, samples);
}

std::vector<uint8_t> MidiFile(double seconds) {
    // 96 ticks a quarter note at the default 120 beats a minute: 192 ticks a second.
    const uint32_t ticks = uint32_t(seconds * 192);
    std::vector<uint8_t> track = {0x00, 0xC0, 0x00,         // piano
                                  0x00, 0x90, 0x3C, 0x64};  // middle C on
    // The note lasts `ticks`, written as a variable-length number.
    std::vector<uint8_t> delay;
    // Takes seven bits at a time from the low end and puts each group in front; all but the last
    // byte carry the high bit. One second is 192 ticks, giving 0x81 0x40.
    for (uint32_t v = ticks;; v >>= 7) {
        delay.insert(delay.begin(), uint8_t((v & 0x7F) | (delay.empty() ? 0 : 0x80)));
        if (v < 0x80) break;
    }
    for (uint8_t b : delay) track.push_back(b);
    // Note off, then the end-of-track event after a delay of zero.
    PutBytes(track, {0x80, 0x3C, 0x40, 0x00, 0xFF, 0x2F, 0x00});
    std::vector<uint8_t> out;
    PutText(out, "MThd");
    PutBytes(out, {0, 0, 0, 6, 0, 0, 0, 1, 0, 96});
    PutText(out, "MTrk");
    PutBytes(out, {uint8_t(track.size() >> 24), uint8_t(track.size() >> 16), uint8_t(track.size() >> 8), uint8_t(track.size())});
    for (uint8_t b : track) out.push_back(b);
    return out;
}

}  // namespace quillon::pack
