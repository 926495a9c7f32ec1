// The sound script functions: play, loop, stop, query, volume, fade, pan, global volume,
// music tempo, search directory, effects and 3D placement. `snd` is a sound resource index; an unknown index
// reports "Sound does not exist." and does nothing, except sound_isplaying, which
// answers 0. Each works on the sound's sample, prepared on first use.
#pragma once

#include <span>

#include "code/Code_Function.h"

namespace quillon {

inline constexpr const char* kMessageNoSound = "Sound does not exist.";

std::span<const FunctionDef> SoundFunctions();

}  // namespace quillon
