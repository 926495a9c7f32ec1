// Sound output: decoded sounds ("tracks") mixed by OpenAL Soft.
//
// A track is one decoded sound together with the settings every play of it shares:
// gain (with fades), left and right gains, pitch. Each play is a new voice, so plays
// of one track overlap; stopping a track silences all its voices. A spatial track is
// mixed as one mono voice placed in the world; any other keeps its channels and is
// panned by the left and right gains.
//
// A track is held decoded, or, for MIDI music and the files only the media decoder
// reads, streamed: each play decodes a piece at a time into a small ring of buffers
// that UpdateAudio refills as they are played, so such a sound starts at once and
// holds little memory however long it is.
//
// Three outputs: the system's device; the null output, which mixes in real time and is
// never heard, so that plays overlap and end exactly as on a device; and the loopback
// device, which mixes only when RenderAudio asks, into the caller's memory. All calls
// come from the main thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

namespace quillon::platform {

// The audio service of a backend (Platform.h): the output it opens.
class Audio {
public:
    virtual ~Audio() = default;
    // Opens the output (closing any open one); false when it cannot be opened.
    virtual bool Open() = 0;
};

// The system's device; OpenAL Soft's null device, for the headless backend; the
// loopback device, for tests.
Audio& DeviceAudio();
Audio& NullAudio();
Audio& LoopbackAudio();

// The loopback device's mix: interleaved stereo floats at this rate.
inline constexpr int kLoopbackRate = 44100;

// Destroys every track, closes the output and forgets the sound font.
void CloseAudio();

// Loopback output only: mixes stereo.size() / 2 frames into `stereo`.
void RenderAudio(std::span<float> stereo);

// Moves fades on, refills streamed plays and releases finished voices; call it often
// (every step), at least once for each piece a streamed play holds queued.
void UpdateAudio();

// The gain applied to everything mixed.
void SetMasterGain(double gain);

// The General MIDI sound font for MIDI data decoded from now on; empty: the system's.
void SetSoundFont(const std::string& path);

struct AudioTrack;

// A streamed play keeps this many pieces of this many frames queued.
inline constexpr size_t kStreamPieces = 4;
inline constexpr size_t kStreamPieceFrames = 4096;

// Decodes a sound file held in memory: WAV, Ogg Vorbis, FLAC, MP3 and the other forms
// libsndfile reads, and standard MIDI files (streamed through the sound font). Null when
// no output is open or the data cannot be decoded. Data that decodes to no samples
// gives a track that plays nothing.
AudioTrack* CreateTrack(std::span<const uint8_t> bytes, bool spatial);
// A track streamed from a file through the media decoder (libavformat, libavcodec),
// which reads the forms CreateTrack does not. Null when no output is open or the file
// cannot be decoded.
AudioTrack* CreateMediaTrack(const std::string& path, bool spatial);
void DestroyTrack(AudioTrack* track);
// The frames decoded for the track so far: all of them for a track held decoded, what
// its plays have streamed for a streamed one.
size_t TrackDecodedFrames(const AudioTrack* track);

void PlayTrack(AudioTrack* track, bool loop);
void StopTrack(AudioTrack* track);
// True while any voice of the track is playing.
bool TrackPlaying(AudioTrack* track);

// Changes the gain to `gain` over `ms` milliseconds (at once for 0 or less), passing
// evenly through the decibels in between.
void SetTrackGain(AudioTrack* track, double gain, int ms);
// The gains of the left and right channel of a track that is not spatial.
void SetTrackPan(AudioTrack* track, double left, double right);
// The playback speed factor.
void SetTrackPitch(AudioTrack* track, double pitch);

// The effects a track's plays pass through, mixed by OpenAL's EFX. Effects that add to
// the sound (chorus, echo, flanger, the reverbs) mix their output beside the dry sound;
// effects that change it (ring modulator, equaliser, compressor, distortion) replace
// the dry sound. Without EFX the sound plays dry.
enum class AudioEffect { Chorus, Echo, Flanger, RingModulator, Equalizer, Reverb, Compressor, Distortion, EaxReverb };

// Replaces the track's effects by these (none: dry).
void SetTrackEffects(AudioTrack* track, std::span<const AudioEffect> effects);
// Sets the parameters of the track's first effect of that kind; nothing when it has
// none. The values are those of the sound effect functions, in their order and units:
// chorus and flanger: wet/dry mix %, depth %, feedback %, frequency Hz, waveform
// (0 triangle, 1 sine), delay ms, phase (0 … 4 for −180° … 180°); echo: wet/dry mix %,
// feedback %, left delay ms, right delay ms, pan delay; ring modulator: rate Hz, wave
// (0 triangle, 1 square); equaliser: centre Hz, bandwidth semitones, gain dB; reverb:
// input gain dB, reverb mix dB, reverb time ms, high-frequency ratio; compressor: gain
// dB, attack, release, threshold, ratio, predelay.
void SetTrackEffectParameters(AudioTrack* track, AudioEffect kind, std::span<const double> values);

// Spatial tracks only, in the left-handed world of the game (x right, y up, z ahead of
// the listener, who stands at the origin): where the sound is and how fast it moves;
// the distance up to which it is heard at full gain and beyond which it grows no
// quieter; its cone (the direction it faces, the full inside and outside angles in
// degrees, and the gain outside).
void SetTrackPosition(AudioTrack* track, double x, double y, double z);
void SetTrackVelocity(AudioTrack* track, double x, double y, double z);
void SetTrackDistance(AudioTrack* track, double minimum, double maximum);
void SetTrackCone(AudioTrack* track, double x, double y, double z, double inside, double outside, double outsideGain);

}  // namespace quillon::platform
