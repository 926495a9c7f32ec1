/*
 * Keeps a table of sample slots in one shared SoundState and turns slot numbers into calls on the
 * platform audio layer. Loading takes a slot and decodes bytes into its track; playing, stopping
 * and querying then branch on the slot's kind. Slots of kind 3 own no track: they share the single
 * player and are matched to it by file name. The setters reach the track through Track or Track3D,
 * which answer null for a slot that does not qualify. InitSound has to run before samples are
 * loaded from memory, because without an output that load gives -1.
 */
#include "sound/Sound_DirectX.h"

#include <algorithm>
#include <cmath>
#include <system_error>

#include "platform/Message_Box.h"
#include "support/Support_Stream.h"

namespace fs = std::filesystem;

namespace quillon {

namespace {

// Hundredths of a decibel to a gain factor.
double Gain(double centibels) { return std::pow(10.0, centibels / 2000); }

// Negative, past-the-end and freed slots all give null. The pointer leads into the samples vector,
// so it must not be kept across a call to NewSlot, which can grow the vector and move its
// elements.
RSoundSample* Sample(int slot) {
    std::vector<RSoundSample>& samples = SoundSystem().samples;
    if (slot < 0 || size_t(slot) >= samples.size() || !samples[size_t(slot)].used) return nullptr;
    return &samples[size_t(slot)];
}

// The track of a slot of kind 0 ... 2, or null.
platform::AudioTrack* Track(int slot) {
    const RSoundSample* sample = Sample(slot);
    return sample && sample->kind != kSoundMultimedia ? sample->track : nullptr;
}

// Takes the lowest unused slot; without an output the kind becomes 3.
int NewSlot(int32_t kind) {
    SoundState& state = SoundSystem();
    // Freed slots are reused, so a slot number can later name another sample: with 0, 1 and 2 in
    // use, freeing 1 makes the next load return 1.
    auto free = std::find_if(state.samples.begin(), state.samples.end(), [](const RSoundSample& s) { return !s.used; });
    if (free == state.samples.end()) free = state.samples.insert(free, RSoundSample());
    *free = RSoundSample{true, state.device ? kind : kSoundMultimedia, nullptr, {}};
    return int(free - state.samples.begin());
}

// Gives the slot the decoded data, or false.
bool Decode(int slot, std::span<const uint8_t> bytes) {
    // Dereferenced unchecked: the slot must come straight from NewSlot.
    RSoundSample& sample = *Sample(slot);
    if (sample.kind == kSoundMultimedia) return false;
    sample.track = platform::CreateTrack(bytes, sample.kind == kSound3D);
    // SetMusicTempo reaches only the tracks that exist when it is called, so music decoded later
    // takes the stored tempo here.
    if (sample.track && sample.kind == kSoundMusic) platform::SetTrackPitch(sample.track, SoundSystem().tempo);
    return sample.track != nullptr;
}

// The track of a slot of kind 2, or null.
platform::AudioTrack* Track3D(int slot) {
    const RSoundSample* sample = Sample(slot);
    return sample && sample->kind == kSound3D ? sample->track : nullptr;
}

// Clears the name together with the track, since StopSample and IsSamplePlaying take a non-empty
// name to mean that the player holds that file.
void ClosePlayer() {
    SoundState& state = SoundSystem();
    platform::DestroyTrack(state.player);
    state.player = nullptr;
    state.player_file.clear();
}

void PlayFile(const std::string& fileName, bool loop) {
    // A name of 126 bytes passes, one of 127 does not. This check and the next come before
    // ClosePlayer, so a refused or missing file leaves the current one playing.
    if (fileName.size() >= kMaxPlayerFileName) {
        platform::ShowMessageBox(kMessageFileNameTooLong);
        return;
    }
    std::error_code error;
    if (!fs::is_regular_file(fileName, error)) return;
    ClosePlayer();
    SoundState& state = SoundSystem();
    state.player_file = fileName;
    try {
        const std::unique_ptr<CStream> bytes = CStream::FromFile(fileName);
        // A file is decoded anew at each play, even when the player already holds the same one.
        state.player = platform::CreateTrack(bytes->Bytes(), false);
    } catch (const StreamError&) {
        return;  // the player holds the file but cannot read it
    }
    // What neither the sound decoder nor the synthesiser reads goes to the media
    // decoder; when that fails too, the player holds the file and plays nothing.
    if (state.player == nullptr) state.player = platform::CreateMediaTrack(fileName, false);
    platform::PlayTrack(state.player, loop);
}

}  // namespace

// The state is built on the first call, so it is ready however early another module asks for it.
SoundState& SoundSystem() {
    static SoundState state;
    return state;
}

bool InitSound(platform::Audio& output) {
    // A repeated call must first release the tracks of the previous output, or the reset state
    // would lose them.
    FinishSound();
    SoundState& state = SoundSystem();
    state.device = output.Open();
    if (!state.device) platform::ShowMessageBox(kMessageNoSoundDevice);
    return state.device;
}

void FinishSound() {
    SoundState& state = SoundSystem();
    // Tracks are destroyed while the output is still open. The reset at the end also empties the
    // slot table and puts the tempo back to 1.
    for (size_t slot = 0; slot < state.samples.size(); ++slot) FreeSample(int(slot));
    ClosePlayer();
    platform::CloseAudio();
    state = SoundState();
}

int LoadSampleFromMemory(std::span<const uint8_t> bytes, int32_t kind) {
    if (!SoundSystem().device) return -1;
    const int slot = NewSlot(kind);
    // Kind 3 fails in Decode even with an output open: data from memory has no file name to give
    // the player.
    if (Decode(slot, bytes)) return slot;
    FreeSample(slot);
    return -1;
}

int LoadSampleFromFile(const fs::path& file, int32_t kind) {
    std::error_code error;
    if (!fs::is_regular_file(file, error)) return -1;
    const int slot = NewSlot(kind);
    RSoundSample& sample = *Sample(slot);
    if (sample.kind != kSoundMultimedia) {
        try {
            // The stream is a temporary that lives until the end of this statement, so its bytes
            // stay valid throughout Decode.
            if (Decode(slot, CStream::FromFile(file.string())->Bytes())) return slot;
        } catch (const StreamError&) {
        }
        // Reached when the file cannot be read or decoded. The kind has to change, as PlaySample
        // would otherwise use the null track instead of the player.
        sample.kind = kSoundMultimedia;
    }
    sample.file_name = file.string();
    return slot;
}

void FreeSample(int slot) {
    RSoundSample* sample = Sample(slot);
    if (sample == nullptr) return;
    StopSample(slot);
    platform::DestroyTrack(sample->track);
    *sample = RSoundSample();
    // The slot may be given to another sample; a stale primary would make the next music start
    // stop that one.
    if (SoundSystem().primary == slot) SoundSystem().primary = -1;
}

void PlaySample(int slot, bool loop) {
    RSoundSample* sample = Sample(slot);
    if (sample == nullptr) return;
    SoundState& state = SoundSystem();
    switch (sample->kind) {
    case kSoundMultimedia:
        PlayFile(sample->file_name, loop);
        return;
    case kSoundMusic:
        // This also applies when the slot is itself the primary, so playing the same music again
        // restarts it instead of layering a second voice.
        if (state.primary >= 0) platform::StopTrack(Track(state.primary));
        state.primary = slot;
        break;
    default:
        break;
    }
    platform::PlayTrack(sample->track, loop);
}

void StopSample(int slot) {
    RSoundSample* sample = Sample(slot);
    if (sample == nullptr) return;
    SoundState& state = SoundSystem();
    if (sample->kind != kSoundMultimedia) {
        // The slot stays primary after a stop; only FreeSample or another piece of music changes
        // that.
        platform::StopTrack(sample->track);
    } else if (!state.player_file.empty() && state.player_file == sample->file_name) {
        // Samples with the same file name share the player, so stopping either one stops it. The
        // player goes on holding the file.
        platform::StopTrack(state.player);
    }
}

void StopAllSamples() {
    for (size_t slot = 0; slot < SoundSystem().samples.size(); ++slot) StopSample(int(slot));
}

bool IsSamplePlaying(int slot) {
    const RSoundSample* sample = Sample(slot);
    if (sample == nullptr) return false;
    const SoundState& state = SoundSystem();
    if (sample->kind != kSoundMultimedia) return platform::TrackPlaying(sample->track);
    return !state.player_file.empty() && state.player_file == sample->file_name && platform::TrackPlaying(state.player);
}

void SetSampleVolume(int slot, int ms, double volume) {
    // Volume 1 gives 0 and a gain of 1; 0.5 gives 4800 - 9600 = -4800 and a gain of about 0.004.
    // Volume 0 is very quiet, about 0.000016, but not zero.
    platform::SetTrackGain(Track(slot), Gain(std::nearbyint(volume * 9600) - 9600), ms);
}

void SetSamplePan(int slot, double pan) {
    // The pan lowers the channel on the other side, by a hundredth of a decibel a step.
    const double steps = std::clamp(std::nearbyint(pan * 10000), -10000.0, 10000.0);
    // Pan 0.1 makes 1000 steps: the left gain is Gain(-1000), about 0.32, and the right stays at
    // 1. At most one side is lowered, and neither is raised.
    platform::SetTrackPan(Track(slot), Gain(std::min(-steps, 0.0)), Gain(std::min(steps, 0.0)));
}

void SetSampleEffects(int slot, int32_t bits) {
    using platform::AudioEffect;
    // The table order is the chain order and differs from the bit order: bits 80 (64 + 16) put the
    // equaliser before the reverb. Bits outside the table are ignored.
    static constexpr std::pair<int32_t, AudioEffect> kOrder[] = {
        {1, AudioEffect::Chorus},     {2, AudioEffect::Echo},        {4, AudioEffect::Flanger},
        {8, AudioEffect::RingModulator}, {64, AudioEffect::Equalizer}, {16, AudioEffect::Reverb},
        {32, AudioEffect::Compressor}, {128, AudioEffect::Distortion}, {256, AudioEffect::EaxReverb},
    };
    std::vector<AudioEffect> chain;
    for (const auto& [bit, effect] : kOrder) {
        if (bits & bit) chain.push_back(effect);
    }
    platform::SetTrackEffects(Track(slot), chain);
}

void SetSampleEffectParameters(int slot, platform::AudioEffect kind, std::span<const double> values) {
    platform::SetTrackEffectParameters(Track(slot), kind, values);
}

void SetSamplePosition(int slot, double x, double y, double z) { platform::SetTrackPosition(Track3D(slot), x, y, z); }

void SetSampleVelocity(int slot, double x, double y, double z) { platform::SetTrackVelocity(Track3D(slot), x, y, z); }

void SetSampleDistance(int slot, double minimum, double maximum) {
    platform::SetTrackDistance(Track3D(slot), std::max(minimum, 0.0), maximum);
}

void SetSampleCone(int slot, double x, double y, double z, double inside, double outside, double outsideVolume) {
    platform::SetTrackCone(Track3D(slot), x, y, z, std::nearbyint(inside), std::nearbyint(outside),
                           Gain(std::nearbyint(outsideVolume * 10000 - 10000)));
}

void SetGlobalVolume(double volume) {
    // Volume 1 gives +1000, a gain of about 3.16, and 0.5 gives -4500, about 0.0056. Unchanged
    // loudness lies near 0.91, where the sum is 0.
    platform::SetMasterGain(Gain(std::clamp(std::nearbyint(11000 * volume - 10000), -10000.0, 1000.0)));
}

void SetMusicTempo(double factor) {
    SoundState& state = SoundSystem();
    // Stored for tracks decoded later; a factor of 0 becomes 0.01. Files in the player keep their
    // own speed.
    state.tempo = float(std::clamp(factor, 0.01, 100.0));
    for (const RSoundSample& sample : state.samples) {
        if (sample.used && sample.kind == kSoundMusic) platform::SetTrackPitch(sample.track, state.tempo);
    }
}

void SetSearchDirectory(const fs::path& directory) {
    std::error_code error;
    // With the error code, a directory that cannot be opened gives an empty loop and the sound
    // font stays as it was. The iteration order is unspecified, so with several fonts the first
    // one met wins.
    for (const fs::directory_entry& entry : fs::directory_iterator(directory, error)) {
        std::string extension = entry.path().extension().string();
        std::transform(extension.begin(), extension.end(), extension.begin(), [](unsigned char c) { return char(std::tolower(c)); });
        // The extension was lowered above, so ".SF2" matches too; a directory with such a name is
        // passed over.
        if (extension == ".sf2" && entry.is_regular_file(error)) {
            platform::SetSoundFont(entry.path().string());
            return;
        }
    }
}

void UpdateSound() { platform::UpdateAudio(); }

}  // namespace quillon
