#include "platform/Platform_Audio.h"

#define AL_ALEXT_PROTOTYPES
#include <AL/al.h>
#include <AL/alc.h>
#include <AL/alext.h>
#include <AL/efx.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <vector>

#include "platform/Platform_Audio_Decode.h"

namespace quillon::platform {

namespace {

struct TrackEffect {
    AudioEffect kind;
    ALuint effect = 0;
    ALuint slot = 0;
    std::vector<double> values;  // as the sound effect functions give them
};

}  // namespace

struct AudioTrack {
    bool spatial = false;
    // Spatial: one mono buffer. Otherwise the left and the right channel, which are the
    // same buffer for mono data; none when the sound has no samples.
    std::vector<ALuint> buffers;
    // One source per buffer for each play; a play's sources start and end together.
    std::vector<std::vector<ALuint>> voices;
    double gain = 1;
    double left = 1;
    double right = 1;
    double pitch = 1;
    // Spatial tracks: placement in OpenAL's right-handed world (z negated).
    std::array<float, 3> position{};
    std::array<float, 3> velocity{};
    std::array<float, 3> direction{};
    float min_distance = 1;
    float max_distance = 1e9f;
    float cone_inside = 360;
    float cone_outside = 360;
    float cone_gain = 1;
    std::vector<TrackEffect> effects;
    // A fade runs from fade_from to fade_to (in decibels) over fade_seconds.
    bool fading = false;
    double fade_from = 0;
    double fade_to = 0;
    double fade_start = 0;
    double fade_seconds = 0;
};

namespace {

enum class AudioOutput { Device, Null, Loopback };

constexpr double kSilentDecibels = -100;
constexpr ALCint kMaxSources = 1024;
constexpr ALCint kWantedSends = 9;

struct AudioState {
    ALCdevice* device = nullptr;
    ALCcontext* context = nullptr;
    AudioOutput output = AudioOutput::Device;
    uint64_t rendered_frames = 0;
    std::chrono::steady_clock::time_point opened;
    std::vector<std::unique_ptr<AudioTrack>> tracks;
    std::string sound_font;
    ALCint sends = 0;       // auxiliary sends per source; 0 without EFX
    ALuint mute_filter = 0;  // silences the dry path of sounds whose effects replace it
};

AudioState& State() {
    static AudioState state;
    return state;
}

// Seconds since the output opened: mixed time for the loopback device, else real time.
double Now() {
    const AudioState& s = State();
    if (s.output == AudioOutput::Loopback) return double(s.rendered_frames) / kLoopbackRate;
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - s.opened).count();
}

bool AudioIsOpen() { return State().context != nullptr; }

double ToDecibels(double gain) { return gain > 0 ? std::max(20 * std::log10(gain), kSilentDecibels) : kSilentDecibels; }

double CurrentGain(AudioTrack& track) {
    if (!track.fading) return track.gain;
    const double t = track.fade_seconds > 0 ? (Now() - track.fade_start) / track.fade_seconds : 1;
    if (t >= 1) {
        track.fading = false;
        return track.gain;
    }
    return std::pow(10, (track.fade_from + (track.fade_to - track.fade_from) * t) / 20);
}

void ApplyGains(AudioTrack& track) {
    const double gain = CurrentGain(track);
    for (const std::vector<ALuint>& voice : track.voices) {
        for (size_t i = 0; i < voice.size(); ++i) {
            const double side = track.spatial ? 1 : i == 0 ? track.left : track.right;
            alSourcef(voice[i], AL_GAIN, float(gain * side));
        }
    }
}

bool VoicePlaying(const std::vector<ALuint>& voice) {
    ALint state = AL_STOPPED;
    alGetSourcei(voice.front(), AL_SOURCE_STATE, &state);
    return state == AL_PLAYING || state == AL_PAUSED;
}

void ApplyPlacement(const AudioTrack& track, ALuint source) {
    alSourcefv(source, AL_POSITION, track.position.data());
    alSourcefv(source, AL_VELOCITY, track.velocity.data());
    alSourcefv(source, AL_DIRECTION, track.direction.data());
    alSourcef(source, AL_REFERENCE_DISTANCE, track.min_distance);
    alSourcef(source, AL_MAX_DISTANCE, track.max_distance);
    alSourcef(source, AL_CONE_INNER_ANGLE, track.cone_inside);
    alSourcef(source, AL_CONE_OUTER_ANGLE, track.cone_outside);
    alSourcef(source, AL_CONE_OUTER_GAIN, track.cone_gain);
}

// Changes the placement of a spatial track and of its playing voices.
template <class Change>
void Place(AudioTrack* track, Change change) {
    if (track == nullptr || !track->spatial) return;
    change(*track);
    for (const std::vector<ALuint>& voice : track->voices) ApplyPlacement(*track, voice.front());
}

std::array<float, 3> RightHanded(double x, double y, double z) { return {float(x), float(y), float(-z)}; }

bool ReplacesDry(AudioEffect kind) {
    return kind == AudioEffect::RingModulator || kind == AudioEffect::Equalizer || kind == AudioEffect::Compressor ||
           kind == AudioEffect::Distortion;
}

ALenum EfxType(AudioEffect kind) {
    switch (kind) {
    case AudioEffect::Chorus: return AL_EFFECT_CHORUS;
    case AudioEffect::Echo: return AL_EFFECT_ECHO;
    case AudioEffect::Flanger: return AL_EFFECT_FLANGER;
    case AudioEffect::RingModulator: return AL_EFFECT_RING_MODULATOR;
    case AudioEffect::Equalizer: return AL_EFFECT_EQUALIZER;
    case AudioEffect::Reverb: return AL_EFFECT_REVERB;
    case AudioEffect::Compressor: return AL_EFFECT_COMPRESSOR;
    case AudioEffect::Distortion: return AL_EFFECT_DISTORTION;
    case AudioEffect::EaxReverb: return AL_EFFECT_EAXREVERB;
    }
    return AL_EFFECT_NULL;
}

// The parameters each effect starts with, in the units of the sound effect functions.
std::vector<double> DefaultValues(AudioEffect kind) {
    switch (kind) {
    case AudioEffect::Chorus: return {50, 10, 25, 1.1, 1, 16, 3};
    case AudioEffect::Echo: return {50, 50, 500, 500, 0};
    case AudioEffect::Flanger: return {50, 100, -50, 0.25, 1, 2, 2};
    case AudioEffect::RingModulator: return {20, 0};
    case AudioEffect::Equalizer: return {8000, 12, 0};
    case AudioEffect::Reverb: return {0, 0, 1000, 0.001};
    case AudioEffect::Compressor: return {0, 10, 200, -20, 3, 4};
    default: return {};
    }
}

float Clamped(double value, double low, double high) { return float(std::clamp(value, low, high)); }

float DecibelGain(double decibels) { return Clamped(std::pow(10, decibels / 20), 0, 1); }

// Maps the values to the EFX effect and gives the level at which its output is mixed.
// EFX has no counterpart for the compressor's attack, release, threshold, ratio and
// predelay, nor for the echo's pan delay, and its delays are shorter: those are kept
// as near as EFX allows.
float Configure(const TrackEffect& e) {
    const std::vector<double>& v = e.values;
    const ALuint fx = e.effect;
    switch (e.kind) {
    case AudioEffect::Chorus:
    case AudioEffect::Flanger: {
        const bool chorus = e.kind == AudioEffect::Chorus;
        // The functions' waveform 0 is a triangle, 1 a sine; EFX numbers them the other way.
        alEffecti(fx, chorus ? AL_CHORUS_WAVEFORM : AL_FLANGER_WAVEFORM, std::nearbyint(v[4]) == 0 ? 1 : 0);
        alEffecti(fx, chorus ? AL_CHORUS_PHASE : AL_FLANGER_PHASE, int(Clamped((std::nearbyint(v[6]) - 2) * 90, -180, 180)));
        alEffectf(fx, chorus ? AL_CHORUS_RATE : AL_FLANGER_RATE, Clamped(v[3], 0, 10));
        alEffectf(fx, chorus ? AL_CHORUS_DEPTH : AL_FLANGER_DEPTH, Clamped(v[1] / 100, 0, 1));
        alEffectf(fx, chorus ? AL_CHORUS_FEEDBACK : AL_FLANGER_FEEDBACK, Clamped(v[2] / 100, -1, 1));
        alEffectf(fx, chorus ? AL_CHORUS_DELAY : AL_FLANGER_DELAY, Clamped(v[5] / 1000, 0, chorus ? 0.016 : 0.004));
        return Clamped(v[0] / 100, 0, 1);
    }
    case AudioEffect::Echo:
        alEffectf(fx, AL_ECHO_DELAY, Clamped(std::min(v[2], v[3]) / 1000, 0, 0.207));
        alEffectf(fx, AL_ECHO_LRDELAY, Clamped(std::fabs(v[3] - v[2]) / 1000, 0, 0.404));
        alEffectf(fx, AL_ECHO_DAMPING, 0);
        alEffectf(fx, AL_ECHO_FEEDBACK, Clamped(v[1] / 100, 0, 0.99));
        alEffectf(fx, AL_ECHO_SPREAD, v[2] <= v[3] ? -1.0f : 1.0f);
        return Clamped(v[0] / 100, 0, 1);
    case AudioEffect::RingModulator:
        alEffectf(fx, AL_RING_MODULATOR_FREQUENCY, Clamped(std::nearbyint(v[0]), 0, 8000));
        alEffectf(fx, AL_RING_MODULATOR_HIGHPASS_CUTOFF, 0);
        alEffecti(fx, AL_RING_MODULATOR_WAVEFORM, std::nearbyint(v[1]) == 1 ? AL_RING_MODULATOR_SQUARE : AL_RING_MODULATOR_SINUSOID);
        return 1;
    case AudioEffect::Equalizer: {
        // One band of the two middle ones, whichever range holds the centre.
        const bool low = v[0] <= 3000;
        alEffectf(fx, low ? AL_EQUALIZER_MID1_CENTER : AL_EQUALIZER_MID2_CENTER,
                  low ? Clamped(v[0], 200, 3000) : Clamped(v[0], 1000, 8000));
        alEffectf(fx, low ? AL_EQUALIZER_MID1_WIDTH : AL_EQUALIZER_MID2_WIDTH, Clamped(v[1] / 12, 0.01, 1));
        alEffectf(fx, low ? AL_EQUALIZER_MID1_GAIN : AL_EQUALIZER_MID2_GAIN, Clamped(std::pow(10, v[2] / 20), 0.126, 7.943));
        return 1;
    }
    case AudioEffect::Reverb:
        alEffectf(fx, AL_REVERB_DECAY_TIME, Clamped(v[2] / 1000, 0.1, 20));
        alEffectf(fx, AL_REVERB_DECAY_HFRATIO, Clamped(v[3], 0.3, 2));
        return DecibelGain(v[0] + v[1]);
    case AudioEffect::Compressor:
        alEffecti(fx, AL_COMPRESSOR_ONOFF, AL_TRUE);
        return DecibelGain(v[0]);
    default:
        return 1;
    }
}

// Loads every effect into its slot, at its level; effects that replace the dry sound
// share it.
void ConfigureEffects(AudioTrack& track) {
    const auto replacing = std::count_if(track.effects.begin(), track.effects.end(),
                                         [](const TrackEffect& e) { return ReplacesDry(e.kind); });
    for (const TrackEffect& e : track.effects) {
        float level = Configure(e);
        if (ReplacesDry(e.kind)) level /= float(replacing);
        alAuxiliaryEffectSloti(e.slot, AL_EFFECTSLOT_EFFECT, ALint(e.effect));
        alAuxiliaryEffectSlotf(e.slot, AL_EFFECTSLOT_GAIN, level);
    }
}

void ApplySends(const AudioTrack& track, ALuint source) {
    const AudioState& s = State();
    bool replaced = false;
    for (ALCint i = 0; i < s.sends; ++i) {
        const bool used = size_t(i) < track.effects.size();
        replaced = replaced || (used && ReplacesDry(track.effects[size_t(i)].kind));
        alSource3i(source, AL_AUXILIARY_SEND_FILTER, used ? ALint(track.effects[size_t(i)].slot) : AL_EFFECTSLOT_NULL,
                   i, AL_FILTER_NULL);
    }
    if (s.sends > 0) alSourcei(source, AL_DIRECT_FILTER, replaced ? ALint(s.mute_filter) : AL_FILTER_NULL);
}

void FreeEffects(AudioTrack& track) {
    for (const TrackEffect& e : track.effects) {
        alDeleteAuxiliaryEffectSlots(1, &e.slot);
        alDeleteEffects(1, &e.effect);
    }
    track.effects.clear();
}

void ReleaseFinished(AudioTrack& track) {
    std::erase_if(track.voices, [](const std::vector<ALuint>& voice) {
        if (VoicePlaying(voice)) return false;
        alDeleteSources(ALsizei(voice.size()), voice.data());
        return true;
    });
}

void StopVoices(AudioTrack& track) {
    for (const std::vector<ALuint>& voice : track.voices) {
        alSourceStopv(ALsizei(voice.size()), voice.data());
        alDeleteSources(ALsizei(voice.size()), voice.data());
    }
    track.voices.clear();
}

ALuint MakeBuffer(const std::vector<int16_t>& mono, int rate) {
    ALuint buffer = 0;
    alGetError();
    alGenBuffers(1, &buffer);
    alBufferData(buffer, AL_FORMAT_MONO16, mono.data(), ALsizei(mono.size() * sizeof(int16_t)), rate);
    if (alGetError() == AL_NO_ERROR) return buffer;
    alDeleteBuffers(1, &buffer);
    return 0;
}

// One channel of interleaved samples, or (channel < 0) the average of all.
std::vector<int16_t> Channel(const DecodedSound& sound, int channel) {
    const size_t frames = sound.samples.size() / size_t(sound.channels);
    std::vector<int16_t> out(frames);
    for (size_t f = 0; f < frames; ++f) {
        const int16_t* frame = sound.samples.data() + f * size_t(sound.channels);
        if (channel >= 0) {
            out[f] = frame[channel];
        } else {
            int sum = 0;
            for (int c = 0; c < sound.channels; ++c) sum += frame[c];
            out[f] = int16_t(sum / sound.channels);
        }
    }
    return out;
}

}  // namespace

