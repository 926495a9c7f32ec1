/*
 * Keeps the sound resources and their sample slots in step while sounds are prepared, added,
 * replaced or deleted. Adding and replacing both go through LoadSoundFile, and a sample is freed
 * before the resource that holds its slot number is cleared or deleted.
 */
#include "sound/Sound_Main.h"

#include <memory>
#include <string>

#include "resources/Sound_Main.h"
#include "runner/Support_Stream.h"
#include "sound/Sound_DirectX.h"

namespace quillon {

bool PrepareAllSounds() {
    for (int32_t i = 0; i < Sounds().Count(); ++i) {
        CSound* sound = Sounds().Get(i);
        if (sound != nullptr && sound->preload) PrepareSound(*sound);
    }
    return true;
}

bool LoadSoundFile(CSound& sound, const std::filesystem::path& file, int32_t kind, bool preload) {
    // The slot number must be used before Clear wipes the fields. Both happen before the file is
    // checked, so a failed load leaves the sound empty.
    FreeSample(sound.sample);
    sound.Clear();
    std::error_code error;
    if (!std::filesystem::is_regular_file(file, error)) return false;
    try {
        sound.data = std::move(CStream::FromFile(file.string())->Bytes());
    } catch (const StreamError&) {
        return false;
    }
    sound.extension = file.extension().string();
    sound.file_name = file.string();
    sound.kind = kind;
    sound.preload = preload;
    if (preload) PrepareSound(sound);
    return true;
}

int32_t AddSound(const std::filesystem::path& file, int32_t kind, bool preload) {
    const int32_t index = Sounds().Count();
    // LoadSoundFile needs an existing entry, so it is appended first and removed again on failure.
    // With three sounds listed, the new one is "__newsound3" at index 3.
    Sounds().Append("__newsound" + std::to_string(index), std::make_unique<CSound>());
    if (LoadSoundFile(*Sounds().Get(index), file, kind, preload)) return index;
    Sounds().RemoveLast();
    return -1;
}

bool ReplaceSound(int64_t index, const std::filesystem::path& file, int32_t kind, bool preload) {
    CSound* sound = Sounds().Get(index);
    return sound != nullptr && LoadSoundFile(*sound, file, kind, preload);
}

bool DeleteSound(int64_t index) {
    CSound* sound = Sounds().Get(index);
    if (sound == nullptr) return false;
    FreeSample(sound->sample);
    return Sounds().Delete(index);
}

}  // namespace quillon
