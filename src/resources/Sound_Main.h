// The sound list: every sound of the game by index, and the operations on sounds that
// go through the sound system (Sound_DirectX): preparing a sound's sample, preparing the
// preloaded sounds at start-up, and adding, replacing and deleting sounds at run time.
#pragma once

#include <cstdint>
#include <filesystem>

#include "resources/Resource_List.h"
#include "resources/Sound_Class.h"

namespace quillon {

inline constexpr int32_t kSoundSectionVersion = 800;

CResourceList<CSound>& Sounds();

// The wrapped sounds section; replaces every sound.
bool LoadSoundSection(CStream& stream);

// Frees the sound's sample and makes a new one from its data. Data that cannot be
// decoded turns the sound into kind 3, whose data is written to a temporary file for the
// media player. Then the sound's effects, volume and pan are applied.
void PrepareSound(CSound& sound);
// The sound's sample slot, preparing it first when it has none.
int SampleOfSound(CSound& sound);

// Prepares every existing sound marked for preloading; always true.
bool PrepareAllSounds();

// Makes the sound anew from a file: its sample is freed and its fields cleared; false
// when the file cannot be read. Otherwise the extension and file name come from the
// path, the file's bytes become the data, kind and preload are set, and the sound is
// prepared when preload is set.
bool LoadSoundFile(CSound& sound, const std::filesystem::path& file, int32_t kind, bool preload);

// A new sound, named "__newsound" and its index, loaded from the file; -1 (and the list
// as it was) when the file cannot be read.
int32_t AddSound(const std::filesystem::path& file, int32_t kind, bool preload);
// Loads an existing sound anew from the file; false when it does not exist or the file
// cannot be read.
bool ReplaceSound(int64_t index, const std::filesystem::path& file, int32_t kind, bool preload);
// Frees the sound's sample and empties its slot; false when it does not exist.
bool DeleteSound(int64_t index);

}  // namespace quillon
