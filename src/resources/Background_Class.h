// CBackground: a single image used behind rooms and as a tile set.
#pragma once

#include <cstdint>
#include <string>

#include "graphics/BM32_Bitmap.h"

namespace quillon {

class CStream;

inline constexpr int32_t kBackgroundRecordVersion = 710;

class CBackground {
public:
    TBitmap32 image;  // always present, possibly 0 x 0
    int32_t texture = -1;  // its texture id once the graphics device holds it

    void Clear() { image = TBitmap32(); }
    // The game-file record: version 710 and one image record.
    bool Read(CStream& stream);
    // A stored background file (".qlbck"). False, leaving the background unchanged,
    // when the file is missing, unreadable or of another magic or version.
    bool LoadStored(const std::string& fileName);
};

}  // namespace quillon
