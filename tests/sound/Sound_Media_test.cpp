// Sounds only the media decoder reads: they become multimedia sounds and play from their
// temporary file; damaged ones play nothing while the game goes on.
#include <gtest/gtest.h>

extern "C" {
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
}

#include <cstring>
#include <fstream>
#include <iterator>

#include "library/Builtin_Call.h"
#include "resources/Sound_Main.h"
#include "sound/Sound_DirectX.h"
#include "sound/Sound_Fixture.h"
#include "support/Run_Program.h"

namespace quillon::test {
namespace {

constexpr double kAmplitude = 0.25;

// A Matroska file holding the mono 16-bit samples of a square wave at 44100 Hz, in
// packets of 1024 frames: a container libsndfile does not read.
std::vector<uint8_t> MatroskaTone(double seconds) {
    const std::vector<uint8_t> wav = SquareWav(seconds, kAmplitude);
    // Skips the 44-byte header of a plain PCM WAV file, which leaves the bare samples that the
    // packets carry.
    const std::span<const uint8_t> samples = std::span<const uint8_t>(wav).subspan(44);
    ScratchFolder folder;
    const std::string path = (folder.path() / "tone.mka").string();
    AVFormatContext* out = nullptr;
    if (avformat_alloc_output_context2(&out, nullptr, "matroska", path.c_str()) < 0) return {};
    AVStream* stream = avformat_new_stream(out, nullptr);
    // This is only a request: the muxer may set another time base when it writes the header, so
    // packet times are rescaled below.
    stream->time_base = {1, 44100};
    AVCodecParameters* p = stream->codecpar;
    p->codec_type = AVMEDIA_TYPE_AUDIO;
    p->codec_id = AV_CODEC_ID_PCM_S16LE;
    p->sample_rate = 44100;
    p->ch_layout = AV_CHANNEL_LAYOUT_MONO;
    p->bits_per_coded_sample = 16;
    p->block_align = 2;
    bool written = avio_open(&out->pb, path.c_str(), AVIO_FLAG_WRITE) >= 0 && avformat_write_header(out, nullptr) >= 0;
    AVPacket* packet = av_packet_alloc();
    constexpr size_t kPacketFrames = 1024;
    for (size_t frame = 0; written && frame * 2 < samples.size(); frame += kPacketFrames) {
        // The last packet is shorter: a second is 44100 frames, 43 packets take 44032 of them, and
        // 68 frames or 136 bytes remain.
        const size_t bytes = std::min(kPacketFrames * 2, samples.size() - frame * 2);
        written = av_new_packet(packet, int(bytes)) >= 0;
        if (!written) break;
        std::memcpy(packet->data, samples.data() + frame * 2, bytes);
        packet->pts = packet->dts = int64_t(frame);
        packet->duration = int64_t(bytes / 2);
        av_packet_rescale_ts(packet, {1, 44100}, stream->time_base);
        // Takes over the packet's data and leaves the packet blank, so the next round can allocate
        // into the same one.
        written = av_interleaved_write_frame(out, packet) >= 0;
    }
    av_packet_free(&packet);
    written = written && av_write_trailer(out) >= 0;
    // The file is closed before it is read back, so that everything buffered has reached it, and
    // before the context holding the handle is freed.
    avio_closep(&out->pb);
    avformat_free_context(out);
    // An empty result tells the caller that some step of the writing failed.
    if (!written) return {};
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

using SoundMedia = SoundTest;

TEST_F(SoundMedia, WhatOnlyTheMediaDecoderReadsPlaysFromItsTemporaryFile) {
    const std::vector<uint8_t> tone = MatroskaTone(1);
    ASSERT_FALSE(tone.empty());
    const double snd = AddSound(kSoundNormal, tone, ".mka");
    Call("sound_play", {snd});
    const CSound& sound = *Sounds().Get(snd);
    // Added as a normal sound, it has been turned into a multimedia one by the play call.
    EXPECT_EQ(sound.kind, kSoundMultimedia);
    EXPECT_FALSE(sound.temp_file.empty());
    EXPECT_TRUE(SameValue(Call("sound_isplaying", {snd}), 1.0));
    const std::vector<float> mix = Mix(500);
    EXPECT_NEAR(Level(mix, 0), kAmplitude, 0.01 * kAmplitude);
    EXPECT_NEAR(Level(mix, 1), kAmplitude, 0.01 * kAmplitude);
    // It lasts as long as its samples.
    Mix(520);
    // 500 ms and 520 ms make 1020 ms, just past the end of the one-second tone.
    EXPECT_TRUE(SameValue(Call("sound_isplaying", {snd}), 0.0));
    EXPECT_EQ(Level(Mix(20), 0), 0);

    // Looped, it starts again; stopped, it is silent.
    Call("sound_loop", {snd});
    // Goes half a second into the second pass, so the level measured next can only come from the
    // repeat.
    Mix(1500);
    EXPECT_NEAR(Level(Mix(100), 0), kAmplitude, 0.01 * kAmplitude);
    Call("sound_stop", {snd});
    EXPECT_EQ(Level(Mix(20), 0), 0);
    EXPECT_TRUE(SameValue(Call("sound_isplaying", {snd}), 0.0));
}

// Damaged media play nothing; the sounds after them play as usual.
TEST_F(SoundMedia, DamagedMediaPlayNothingAndTheGameGoesOn) {
    std::vector<uint8_t> truncated = MatroskaTone(1);
    ASSERT_FALSE(truncated.empty());
    // Leaves a fortieth, a little over 2205 bytes of more than 88200, so nearly all of the samples
    // are gone.
    truncated.resize(truncated.size() / 40);
    std::vector<uint8_t> scrambled = MatroskaTone(1);
    // Overwrites the first 200 bytes with multiples of 37 modulo 256 (0, 37, 74, and 3 for the
    // eighth), which destroys the start of the container's header.
    for (size_t i = 0; i < 200; ++i) scrambled[i] = uint8_t(i * 37);
    const struct {
        const char* name;
        std::vector<uint8_t> bytes;
    } cases[] = {{"truncated", truncated}, {"scrambled header", scrambled}};
    const double good = AddSound(kSoundNormal, SquareWav(2, kAmplitude));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const double snd = AddSound(kSoundNormal, c.bytes, ".mka");
        // Looped rather than played, so silence cannot mean that a short sound has simply ended.
        Call("sound_loop", {snd});
        EXPECT_EQ(Sounds().Get(snd)->kind, kSoundMultimedia);
        EXPECT_TRUE(SameValue(Call("sound_isplaying", {snd}), 0.0));
        EXPECT_EQ(Level(Mix(50), 0), 0);
        Call("sound_play", {good});
        EXPECT_NEAR(Level(Mix(20), 0), kAmplitude, 0.01 * kAmplitude);
        Call("sound_stop", {good});
    }
}

}  // namespace
}  // namespace quillon::test