namespace {

bool OpenAudio(AudioOutput output) {
    CloseAudio();
    AudioState& s = State();
    std::vector<ALCint> attributes = {ALC_HRTF_SOFT, ALC_FALSE, ALC_MONO_SOURCES, kMaxSources,
                                      ALC_MAX_AUXILIARY_SENDS, kWantedSends};
    switch (output) {
    case AudioOutput::Device:
        s.device = alcOpenDevice(nullptr);
        break;
    case AudioOutput::Null:
        // OpenAL Soft reads its list of backends once, at its first use.
        setenv("ALSOFT_DRIVERS", "null", 1);
        s.device = alcOpenDevice(nullptr);
        break;
    case AudioOutput::Loopback:
        s.device = alcLoopbackOpenDeviceSOFT(nullptr);
        attributes.insert(attributes.end(), {ALC_FORMAT_CHANNELS_SOFT, ALC_STEREO_SOFT, ALC_FORMAT_TYPE_SOFT,
                                             ALC_FLOAT_SOFT, ALC_FREQUENCY, kLoopbackRate,
                                             ALC_OUTPUT_LIMITER_SOFT, ALC_FALSE});
        break;
    }
    if (s.device == nullptr) return false;
    attributes.push_back(0);
    s.context = alcCreateContext(s.device, attributes.data());
    if (s.context == nullptr || !alcMakeContextCurrent(s.context)) {
        CloseAudio();
        return false;
    }
    s.output = output;
    s.rendered_frames = 0;
    s.sends = 0;
    if (alcIsExtensionPresent(s.device, "ALC_EXT_EFX")) {
        alcGetIntegerv(s.device, ALC_MAX_AUXILIARY_SENDS, 1, &s.sends);
        alGenFilters(1, &s.mute_filter);
        alFilteri(s.mute_filter, AL_FILTER_TYPE, AL_FILTER_LOWPASS);
        alFilterf(s.mute_filter, AL_LOWPASS_GAIN, 0);
    }
    s.opened = std::chrono::steady_clock::now();
    return true;
}

template <AudioOutput Output>
class OutputAudio final : public Audio {
public:
    bool Open() override { return OpenAudio(Output); }
};

}  // namespace

