/*
 * Keeps the sound list and ties each sound to a sample slot of the sound system. Loading the
 * section only fills records; PrepareSound makes the sample, at start-up for preloaded sounds or
 * at the first SampleOfSound call for the others. A slot below 0 means no sample. Replacing or
 * deleting a sound at run time frees its slot before the number is lost.
 */
#include "resources/Sound_Main.h"

#include <memory>
#include <string>
#include <system_error>

#include "runner/Temp_Directory.h"
#include "sound/Sound_DirectX.h"
#include "support/Support_Stream.h"

namespace quillon {

CResourceList<CSound>& Sounds() {
    static CResourceList<CSound> list;
    return list;
}

bool LoadSoundSection(CStream& stream) {
    return LoadWrappedSection(stream, Sounds(), kSoundSectionVersion);
}

void PrepareSound(CSound& sound) {
    FreeSample(sound.sample);
    sound.sample = -1;
    if (sound.kind >= kSoundNormal && sound.kind <= kSound3D && sound.data) {
        sound.sample = LoadSampleFromMemory(*sound.data, sound.kind);
        // Changing the kind here makes the next block run in the same call, so undecodable data
        // takes the temporary file route at once.
        if (sound.sample < 0) sound.kind = kSoundMultimedia;
    }
    if (sound.kind == kSoundMultimedia) {
        // Without a temporary directory there is nowhere to put the file: the sound
        // plays nothing.
        if (sound.data && !TempDirectory().empty()) {
            // The extension comes from the game file: one that names folders is dropped,
            // so that the file stays inside the temporary directory.
            const bool plain = sound.extension.find_first_of("/\\") == std::string::npos;
            sound.temp_file = MakeTempFileName(plain ? sound.extension : std::string()).string();
            WriteFileReplacing(sound.temp_file, *sound.data);
            // With the bytes dropped, a later call skips the write and loads again from the path
            // kept in temp_file.
            sound.data.reset();
        }
        if (!sound.temp_file.empty()) sound.sample = LoadSampleFromFile(sound.temp_file, kSoundMultimedia);
    }
    if (sound.sample < 0) return;
    if (sound.effects != 0) SetSampleEffects(sound.sample, sound.effects);
    SetSampleVolume(sound.sample, 0, sound.volume);
    SetSamplePan(sound.sample, sound.pan);
}

int SampleOfSound(CSound& sound) {
    // A sound whose preparation gave no sample is tried again at every call.
    if (sound.sample < 0) PrepareSound(sound);
    return sound.sample;
}

bool PrepareAllSounds() {
    for (int32_t i = 0; i < Sounds().Count(); ++i) {
        CSound* sound = Sounds().Get(i);
        if (sound != nullptr && sound->preload) PrepareSound(*sound);
    }
    return true;
}

bool LoadSoundFile(CSound& sound, const std::filesystem::path& file, int32_t kind, bool preload) {
    // Must precede Clear, which sets sample back to -1 and so forgets which slot to free.
    FreeSample(sound.sample);
    sound.Clear();
    std::error_code error;
    // From here on a failure leaves the sound cleared: kind -1, no data and no sample.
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
    return AddResource(Sounds(), "__newsound",
                       [&](CSound& sound) { return LoadSoundFile(sound, file, kind, preload); });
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
