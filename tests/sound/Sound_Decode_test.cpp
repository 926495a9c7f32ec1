// Decoding: the file forms a game's sounds come in, MIDI through the sound font, and
// damaged data, which plays nothing while the game goes on.
#include <gtest/gtest.h>

#include <sndfile.h>

#include <cmath>

#include "library/Builtin_Call.h"
#include "platform/Platform_Audio_Decode.h"
#include "resources/Sound_Main.h"
#include "sound/Sound_DirectX.h"
#include "sound/Sound_Fixture.h"
#include "support/Run_Program.h"

namespace quillon::test {
namespace {

using SoundDecode = SoundTest;

TEST_F(SoundDecode, MidiRendersNonSilentAudio) {
    const double snd = AddSound(kSoundMusic, MidiFile(1), ".mid");
    Call("sound_play", {snd});
    EXPECT_EQ(Sounds().Get(snd)->kind, kSoundMusic);
    EXPECT_GT(Level(Mix(300), 0), 0.001);
    EXPECT_TRUE(SameValue(Call("sound_isplaying", {snd}), 1.0));
}

TEST(SoundDecodeData, MidiLastsAsLongAsItsNotesAndTheirRelease) {
    const std::unique_ptr<platform::SoundStream> stream = platform::OpenMidiStream(MidiFile(2), "");
    ASSERT_NE(stream, nullptr);
    std::vector<int16_t> piece(2 * 1000);
    size_t frames = 0;
    for (size_t n; (n = stream->Read(piece)) > 0;) frames += n;
    const double seconds = double(frames) / platform::kStreamRate;
    EXPECT_GT(seconds, 2);
    EXPECT_LT(seconds, 3.5);
}

// A long MIDI file is not rendered before it plays: after the first mix only the few
// pieces the play keeps queued have been rendered, and it goes on being rendered as it
// plays.
TEST_F(SoundDecode, MidiIsStreamedAsItPlays) {
    constexpr size_t kRing = platform::kStreamPieces * platform::kStreamPieceFrames;
    const double snd = AddSound(kSoundMusic, MidiFile(120), ".mid");
    Call("sound_play", {snd});
    const platform::AudioTrack* track = SoundSystem().samples[size_t(Sounds().Get(snd)->sample)].track;
    EXPECT_GT(Level(Mix(10), 0), 0.001);
    EXPECT_LE(platform::TrackDecodedFrames(track), kRing);
    EXPECT_GT(Level(Mix(3000), 0), 0.001);
    const size_t decoded = platform::TrackDecodedFrames(track);
    EXPECT_GE(decoded, size_t(3 * platform::kStreamRate));
    EXPECT_LE(decoded, size_t(3.01 * platform::kStreamRate) + kRing);
    EXPECT_TRUE(SameValue(Call("sound_isplaying", {snd}), 1.0));

    // A game that stalls for longer than the queued pieces last leaves a gap; then the
    // music goes on.
    std::vector<float> stall(size_t(platform::kLoopbackRate) * 2);
    platform::RenderAudio(stall);
    EXPECT_EQ(Level(std::span<const float>(stall).last(platform::kLoopbackRate / 2), 0), 0);
    EXPECT_TRUE(SameValue(Call("sound_isplaying", {snd}), 1.0));
    EXPECT_GT(Level(Mix(100), 0), 0);  // the note, long since quiet, still sounds
}

// A looped MIDI file starts again when it ends; played once it ends after its notes.
TEST_F(SoundDecode, StreamedMidiLoopsAndEnds) {
    const double once = AddSound(kSoundNormal, MidiFile(0.2), ".mid");
    const double looped = AddSound(kSoundNormal, MidiFile(0.2), ".mid");
    Call("sound_play", {once});
    Call("sound_loop", {looped});
    const std::vector<float> mix = Mix(3000);
    EXPECT_TRUE(SameValue(Call("sound_isplaying", {once}), 0.0));
    EXPECT_TRUE(SameValue(Call("sound_isplaying", {looped}), 1.0));
    // A pass lasts the note and its release, well under a second and a half: three
    // seconds streamed are several passes, and the last second and a half holds a note.
    const platform::AudioTrack* track = SoundSystem().samples[size_t(Sounds().Get(looped)->sample)].track;
    EXPECT_GE(platform::TrackDecodedFrames(track), size_t(3 * platform::kStreamRate));
    EXPECT_GT(Level(std::span<const float>(mix).last(mix.size() / 2), 0), 0.001);
    Call("sound_stop", {looped});
    EXPECT_EQ(Level(Mix(20), 0), 0);
}

// libsndfile writes the compressed forms, so each is made from the same tone.
TEST(SoundDecodeData, CompressedFormsDecodeToTheirTone) {
    const struct {
        const char* name;
        int format;
    } forms[] = {{"ogg", SF_FORMAT_OGG | SF_FORMAT_VORBIS},
                 {"flac", SF_FORMAT_FLAC | SF_FORMAT_PCM_16},
                 {"mp3", SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III}};
    for (const auto& form : forms) {
        SCOPED_TRACE(form.name);
        const std::string path = ::testing::TempDir() + "tone." + form.name;
        SF_INFO info{};
        info.samplerate = 44100;
        info.channels = 1;
        info.format = form.format;
        SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
        ASSERT_NE(file, nullptr) << sf_strerror(nullptr);
        std::vector<short> tone(44100);
        for (size_t i = 0; i < tone.size(); ++i) tone[i] = short(8000 * std::sin(double(i) * 0.05));
        sf_write_short(file, tone.data(), sf_count_t(tone.size()));
        sf_close(file);
        std::vector<uint8_t> bytes;
        {
            FILE* in = std::fopen(path.c_str(), "rb");
            ASSERT_NE(in, nullptr);
            for (int c; (c = std::fgetc(in)) != EOF;) bytes.push_back(uint8_t(c));
            std::fclose(in);
        }
        platform::DecodedSound sound;
        ASSERT_TRUE(platform::DecodeSound(bytes, sound));
        EXPECT_EQ(sound.rate, 44100);
        EXPECT_NEAR(double(sound.samples.size()), 44100, 2500);
        int16_t peak = 0;
        for (int16_t s : sound.samples) peak = std::max<int16_t>(peak, int16_t(std::abs(s)));
        EXPECT_NEAR(peak, 8000, 800);
    }
}

std::vector<uint8_t> WithRate(std::vector<uint8_t> wav, uint32_t rate) {
    for (int i = 0; i < 4; ++i) wav[24 + size_t(i)] = uint8_t(rate >> (8 * i));
    return wav;
}

// Each plays nothing and leaves the game running; what cannot be decoded becomes a
// multimedia sound.
TEST_F(SoundDecode, DamagedDataPlaysNothing) {
    std::vector<uint8_t> truncated = SquareWav(1, 0.25);
    truncated.resize(30);
    std::vector<uint8_t> badMidi = MidiFile(1);
    badMidi.resize(20);
    std::vector<uint8_t> midiHeader = MidiFile(1);
    midiHeader.resize(14);
    std::vector<uint8_t> noise(4000);
    for (size_t i = 0; i < noise.size(); ++i) noise[i] = uint8_t(i * 7919 % 251);
    const struct {
        const char* name;
        std::vector<uint8_t> bytes;
        int kind;
    } cases[] = {
        {"truncated WAV", truncated, kSoundMultimedia},
        {"damaged MIDI", badMidi, kSoundMultimedia},
        {"MIDI header alone", midiHeader, kSoundMultimedia},
        {"noise", noise, kSoundMultimedia},
        {"empty", {}, kSoundMultimedia},
        {"zero rate", WithRate(SquareWav(0.1, 0.25), 0), kSoundMultimedia},
        {"absurd rate", WithRate(SquareWav(0.1, 0.25), 0xFFFFFFF0u), kSoundMultimedia},
        {"no samples", WavFile(1, 44100, {}), kSoundNormal},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const double snd = AddSound(kSoundNormal, c.bytes);
        Call("sound_play", {snd});
        EXPECT_EQ(Sounds().Get(snd)->kind, c.kind);
        EXPECT_TRUE(SameValue(Call("sound_isplaying", {snd}), 0.0));
        EXPECT_EQ(Level(Mix(20), 0), 0);
        Call("sound_stop", {snd});
    }
}

}  // namespace
}  // namespace quillon::test

namespace quillon::test {
namespace {

// A sound font in the search directory is used for MIDI prepared from then on: this one
// is not a sound font at all, so MIDI can no longer be rendered.
TEST_F(SoundDecode, TheSearchDirectorysSoundFontRendersMidi) {
    ScratchFolder folder;
    WriteFile(folder.path() / "Bank.SF2", std::vector<uint8_t>(64, 7));
    const double before = AddSound(kSoundMusic, MidiFile(1), ".mid");
    Call("sound_play", {before});
    Call("sound_set_search_directory", {Str(folder.path().string())});
    const double after = AddSound(kSoundMusic, MidiFile(1), ".mid");
    Call("sound_play", {after});
    EXPECT_EQ(Sounds().Get(int64_t(before))->kind, kSoundMusic);
    EXPECT_EQ(Sounds().Get(int64_t(after))->kind, kSoundMultimedia);
}

}  // namespace
}  // namespace quillon::test