Audio& DeviceAudio() {
    static OutputAudio<AudioOutput::Device> audio;
    return audio;
}

Audio& NullAudio() {
    static OutputAudio<AudioOutput::Null> audio;
    return audio;
}

Audio& LoopbackAudio() {
    static OutputAudio<AudioOutput::Loopback> audio;
    return audio;
}

void CloseAudio() {
    AudioState& s = State();
    while (!s.tracks.empty()) DestroyTrack(s.tracks.back().get());
    if (s.mute_filter != 0) alDeleteFilters(1, &s.mute_filter);
    s.mute_filter = 0;
    if (s.context != nullptr) {
        alcMakeContextCurrent(nullptr);
        alcDestroyContext(s.context);
    }
    if (s.device != nullptr) alcCloseDevice(s.device);
    s.context = nullptr;
    s.device = nullptr;
    s.sound_font.clear();
}

void RenderAudio(std::span<float> stereo) {
    AudioState& s = State();
    if (s.device == nullptr || s.output != AudioOutput::Loopback) return;
    const ALCsizei frames = ALCsizei(stereo.size() / 2);
    alcRenderSamplesSOFT(s.device, stereo.data(), frames);
    s.rendered_frames += uint64_t(frames);
}

void UpdateAudio() {
    for (const std::unique_ptr<AudioTrack>& track : State().tracks) {
        ReleaseFinished(*track);
        if (track->fading) ApplyGains(*track);
    }
}

