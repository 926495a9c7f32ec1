#include "platform/Platform_Audio_Decode.h"

#include <fluidsynth.h>
#include <sndfile.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>

namespace quillon::platform {

namespace {

constexpr int kMaxRate = 384000;
constexpr int kMaxChannels = 8;
// Rendered after the last MIDI event so that notes can fade out; silence is trimmed.
constexpr int kMidiTailFrames = kMidiRate;
constexpr int kMidiBlockFrames = 1024;

// libsndfile reads from memory through these callbacks.
struct MemoryFile {
    std::span<const uint8_t> bytes;
    sf_count_t position = 0;
};

sf_count_t MemoryLength(void* user) { return sf_count_t(static_cast<MemoryFile*>(user)->bytes.size()); }

sf_count_t MemorySeek(sf_count_t offset, int whence, void* user) {
    MemoryFile& file = *static_cast<MemoryFile*>(user);
    const sf_count_t size = sf_count_t(file.bytes.size());
    sf_count_t base = whence == SEEK_CUR ? file.position : whence == SEEK_END ? size : 0;
    file.position = std::clamp<sf_count_t>(base + offset, 0, size);
    return file.position;
}

sf_count_t MemoryRead(void* buffer, sf_count_t count, void* user) {
    MemoryFile& file = *static_cast<MemoryFile*>(user);
    const sf_count_t n = std::clamp<sf_count_t>(sf_count_t(file.bytes.size()) - file.position, 0, count);
    if (n > 0) std::memcpy(buffer, file.bytes.data() + file.position, size_t(n));
    file.position += n;
    return n;
}

sf_count_t MemoryWrite(const void*, sf_count_t, void*) { return 0; }

sf_count_t MemoryTell(void* user) { return static_cast<MemoryFile*>(user)->position; }

bool DecodeWithSndfile(std::span<const uint8_t> bytes, DecodedSound& out) {
    SF_VIRTUAL_IO io{MemoryLength, MemorySeek, MemoryRead, MemoryWrite, MemoryTell};
    MemoryFile file{bytes};
    SF_INFO info{};
    std::unique_ptr<SNDFILE, int (*)(SNDFILE*)> sound(sf_open_virtual(&io, SFM_READ, &info, &file), sf_close);
    if (!sound || info.samplerate <= 0 || info.samplerate > kMaxRate || info.channels <= 0 ||
        info.channels > kMaxChannels) {
        return false;
    }
    out.rate = info.samplerate;
    out.channels = info.channels;
    // The frame count in a header can lie, so read in blocks up to the length limit.
    const sf_count_t maxFrames = sf_count_t(kMaxDecodedSeconds * info.samplerate);
    constexpr sf_count_t kBlock = 16384;
    sf_count_t frames = 0;
    while (frames < maxFrames) {
        const sf_count_t want = std::min(kBlock, maxFrames - frames);
        out.samples.resize(size_t((frames + want) * info.channels));
        const sf_count_t got = sf_readf_short(sound.get(), out.samples.data() + frames * info.channels, want);
        if (got <= 0) break;
        frames += got;
    }
    out.samples.resize(size_t(frames * info.channels));
    return true;
}

// The MIDI data of a RIFF "RMID" file, or the bytes themselves.
std::span<const uint8_t> MidiData(std::span<const uint8_t> bytes) {
    if (bytes.size() < 20 || std::memcmp(bytes.data(), "RIFF", 4) != 0 || std::memcmp(bytes.data() + 8, "RMID", 4) != 0) {
        return bytes;
    }
    size_t at = 12;
    while (at + 8 <= bytes.size()) {
        const uint32_t size = uint32_t(bytes[at + 4]) | uint32_t(bytes[at + 5]) << 8 | uint32_t(bytes[at + 6]) << 16 |
                              uint32_t(bytes[at + 7]) << 24;
        const size_t body = std::min<size_t>(size, bytes.size() - at - 8);
        if (std::memcmp(bytes.data() + at, "data", 4) == 0) return bytes.subspan(at + 8, body);
        at += 8 + body + (body & 1);
    }
    return {};
}

bool IsMidi(std::span<const uint8_t> bytes) {
    return bytes.size() >= 14 && std::memcmp(bytes.data(), "MThd", 4) == 0;
}

void Quiet(int, const char*, void*) {}

// A synthesiser with its sound font loaded. Loading a font takes about a quarter of a
// second, so one is kept for the next MIDI file that uses the same font.
struct Synthesiser {
    std::string sound_font;
    std::unique_ptr<fluid_settings_t, void (*)(fluid_settings_t*)> settings{nullptr, delete_fluid_settings};
    std::unique_ptr<fluid_synth_t, void (*)(fluid_synth_t*)> synth{nullptr, delete_fluid_synth};
};

// The synthesiser for the font, brought back to silence; null when the font cannot be loaded.
fluid_synth_t* SynthesiserFor(const std::string& soundFont) {
    static Synthesiser kept;
    if (kept.synth && kept.sound_font == soundFont) {
        fluid_synth_system_reset(kept.synth.get());
        return kept.synth.get();
    }
    kept.synth.reset();
    kept.settings.reset(new_fluid_settings());
    if (!kept.settings) return nullptr;
    fluid_settings_setnum(kept.settings.get(), "synth.sample-rate", kMidiRate);
    // The player must advance with the rendered samples, not with the wall clock.
    fluid_settings_setstr(kept.settings.get(), "player.timing-source", "sample");
    fluid_settings_setint(kept.settings.get(), "synth.lock-memory", 0);
    kept.synth.reset(new_fluid_synth(kept.settings.get()));
    if (!kept.synth || fluid_synth_sfload(kept.synth.get(), soundFont.c_str(), 1) == FLUID_FAILED) {
        kept.synth.reset();
        return nullptr;
    }
    kept.sound_font = soundFont;
    return kept.synth.get();
}

bool RenderMidi(std::span<const uint8_t> midi, const std::string& soundFont, DecodedSound& out) {
    for (int level : {FLUID_PANIC, FLUID_ERR, FLUID_WARN, FLUID_INFO, FLUID_DBG}) fluid_set_log_function(level, Quiet, nullptr);
    fluid_synth_t* synth = SynthesiserFor(soundFont);
    if (synth == nullptr) return false;
    std::unique_ptr<fluid_player_t, void (*)(fluid_player_t*)> player(new_fluid_player(synth), delete_fluid_player);
    if (!player || fluid_player_add_mem(player.get(), midi.data(), midi.size()) != FLUID_OK ||
        fluid_player_play(player.get()) != FLUID_OK) {
        return false;
    }
    out.rate = kMidiRate;
    out.channels = 2;
    const size_t maxFrames = size_t(kMaxDecodedSeconds * kMidiRate);
    size_t frames = 0;
    size_t tail = 0;
    // Rendered as floats and rounded here: the synthesiser's own 16-bit output is
    // dithered, so its silence would never be exactly zero.
    std::vector<float> block(kMidiBlockFrames * 2);
    while (frames < maxFrames && tail < kMidiTailFrames) {
        if (fluid_player_get_status(player.get()) != FLUID_PLAYER_PLAYING) tail += kMidiBlockFrames;
        fluid_synth_write_float(synth, kMidiBlockFrames, block.data(), 0, 2, block.data(), 1, 2);
        for (float sample : block) out.samples.push_back(int16_t(std::lround(std::clamp(sample, -1.0f, 1.0f) * 32767)));
        frames += kMidiBlockFrames;
    }
    fluid_player_stop(player.get());
    // A file whose events could not be read renders nothing but silence.
    const auto last = std::find_if(out.samples.rbegin(), out.samples.rend(), [](int16_t s) { return s != 0; });
    const size_t kept = size_t(out.samples.rend() - last);
    out.samples.resize((kept + 1) / 2 * 2);
    return !out.samples.empty();
}

}  // namespace

bool DecodeSound(std::span<const uint8_t> bytes, const std::string& soundFont, DecodedSound& out) {
    out = DecodedSound();
    const std::span<const uint8_t> midi = MidiData(bytes);
    if (IsMidi(midi)) return RenderMidi(midi, soundFont.empty() ? kDefaultSoundFont : soundFont, out);
    return DecodeWithSndfile(bytes, out);
}

}  // namespace quillon::platform
