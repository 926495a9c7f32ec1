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
// After the last MIDI event, notes are given up to a second to die away.
constexpr size_t kMidiTailFrames = kStreamRate;
constexpr size_t kMidiBlockFrames = 1024;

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

void Quiet(int, const char*, void*) {}

// A synthesiser with its sound font loaded. Loading a font takes about a quarter of a
// second, so a synthesiser whose stream has ended is kept for the next one that uses
// the same font. Each playing stream has one of its own.
struct Synthesiser {
    std::string sound_font;
    bool busy = false;
    std::unique_ptr<fluid_settings_t, void (*)(fluid_settings_t*)> settings{nullptr, delete_fluid_settings};
    std::unique_ptr<fluid_synth_t, void (*)(fluid_synth_t*)> synth{nullptr, delete_fluid_synth};
};

// At most this many MIDI streams play at once; a play beyond them is dropped.
constexpr size_t kMaxSynthesisers = 8;

// Never destroyed: streams still open at exit give their synthesisers back to it.
std::vector<std::unique_ptr<Synthesiser>>& Synthesisers() {
    static auto* kept = new std::vector<std::unique_ptr<Synthesiser>>();
    return *kept;
}

// An idle synthesiser for the font, brought back to silence; null when the font cannot
// be loaded or every synthesiser is busy.
Synthesiser* TakeSynthesiser(const std::string& soundFont) {
    std::vector<std::unique_ptr<Synthesiser>>& kept = Synthesisers();
    for (const std::unique_ptr<Synthesiser>& s : kept) {
        if (!s->busy && s->sound_font == soundFont) {
            // A stream stopped halfway leaves notes sounding: they end at once, not after
            // their release (only the reverb's faint tail is left).
            fluid_synth_system_reset(s->synth.get());
            fluid_synth_all_sounds_off(s->synth.get(), -1);
            s->busy = true;
            return s.get();
        }
    }
    // Make room by dropping an idle synthesiser of another font.
    if (kept.size() >= kMaxSynthesisers) {
        const auto idle = std::find_if(kept.begin(), kept.end(), [](const auto& s) { return !s->busy; });
        if (idle == kept.end()) return nullptr;
        kept.erase(idle);
    }
    for (int level : {FLUID_PANIC, FLUID_ERR, FLUID_WARN, FLUID_INFO, FLUID_DBG}) fluid_set_log_function(level, Quiet, nullptr);
    auto s = std::make_unique<Synthesiser>();
    s->settings.reset(new_fluid_settings());
    if (!s->settings) return nullptr;
    fluid_settings_setnum(s->settings.get(), "synth.sample-rate", kStreamRate);
    // The player must advance with the rendered samples, not with the wall clock.
    fluid_settings_setstr(s->settings.get(), "player.timing-source", "sample");
    fluid_settings_setint(s->settings.get(), "synth.lock-memory", 0);
    s->synth.reset(new_fluid_synth(s->settings.get()));
    if (!s->synth || fluid_synth_sfload(s->synth.get(), soundFont.c_str(), 1) == FLUID_FAILED) return nullptr;
    s->sound_font = soundFont;
    s->busy = true;
    kept.push_back(std::move(s));
    return kept.back().get();
}

class MidiStream final : public SoundStream {
public:
    explicit MidiStream(Synthesiser* synthesiser) : synthesiser_(synthesiser) {}
    ~MidiStream() override {
        if (player_) fluid_player_stop(player_.get());
        player_.reset();
        synthesiser_->busy = false;
    }

    // Starts the player and renders the first block; false when the file's events could
    // not be read.
    bool Start(std::span<const uint8_t> midi) {
        player_.reset(new_fluid_player(synthesiser_->synth.get()));
        if (!player_ || fluid_player_add_mem(player_.get(), midi.data(), midi.size()) != FLUID_OK ||
            fluid_player_play(player_.get()) != FLUID_OK) {
            return false;
        }
        RenderBlock();
        return fluid_player_get_status(player_.get()) == FLUID_PLAYER_PLAYING ||
               fluid_player_get_total_ticks(player_.get()) > 0;
    }

    size_t Read(std::span<int16_t> stereo) override {
        const size_t frames = stereo.size() / 2;
        size_t written = 0;
        while (written < frames) {
            if (pending_ == 0 && (finished_ || !RenderBlock())) break;
            const size_t n = std::min(pending_, frames - written);
            const size_t from = kMidiBlockFrames - pending_;
            std::copy_n(block_.begin() + std::ptrdiff_t(from * 2), n * 2, stereo.begin() + std::ptrdiff_t(written * 2));
            pending_ -= n;
            written += n;
        }
        return written;
    }

private:
    // Renders the next block; once the last event has played, a silent block (or the end
    // of the time left for the notes to die away) ends the stream. False when it has ended.
    bool RenderBlock() {
        // Rendered as floats and rounded here: the synthesiser's own 16-bit output is
        // dithered, so its silence would never be exactly zero.
        fluid_synth_write_float(synthesiser_->synth.get(), kMidiBlockFrames, rendered_.data(), 0, 2, rendered_.data(), 1, 2);
        bool silent = true;
        for (size_t i = 0; i < rendered_.size(); ++i) {
            block_[i] = int16_t(std::lround(std::clamp(rendered_[i], -1.0f, 1.0f) * 32767));
            silent = silent && block_[i] == 0;
        }
        if (EventsPlayed()) {
            tail_ += kMidiBlockFrames;
            if (silent || tail_ > kMidiTailFrames) {
                finished_ = true;
                return false;
            }
        }
        pending_ = kMidiBlockFrames;
        return true;
    }

    // The player reports that it is done only seconds after its last event.
    bool EventsPlayed() {
        fluid_player_t* player = player_.get();
        const int total = fluid_player_get_total_ticks(player);
        return fluid_player_get_status(player) != FLUID_PLAYER_PLAYING ||
               (total > 0 && fluid_player_get_current_tick(player) >= total);
    }

    Synthesiser* synthesiser_;
    std::unique_ptr<fluid_player_t, void (*)(fluid_player_t*)> player_{nullptr, delete_fluid_player};
    std::vector<float> rendered_ = std::vector<float>(kMidiBlockFrames * 2);
    std::vector<int16_t> block_ = std::vector<int16_t>(kMidiBlockFrames * 2);
    size_t pending_ = 0;  // frames of block_ not yet read, at its end
    size_t tail_ = 0;
    bool finished_ = false;
};

}  // namespace

bool DecodeSound(std::span<const uint8_t> bytes, DecodedSound& out) {
    out = DecodedSound();
    return DecodeWithSndfile(bytes, out);
}

bool IsMidi(std::span<const uint8_t> bytes) {
    const std::span<const uint8_t> midi = MidiData(bytes);
    return midi.size() >= 14 && std::memcmp(midi.data(), "MThd", 4) == 0;
}

std::unique_ptr<SoundStream> OpenMidiStream(std::span<const uint8_t> bytes, const std::string& soundFont) {
    if (!IsMidi(bytes)) return nullptr;
    Synthesiser* synthesiser = TakeSynthesiser(soundFont.empty() ? kDefaultSoundFont : soundFont);
    if (synthesiser == nullptr) return nullptr;
    auto stream = std::make_unique<MidiStream>(synthesiser);
    if (!stream->Start(MidiData(bytes))) return nullptr;
    return stream;
}

}  // namespace quillon::platform
