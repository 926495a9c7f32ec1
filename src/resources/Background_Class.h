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

    // Empties the image and frees the texture.
    void Clear();
    // Frees the old texture and makes one of the image (-1 without a drawing device).
    void CreateTexture();
    // A picture file loaded at run time: Clear, then the picture, prepared, and its
    // texture. False when the file is missing or does not decode, leaving the
    // background empty.
    bool LoadImageFile(const std::string& fileName, bool removeBackground, bool smooth);
    // The game-file record: version 710 and one image record.
    bool Read(CStream& stream);
    // A stored background file (".qlbck"). False, leaving the background unchanged,
    // when the file is missing, unreadable or of another magic or version.
    bool LoadStored(const std::string& fileName);
};

}  // namespace quillon
