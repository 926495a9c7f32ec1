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
#include <functional>
#include <memory>
#include <thread>
#include <vector>

#include "platform/Platform_Audio_Decode.h"
#include "platform/Platform_Audio_Media.h"

namespace quillon::platform {

namespace {

struct TrackEffect {
    AudioEffect kind;
    ALuint effect = 0;
    ALuint slot = 0;
    std::vector<double> values;  // as the sound effect functions give them
};

// One play of a track: one source for a spatial track, else one for the left and one
// for the right channel, which start and end together.
struct Voice {
    std::vector<ALuint> sources;
    // Streamed plays: the decoder, and each source's ring of buffers, refilled with the
    // next piece as the source finishes one.
    std::unique_ptr<SoundStream> stream;
    std::vector<ALuint> ring;
    bool loop = false;
    bool ended = false;      // the stream has nothing more to queue
    size_t pass_frames = 0;  // streamed since the stream (re)started
};

}  // namespace

struct AudioTrack {
    bool spatial = false;
    // Held decoded: spatial, one mono buffer; otherwise the left and the right channel,
    // which are the same buffer for mono data; none when the sound has no samples.
    std::vector<ALuint> buffers;
    // Streamed: opens the decoder for a new pass.
    std::function<std::unique_ptr<SoundStream>()> open_stream;
    size_t decoded_frames = 0;
    std::vector<Voice> voices;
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
// The null output mixes what has become due about this often.
constexpr auto kNullMixPeriod = std::chrono::milliseconds(5);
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
    std::jthread null_mixer;   // the null output's mixing in real time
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
    for (const Voice& voice : track.voices) {
        for (size_t i = 0; i < voice.sources.size(); ++i) {
            const double side = track.spatial ? 1 : i == 0 ? track.left : track.right;
            alSourcef(voice.sources[i], AL_GAIN, float(gain * side));
        }
    }
}

ALint SourceState(ALuint source) {
    ALint state = AL_STOPPED;
    alGetSourcei(source, AL_SOURCE_STATE, &state);
    return state;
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
    for (const Voice& voice : track->voices) ApplyPlacement(*track, voice.sources.front());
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

// One channel of interleaved samples, or (channel < 0) the average of all.
std::vector<int16_t> Channel(std::span<const int16_t> samples, int channels, int channel) {
    const size_t frames = samples.size() / size_t(channels);
    std::vector<int16_t> out(frames);
    for (size_t f = 0; f < frames; ++f) {
        const int16_t* frame = samples.data() + f * size_t(channels);
        if (channel >= 0) {
            out[f] = frame[channel];
        } else {
            int sum = 0;
            for (int c = 0; c < channels; ++c) sum += frame[c];
            out[f] = int16_t(sum / channels);
        }
    }
    return out;
}

// The channel of interleaved samples that source `index` of a voice plays.
std::vector<int16_t> SourceChannel(const AudioTrack& track, std::span<const int16_t> samples, int channels, size_t index) {
    return Channel(samples, channels, track.spatial ? -1 : std::min(int(index), channels - 1));
}

// The next frames of a streamed voice's pass, up to the length limit of one pass; a
// looping voice starts a new pass at the end.
size_t ReadStream(AudioTrack& track, Voice& voice, std::span<int16_t> stereo) {
    constexpr size_t kMaxPassFrames = size_t(kMaxDecodedSeconds * kStreamRate);
    for (int pass = 0; pass < 2; ++pass) {
        const size_t want = std::min(stereo.size() / 2, kMaxPassFrames - voice.pass_frames);
        const size_t got = voice.stream ? voice.stream->Read(stereo.first(want * 2)) : 0;
        voice.pass_frames += got;
        track.decoded_frames += got;
        if (got > 0 || !voice.loop) return got;
        voice.stream.reset();  // its synthesiser may serve the next pass
        voice.stream = track.open_stream();
        voice.pass_frames = 0;
    }
    return 0;
}

// Decodes the next piece into `set` (a buffer for each source) and queues it; false
// at the end of the stream.
bool QueuePiece(AudioTrack& track, Voice& voice, std::span<const ALuint> set) {
    std::vector<int16_t> stereo(kStreamPieceFrames * 2);
    const size_t frames = ReadStream(track, voice, stereo);
    if (frames == 0) return false;
    const std::span<const int16_t> piece(stereo.data(), frames * 2);
    for (size_t i = 0; i < voice.sources.size(); ++i) {
        const std::vector<int16_t> mono = SourceChannel(track, piece, 2, i);
        alBufferData(set[i], AL_FORMAT_MONO16, mono.data(), ALsizei(mono.size() * sizeof(int16_t)), kStreamRate);
        alSourceQueueBuffers(voice.sources[i], 1, &set[i]);
    }
    return true;
}

// Refills a streamed voice's ring with the pieces that follow the ones its sources
// have finished, and starts the sources again when they ran dry before that.
void Refill(AudioTrack& track, Voice& voice) {
    if (!voice.stream || voice.ended) return;
    // A device that went away (unplugged headphones) stops every source: a streamed
    // play ends with them instead of being decoded on into nothing.
    ALCint connected = ALC_TRUE;
    alcGetIntegerv(State().device, ALC_CONNECTED, 1, &connected);
    if (connected == ALC_FALSE) {
        voice.ended = true;
        return;
    }
    ALint processed = kStreamPieces;
    for (ALuint source : voice.sources) {
        ALint n = 0;
        alGetSourcei(source, AL_BUFFERS_PROCESSED, &n);
        processed = std::min(processed, n);
    }
    std::vector<ALuint> set(voice.sources.size());
    for (ALint k = 0; k < processed && !voice.ended; ++k) {
        for (size_t i = 0; i < voice.sources.size(); ++i) alSourceUnqueueBuffers(voice.sources[i], 1, &set[i]);
        voice.ended = !QueuePiece(track, voice, set);
    }
    ALint queued = 0;
    alGetSourcei(voice.sources.front(), AL_BUFFERS_QUEUED, &queued);
    if (queued > 0 && SourceState(voice.sources.front()) == AL_STOPPED) {
        alSourcePlayv(ALsizei(voice.sources.size()), voice.sources.data());
    }
}

void DeleteVoice(Voice& voice) {
    alSourceStopv(ALsizei(voice.sources.size()), voice.sources.data());
    alDeleteSources(ALsizei(voice.sources.size()), voice.sources.data());
    alDeleteBuffers(ALsizei(voice.ring.size()), voice.ring.data());
}

void ReleaseFinished(AudioTrack& track) {
    std::erase_if(track.voices, [&track](Voice& voice) {
        Refill(track, voice);
        const ALint state = SourceState(voice.sources.front());
        if (state == AL_PLAYING || state == AL_PAUSED) return false;
        DeleteVoice(voice);
        return true;
    });
}

void StopVoices(AudioTrack& track) {
    for (Voice& voice : track.voices) DeleteVoice(voice);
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

}  // namespace

namespace {

// The null output: mixes, in real time, what has become due, and hears none of it.
void MixNull(std::stop_token stop, ALCdevice* device, std::chrono::steady_clock::time_point start) {
    std::vector<float> scratch(kLoopbackRate / 100 * 2);
    uint64_t mixed = 0;
    while (!stop.stop_requested()) {
        const double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        const auto due = uint64_t(elapsed * kLoopbackRate);
        while (mixed < due && !stop.stop_requested()) {
            const auto frames = ALCsizei(std::min<uint64_t>(scratch.size() / 2, due - mixed));
            alcRenderSamplesSOFT(device, scratch.data(), frames);
            mixed += uint64_t(frames);
        }
        std::this_thread::sleep_for(kNullMixPeriod);
    }
}

bool OpenAudio(AudioOutput output) {
    CloseAudio();
    AudioState& s = State();
    std::vector<ALCint> attributes = {ALC_HRTF_SOFT, ALC_FALSE, ALC_MONO_SOURCES, kMaxSources,
                                      ALC_MAX_AUXILIARY_SENDS, kWantedSends};
    // OpenAL Soft picks one playback backend for the whole process at its first use, so
    // its own null backend can be had only by a process whose first device is the null
    // one. The null output is therefore a loopback device mixed in real time, here,
    // into nothing: whichever output a process opened before, it behaves the same.
    if (output == AudioOutput::Device) {
        s.device = alcOpenDevice(nullptr);
    } else {
        s.device = alcLoopbackOpenDeviceSOFT(nullptr);
        attributes.insert(attributes.end(), {ALC_FORMAT_CHANNELS_SOFT, ALC_STEREO_SOFT, ALC_FORMAT_TYPE_SOFT,
                                             ALC_FLOAT_SOFT, ALC_FREQUENCY, kLoopbackRate,
                                             ALC_OUTPUT_LIMITER_SOFT, ALC_FALSE});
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
    if (output == AudioOutput::Null) s.null_mixer = std::jthread(MixNull, s.device, s.opened);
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
    s.null_mixer = std::jthread();  // stops it before its device goes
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
        ReleaseFinished(*track);  // refilling the streamed ones
        if (track->fading) ApplyGains(*track);
    }
}

void SetMasterGain(double gain) {
    if (AudioIsOpen()) alListenerf(AL_GAIN, float(std::max(gain, 0.0)));
}

void SetSoundFont(const std::string& path) { State().sound_font = path; }

namespace {

AudioTrack* AddTrack(std::unique_ptr<AudioTrack> track) {
    State().tracks.push_back(std::move(track));
    return State().tracks.back().get();
}

// A track streamed from the decoder `open` makes, if a first one can be made.
AudioTrack* AddStreamedTrack(std::function<std::unique_ptr<SoundStream>()> open, bool spatial) {
    if (!AudioIsOpen() || !open()) return nullptr;
    auto track = std::make_unique<AudioTrack>();
    track->spatial = spatial;
    track->open_stream = std::move(open);
    return AddTrack(std::move(track));
}

}  // namespace

AudioTrack* CreateTrack(std::span<const uint8_t> bytes, bool spatial) {
    if (!AudioIsOpen()) return nullptr;
    if (IsMidi(bytes)) {
        return AddStreamedTrack([midi = std::vector<uint8_t>(bytes.begin(), bytes.end()), font = State().sound_font] {
            return OpenMidiStream(midi, font);
        }, spatial);
    }
    DecodedSound sound;
    if (!DecodeSound(bytes, sound)) return nullptr;
    auto track = std::make_unique<AudioTrack>();
    track->spatial = spatial;
    const size_t frames = sound.samples.size() / size_t(sound.channels);
    track->decoded_frames = frames;
    if (frames > 0) {
        const size_t count = spatial ? 1 : 2;
        for (size_t i = 0; i < count; ++i) {
            // A mono sound's two sides share one buffer.
            if (i > 0 && sound.channels == 1) {
                track->buffers.push_back(track->buffers.front());
                break;
            }
            track->buffers.push_back(MakeBuffer(SourceChannel(*track, sound.samples, sound.channels, i), sound.rate));
        }
        if (std::find(track->buffers.begin(), track->buffers.end(), 0u) != track->buffers.end()) {
            for (ALuint buffer : track->buffers) alDeleteBuffers(1, &buffer);
            return nullptr;
        }
    }
    return AddTrack(std::move(track));
}

AudioTrack* CreateMediaTrack(const std::string& path, bool spatial) {
    return AddStreamedTrack([path] { return OpenMediaStream(path); }, spatial);
}

size_t TrackDecodedFrames(const AudioTrack* track) { return track ? track->decoded_frames : 0; }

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
    if (track == nullptr || (track->buffers.empty() && !track->open_stream)) return;
    ReleaseFinished(*track);
    Voice voice;
    voice.loop = loop;
    voice.sources.resize(track->open_stream ? (track->spatial ? 1 : 2) : track->buffers.size());
    alGetError();
    alGenSources(ALsizei(voice.sources.size()), voice.sources.data());
    if (alGetError() != AL_NO_ERROR) return;  // every source is in use: this play is dropped
    if (track->open_stream) {
        voice.stream = track->open_stream();
        voice.ring.resize(voice.sources.size() * kStreamPieces);
        alGenBuffers(ALsizei(voice.ring.size()), voice.ring.data());
        const std::span<const ALuint> ring(voice.ring);
        for (size_t piece = 0; piece < kStreamPieces && !voice.ended; ++piece) {
            voice.ended = !QueuePiece(*track, voice, ring.subspan(piece * voice.sources.size(), voice.sources.size()));
        }
    }
    for (size_t i = 0; i < voice.sources.size(); ++i) {
        const ALuint source = voice.sources[i];
        if (!track->open_stream) alSourcei(source, AL_BUFFER, ALint(track->buffers[i]));
        alSourcei(source, AL_LOOPING, loop && !track->open_stream ? AL_TRUE : AL_FALSE);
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
    const std::vector<ALuint> sources = voice.sources;
    track->voices.push_back(std::move(voice));
    ApplyGains(*track);
    alSourcePlayv(ALsizei(sources.size()), sources.data());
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
    for (const Voice& voice : track->voices) {
        for (ALuint source : voice.sources) alSourcef(source, AL_PITCH, float(pitch));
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
    for (const Voice& voice : track->voices) {
        for (ALuint source : voice.sources) ApplySends(*track, source);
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