void SetMasterGain(double gain) {
    if (AudioIsOpen()) alListenerf(AL_GAIN, float(std::max(gain, 0.0)));
}

void SetSoundFont(const std::string& path) { State().sound_font = path; }

AudioTrack* CreateTrack(std::span<const uint8_t> bytes, bool spatial) {
    AudioState& s = State();
    if (!AudioIsOpen()) return nullptr;
    DecodedSound sound;
    if (!DecodeSound(bytes, s.sound_font, sound)) return nullptr;
    auto track = std::make_unique<AudioTrack>();
    track->spatial = spatial;
    const size_t frames = sound.samples.size() / size_t(sound.channels);
    if (frames > 0) {
        if (spatial || sound.channels == 1) {
            track->buffers.push_back(MakeBuffer(Channel(sound, spatial ? -1 : 0), sound.rate));
            if (!spatial) track->buffers.push_back(track->buffers.front());
        } else {
            track->buffers.push_back(MakeBuffer(Channel(sound, 0), sound.rate));
            track->buffers.push_back(MakeBuffer(Channel(sound, 1), sound.rate));
        }
        if (std::find(track->buffers.begin(), track->buffers.end(), 0u) != track->buffers.end()) {
            for (ALuint buffer : track->buffers) alDeleteBuffers(1, &buffer);
            return nullptr;
        }
    }
    s.tracks.push_back(std::move(track));
    return s.tracks.back().get();
}

