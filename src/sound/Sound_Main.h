// The sound list's operations that need the sound system: preparing the preloaded
// sounds at start-up, and adding, replacing and deleting sounds while the game runs.
// The list itself and its reading live with the resources.
#pragma once

#include <cstdint>
#include <filesystem>

namespace quillon {

class CSound;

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
