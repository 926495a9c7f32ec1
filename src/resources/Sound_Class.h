// CSound: a sound resource as the game file carries it. The file bytes are kept for
// the sound system, which prepares samples from them.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace quillon {

class CStream;

inline constexpr int32_t kSoundRecordVersion = 800;

class CSound {
public:
    int32_t kind = -1;           // 0 normal, 1 background music, 2 3D, 3 multimedia
    std::string extension;       // with its dot
    std::string file_name;
    std::optional<std::vector<uint8_t>> data;  // the sound file's bytes, or none
    bool preload = true;
    int32_t effects = 0;
    double volume = 1;
    double pan = 0;
    int32_t sample = -1;         // run-time sample slot of the sound system
    std::string temp_file;       // run-time temporary file of the sound system

    void Clear() { *this = CSound(); }
    // The record (version 800); false for another version.
    bool Read(CStream& stream);
};

}  // namespace quillon