void DestroyTrack(AudioTrack* track) {
    if (track == nullptr) return;
    StopVoices(*track);
    FreeEffects(*track);
    ALuint last = 0;
    for (ALuint buffer : track->buffers) {
        if (buffer != last) alDeleteBuffers(1, &buffer);
        last = buffer;
    }
    std::erase_if(State().tracks, [track](const std::unique_ptr<AudioTrack>& t) { return t.get() == track; });
}

void PlayTrack(AudioTrack* track, bool loop) {
    if (track == nullptr || track->buffers.empty()) return;
    ReleaseFinished(*track);
    std::vector<ALuint> voice(track->buffers.size());
    alGetError();
    alGenSources(ALsizei(voice.size()), voice.data());
    if (alGetError() != AL_NO_ERROR) return;  // every source is in use: this play is dropped
    for (size_t i = 0; i < voice.size(); ++i) {
        const ALuint source = voice[i];
        alSourcei(source, AL_BUFFER, ALint(track->buffers[i]));
        alSourcei(source, AL_LOOPING, loop ? AL_TRUE : AL_FALSE);
        alSourcef(source, AL_PITCH, float(track->pitch));
        ApplySends(*track, source);
        if (track->spatial) {
            ApplyPlacement(*track, source);
        } else {
            // Each channel is placed hard at its side, which OpenAL Soft mixes into that
            // output channel alone at full gain.
            alSourcei(source, AL_SOURCE_RELATIVE, AL_TRUE);
            alSourcef(source, AL_ROLLOFF_FACTOR, 0);
            alSource3f(source, AL_POSITION, i == 0 ? -1.0f : 1.0f, 0, 0);
        }
    }
    track->voices.push_back(voice);
    ApplyGains(*track);
    alSourcePlayv(ALsizei(voice.size()), voice.data());
}

