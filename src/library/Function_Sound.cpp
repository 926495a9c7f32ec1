/*
 * Turns the arguments of script calls into plain C++ values and passes them to the sound layer or
 * to the platform's CD service. A sound handler first has its index argument turned into a sample
 * slot, then hands the slot and the remaining arguments to the sound layer. The CD handlers
 * instead build a short-lived CdAudio over the active backend's MCI service for each call, so no
 * playback state is kept here. The table near the end ties each script name to its handler and
 * argument count, and SoundFunctions hands that table out.
 */
#include "library/Function_Sound.h"

#include <algorithm>
#include <cstdint>
#include <vector>

#include "debug/Code_Error.h"
#include "platform/Platform.h"
#include "platform/Platform_Path.h"
#include "resources/Sound_Main.h"
#include "sound/Sound_DirectX.h"
#include "sound/Support_CD.h"

namespace quillon {

namespace {

// The sample of the sound named by the argument, or -1 after reporting that it does not
// exist.
int SampleOf(const RValue& snd) {
    // The index need not be whole: 2.7 looks up sound 3.
    CSound* sound = Sounds().Get(RoundToInt(snd.real()));
    if (sound == nullptr) {
        ReportRuntimeError(kMessageNoSound, false);
        // The handlers pass this -1 straight on without testing it, so the sample functions they
        // call have to take -1 as "no sample".
        return -1;
    }
    return SampleOfSound(*sound);
}

// The clamp works on the 64-bit value before it is narrowed to int, so a long time cannot wrap to
// a negative one: 3000000000 becomes 2147483647, and -5 becomes 0.
int Milliseconds(const RValue& value) { return int(std::clamp<int64_t>(RoundToInt(value.real()), 0, INT32_MAX)); }

// The flag is the loop switch; sound_loop differs from this handler only in passing true.
void F_SoundPlay(CInstance*, CInstance*, int, RValue* args, RValue&) { PlaySample(SampleOf(args[0]), false); }

void F_SoundLoop(CInstance*, CInstance*, int, RValue* args, RValue&) { PlaySample(SampleOf(args[0]), true); }

void F_SoundStop(CInstance*, CInstance*, int, RValue* args, RValue&) { StopSample(SampleOf(args[0])); }

void F_SoundStopAll(CInstance*, CInstance*, int, RValue*, RValue&) { StopAllSamples(); }

// The sound is looked up here rather than through SampleOf, which would report an error where this
// query has to answer 0 quietly. The null test stands first in the && so that the sound is
// dereferenced only when it exists.
void F_SoundIsPlaying(CInstance*, CInstance*, int, RValue* args, RValue& result) {
    CSound* sound = Sounds().Get(RoundToInt(args[0].real()));
    result = sound != nullptr && IsSamplePlaying(SampleOfSound(*sound)) ? 1.0 : 0.0;
}

// Shares SetSampleVolume with sound_fade; the 0 is the fade time, so the change is not spread over
// time.
void F_SoundVolume(CInstance*, CInstance*, int, RValue* args, RValue&) {
    SetSampleVolume(SampleOf(args[0]), 0, args[1].real());
}

// Scripts give the volume before the time, while SetSampleVolume takes the time first:
// sound_fade(snd, 0.5, 2000) passes 2000 and then 0.5.
void F_SoundFade(CInstance*, CInstance*, int, RValue* args, RValue&) {
    SetSampleVolume(SampleOf(args[0]), Milliseconds(args[2]), args[1].real());
}

void F_SoundPan(CInstance*, CInstance*, int, RValue* args, RValue&) { SetSamplePan(SampleOf(args[0]), args[1].real()); }

void F_SoundGlobalVolume(CInstance*, CInstance*, int, RValue* args, RValue&) { SetGlobalVolume(args[0].real()); }

void F_SoundBackgroundTempo(CInstance*, CInstance*, int, RValue* args, RValue&) { SetMusicTempo(args[0].real()); }

void F_SoundSetSearchDirectory(CInstance*, CInstance*, int, RValue* args, RValue&) {
    SetSearchDirectory(platform::ResolvePath(args[0].text()));
}

void F_Sound3DPosition(CInstance*, CInstance*, int, RValue* args, RValue&) {
    SetSamplePosition(SampleOf(args[0]), args[1].real(), args[2].real(), args[3].real());
}

void F_Sound3DVelocity(CInstance*, CInstance*, int, RValue* args, RValue&) {
    SetSampleVelocity(SampleOf(args[0]), args[1].real(), args[2].real(), args[3].real());
}

void F_Sound3DDistance(CInstance*, CInstance*, int, RValue* args, RValue&) {
    SetSampleDistance(SampleOf(args[0]), args[1].real(), args[2].real());
}

void F_Sound3DCone(CInstance*, CInstance*, int, RValue* args, RValue&) {
    SetSampleCone(SampleOf(args[0]), args[1].real(), args[2].real(), args[3].real(), args[4].real(), args[5].real(),
                  args[6].real());
}

// The number is rounded and then cut to 32 bits, the width SetSampleEffects is given.
void F_SoundEffectSet(CInstance*, CInstance*, int, RValue* args, RValue&) {
    SetSampleEffects(SampleOf(args[0]), int32_t(RoundToInt(args[1].real())));
}

// The effect parameter functions share one body: the sound, then the effect's values.
template <platform::AudioEffect Kind>
void F_SoundEffectParameters(CInstance*, CInstance*, int argc, RValue* args, RValue&) {
    const int slot = SampleOf(args[0]);
    std::vector<double> values;
    // Starts at 1 because args[0] is the sound. The number of values follows from the argument
    // count: sound_effect_chorus, registered with 8 arguments, passes on seven values, and
    // sound_effect_gargle, with 3, passes two.
    for (int i = 1; i < argc; ++i) values.push_back(args[i].real());
    SetSampleEffectParameters(slot, Kind, values);
}

// CD audio through the platform's MCI service.
CdAudio Cd() { return CdAudio(*platform::ActiveBackend().mci); }
double Flag(bool value) { return value ? 1 : 0; }
// Unlike Milliseconds this keeps all 64 bits and does not clamp, so a negative number reaches
// CdAudio unchanged.
int64_t Whole(const RValue& value) { return RoundToInt(value.real()); }

// Cd() dereferences the backend's MCI pointer, so the active backend must have one before any of
// the CD handlers runs.
void F_CdInit(CInstance*, CInstance*, int, RValue*, RValue&) { Cd().Init(); }
void F_CdPresent(CInstance*, CInstance*, int, RValue*, RValue& result) { result = Flag(Cd().Present()); }
void F_CdNumber(CInstance*, CInstance*, int, RValue*, RValue& result) { result = Cd().Number(); }
void F_CdPlaying(CInstance*, CInstance*, int, RValue*, RValue& result) { result = Flag(Cd().Playing()); }
void F_CdPaused(CInstance*, CInstance*, int, RValue*, RValue& result) { result = Flag(Cd().Paused()); }
void F_CdTrack(CInstance*, CInstance*, int, RValue*, RValue& result) { result = Cd().Track(); }
void F_CdLength(CInstance*, CInstance*, int, RValue*, RValue& result) { result = Cd().Length(); }
void F_CdTrackLength(CInstance*, CInstance*, int, RValue* args, RValue& result) {
    result = Cd().TrackLength(Whole(args[0]));
}
void F_CdPosition(CInstance*, CInstance*, int, RValue*, RValue& result) { result = Cd().Position(); }
void F_CdTrackPosition(CInstance*, CInstance*, int, RValue*, RValue& result) { result = Cd().TrackPosition(); }
void F_CdPlay(CInstance*, CInstance*, int, RValue* args, RValue&) { Cd().Play(Whole(args[0]), Whole(args[1])); }
void F_CdStop(CInstance*, CInstance*, int, RValue*, RValue&) { Cd().Stop(); }
void F_CdPause(CInstance*, CInstance*, int, RValue*, RValue&) { Cd().Pause(); }
void F_CdResume(CInstance*, CInstance*, int, RValue*, RValue&) { Cd().Resume(); }
void F_CdSetPosition(CInstance*, CInstance*, int, RValue* args, RValue&) { Cd().SetPosition(Whole(args[0])); }
void F_CdSetTrackPosition(CInstance*, CInstance*, int, RValue* args, RValue&) {
    Cd().SetTrackPosition(Whole(args[0]));
}
void F_CdOpenDoor(CInstance*, CInstance*, int, RValue*, RValue&) { Cd().OpenDoor(); }
void F_CdCloseDoor(CInstance*, CInstance*, int, RValue*, RValue&) { Cd().CloseDoor(); }
void F_MciCommand(CInstance*, CInstance*, int, RValue* args, RValue& result) {
    result = RValue(MciCommand(*platform::ActiveBackend().mci, args[0].text()));
}

// Each row is a script name, its handler and its argument count. The handlers index args without
// looking at argc, so a count must cover the highest index read: sound_3d_set_sound_cone reads
// args[6] and needs 7. For the effect parameter rows the count also decides how many values are
// forwarded.
const FunctionDef kSoundFunctions[] = {
    {"sound_play", F_SoundPlay, 1},
    {"sound_loop", F_SoundLoop, 1},
    {"sound_stop", F_SoundStop, 1},
    {"sound_stop_all", F_SoundStopAll, 0},
    {"sound_isplaying", F_SoundIsPlaying, 1},
    {"sound_volume", F_SoundVolume, 2},
    {"sound_fade", F_SoundFade, 3},
    {"sound_pan", F_SoundPan, 2},
    {"sound_global_volume", F_SoundGlobalVolume, 1},
    {"sound_background_tempo", F_SoundBackgroundTempo, 1},
    {"sound_set_search_directory", F_SoundSetSearchDirectory, 1},
    {"sound_effect_set", F_SoundEffectSet, 2},
    {"sound_effect_chorus", F_SoundEffectParameters<platform::AudioEffect::Chorus>, 8},
    {"sound_effect_echo", F_SoundEffectParameters<platform::AudioEffect::Echo>, 6},
    {"sound_effect_flanger", F_SoundEffectParameters<platform::AudioEffect::Flanger>, 8},
    {"sound_effect_gargle", F_SoundEffectParameters<platform::AudioEffect::RingModulator>, 3},
    {"sound_effect_reverb", F_SoundEffectParameters<platform::AudioEffect::Reverb>, 5},
    {"sound_effect_compressor", F_SoundEffectParameters<platform::AudioEffect::Compressor>, 7},
    {"sound_effect_equalizer", F_SoundEffectParameters<platform::AudioEffect::Equalizer>, 4},
    {"sound_3d_set_sound_position", F_Sound3DPosition, 4},
    {"sound_3d_set_sound_velocity", F_Sound3DVelocity, 4},
    {"sound_3d_set_sound_distance", F_Sound3DDistance, 3},
    {"sound_3d_set_sound_cone", F_Sound3DCone, 7},
    {"cd_init", F_CdInit, 0},
    {"cd_present", F_CdPresent, 0},
    {"cd_number", F_CdNumber, 0},
    {"cd_playing", F_CdPlaying, 0},
    {"cd_paused", F_CdPaused, 0},
    {"cd_track", F_CdTrack, 0},
    {"cd_length", F_CdLength, 0},
    {"cd_track_length", F_CdTrackLength, 1},
    {"cd_position", F_CdPosition, 0},
    {"cd_track_position", F_CdTrackPosition, 0},
    {"cd_play", F_CdPlay, 2},
    {"cd_stop", F_CdStop, 0},
    {"cd_pause", F_CdPause, 0},
    {"cd_resume", F_CdResume, 0},
    {"cd_set_position", F_CdSetPosition, 1},
    {"cd_set_track_position", F_CdSetTrackPosition, 1},
    {"cd_open_door", F_CdOpenDoor, 0},
    {"cd_close_door", F_CdCloseDoor, 0},
    {"MCI_command", F_MciCommand, 1},
};

}  // namespace

// The span points into a constant array of static lifetime, so callers may keep it.
std::span<const FunctionDef> SoundFunctions() { return kSoundFunctions; }

}  // namespace quillon
