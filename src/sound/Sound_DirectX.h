// Sound samples and their playback.
//
// Every sound resource is turned, on first use or at start-up when it is preloaded, into
// a sound sample. A sample of kind 0 (normal), 1 (background music) or 2 (3D) owns a
// decoded track of the audio output: every play of it is a new voice, so one sound can
// sound several times at once, and its volume, pan and effects hold for all its plays.
// Background music plays as the one primary stream: a new one replaces the current one.
// A sample of kind 3 (multimedia) is a file given to the media player, which plays one
// file at a time; data the sound decoder cannot read ends up there, where the media
// decoder tries it, and plays nothing when that cannot read it either.
//
// Without an output every sound behaves as kind 3.
#pragma once

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

#include "platform/Platform_Audio.h"

namespace quillon {

enum SoundKind : int32_t { kSoundNormal = 0, kSoundMusic = 1, kSound3D = 2, kSoundMultimedia = 3 };

inline constexpr const char* kMessageNoSoundDevice = "No sound device detected. Sounds might not play.";
inline constexpr const char* kMessageFileNameTooLong = "Music file name too long for player.";
// The media player takes names shorter than this.
inline constexpr size_t kMaxPlayerFileName = 127;

struct RSoundSample {
    bool used = false;
    int32_t kind = kSoundNormal;
    platform::AudioTrack* track = nullptr;  // kinds 0 ... 2
    std::string file_name;                  // kind 3
};

// The state of the sound system, brought back to its fresh state by FinishSound.
struct SoundState {
    bool device = false;  // an output is open
    std::vector<RSoundSample> samples;
    int primary = -1;  // the sample playing as background music, or -1
    // The media player: the file it holds and that file decoded (null when it cannot be).
    std::string player_file;
    platform::AudioTrack* player = nullptr;
    float tempo = 1;
};

SoundState& SoundSystem();

// Frees any previous samples and opens the output. When it cannot be opened, shows
// kMessageNoSoundDevice and goes on without one; the result says whether it opened.
bool InitSound(platform::Audio& output);
// Frees every sample, stops the player and closes the output: the sound system's
// fresh state.
void FinishSound();

// Load a sample; the slot, or -1. From memory: -1 when the data cannot be decoded (or
// no output is open). From a file: -1 when the file does not exist; data that cannot be
// decoded gives a slot of kind 3 holding the file name.
int LoadSampleFromMemory(std::span<const uint8_t> bytes, int32_t kind);
int LoadSampleFromFile(const std::filesystem::path& file, int32_t kind);
void FreeSample(int slot);

// The operations on a slot; an unused slot or another kind than the operation handles
// does nothing (IsSamplePlaying answers false).
void PlaySample(int slot, bool loop);
void StopSample(int slot);
void StopAllSamples();
bool IsSamplePlaying(int slot);
// Volume on the decibel scale v·96 − 96, reached over ms milliseconds (0: at once).
void SetSampleVolume(int slot, int ms, double volume);
// −1 left … 1 right: the other channel is lowered by up to 100 decibels.
void SetSamplePan(int slot, double pan);

// The effect chain from the effect bits (kinds 0 ... 2): chorus 1, echo 2, flanger 4,
// gargle 8 (a ring modulator), equaliser 64, reverb 16, compressor 32, distortion 128,
// I3DL2 reverb 256, in that order; 0 removes all effects.
void SetSampleEffects(int slot, int32_t bits);
// The parameters of the sample's first effect of that kind, in the order and units of
// the sound effect functions; nothing when the sample has no such effect.
void SetSampleEffectParameters(int slot, platform::AudioEffect kind, std::span<const double> values);

// 3D placement, for samples of kind 2 only (others ignore it), in the game's left-handed
// world around the listener at the origin. Distance: full volume up to max(mindist, 0),
// no quieter beyond maxdist. Cone: its direction, the inside and outside angles in
// degrees (rounded) and the volume outside, round(v·10000 − 10000) hundredths of a decibel.
void SetSamplePosition(int slot, double x, double y, double z);
void SetSampleVelocity(int slot, double x, double y, double z);
void SetSampleDistance(int slot, double minimum, double maximum);
void SetSampleCone(int slot, double x, double y, double z, double inside, double outside, double outsideVolume);

// The gain of every sound: 110·v − 100 decibels, clamped to −100 … +10.
void SetGlobalVolume(double volume);
// The speed of background music, clamped to 0.01 … 100.
void SetMusicTempo(double factor);
// Where MIDI sound fonts are looked for: the first ".sf2" file in `directory` becomes
// the sound font of MIDI data decoded from now on.
void SetSearchDirectory(const std::filesystem::path& directory);

// Moves fades on and lets finished plays go; called every step.
void UpdateSound();

}  // namespace quillon