void StopTrack(AudioTrack* track) {
    if (track != nullptr) StopVoices(*track);
}

bool TrackPlaying(AudioTrack* track) {
    if (track == nullptr) return false;
    ReleaseFinished(*track);
    return !track->voices.empty();
}

void SetTrackGain(AudioTrack* track, double gain, int ms) {
    if (track == nullptr) return;
    track->fade_from = ToDecibels(CurrentGain(*track));
    track->fade_to = ToDecibels(gain);
    track->fade_start = Now();
    track->fade_seconds = ms / 1000.0;
    track->fading = ms > 0;
    track->gain = gain;
    ApplyGains(*track);
}

void SetTrackPan(AudioTrack* track, double left, double right) {
    if (track == nullptr) return;
    track->left = left;
    track->right = right;
    ApplyGains(*track);
}

void SetTrackPitch(AudioTrack* track, double pitch) {
    if (track == nullptr) return;
    track->pitch = pitch;
    for (const std::vector<ALuint>& voice : track->voices) {
        for (ALuint source : voice) alSourcef(source, AL_PITCH, float(pitch));
    }
}

void SetTrackEffects(AudioTrack* track, std::span<const AudioEffect> effects) {
    AudioState& s = State();
    if (track == nullptr) return;
    FreeEffects(*track);
    for (AudioEffect kind : effects) {
        if (track->effects.size() >= size_t(s.sends)) break;
        TrackEffect e{kind, 0, 0, DefaultValues(kind)};
        alGetError();
        alGenEffects(1, &e.effect);
        alEffecti(e.effect, AL_EFFECT_TYPE, EfxType(kind));
        alGenAuxiliaryEffectSlots(1, &e.slot);
        if (alGetError() != AL_NO_ERROR) {
            alDeleteAuxiliaryEffectSlots(1, &e.slot);
            alDeleteEffects(1, &e.effect);
            break;  // the device has no more effect slots: the rest are left out
        }
        track->effects.push_back(std::move(e));
    }
    ConfigureEffects(*track);
    for (const std::vector<ALuint>& voice : track->voices) {
        for (ALuint source : voice) ApplySends(*track, source);
    }
}

void SetTrackEffectParameters(AudioTrack* track, AudioEffect kind, std::span<const double> values) {
    if (track == nullptr) return;
    const auto e = std::find_if(track->effects.begin(), track->effects.end(), [kind](const TrackEffect& t) { return t.kind == kind; });
    if (e == track->effects.end() || values.size() != e->values.size()) return;
    e->values.assign(values.begin(), values.end());
    ConfigureEffects(*track);
}

void SetTrackPosition(AudioTrack* track, double x, double y, double z) {
    Place(track, [&](AudioTrack& t) { t.position = RightHanded(x, y, z); });
}

void SetTrackVelocity(AudioTrack* track, double x, double y, double z) {
    Place(track, [&](AudioTrack& t) { t.velocity = RightHanded(x, y, z); });
}

void SetTrackDistance(AudioTrack* track, double minimum, double maximum) {
    Place(track, [&](AudioTrack& t) {
        t.min_distance = float(std::max(minimum, 0.0));
        t.max_distance = float(std::max(maximum, 0.0));
    });
}

void SetTrackCone(AudioTrack* track, double x, double y, double z, double inside, double outside, double outsideGain) {
    Place(track, [&](AudioTrack& t) {
        t.direction = RightHanded(x, y, z);
        t.cone_inside = float(std::clamp(inside, 0.0, 360.0));
        t.cone_outside = float(std::clamp(outside, 0.0, 360.0));
        t.cone_gain = float(std::clamp(outsideGain, 0.0, 1.0));
    });
}

}  // namespace quillon::platform
