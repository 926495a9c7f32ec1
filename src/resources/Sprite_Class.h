// CSprite: the animated image of objects: equally sized subimages, an origin, the
// collision masks and the bounding box over them.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "graphics/BM32_Bitmap.h"
#include "graphics/Sprite_Mask.h"

namespace quillon {

class CStream;

inline constexpr int32_t kSpriteRecordVersion = 800;
// The magic number that opens stored sprite and background files.
inline constexpr int32_t kStoredResourceMagic = 1234321;

// Beyond this many subimages a strip is refused: the subimages of a count larger than
// the picture's width are empty, and an absurd count would allocate without end.
inline constexpr int32_t kMaxStripCount = 65536;

class CSprite {
public:
    int32_t origin_x = 0;
    int32_t origin_y = 0;
    std::vector<TBitmap32> subimages;
    // One per subimage when separate_masks, otherwise one (none without subimages).
    std::vector<TMask> masks;
    bool separate_masks = false;
    int32_t bbox_left = 0, bbox_top = 0, bbox_right = 0, bbox_bottom = 0;
    // The texture id of each subimage once the graphics device holds them.
    std::vector<int32_t> textures;

    int32_t SubimageCount() const { return static_cast<int32_t>(subimages.size()); }
    // The size of the first subimage; 1 x 1 for a sprite without subimages.
    int32_t Width() const { return subimages.empty() ? 1 : subimages.front().width; }
    int32_t Height() const { return subimages.empty() ? 1 : subimages.front().height; }

    // Frees the textures too.
    void Clear();
    // Frees every texture of the sprite.
    void FreeTextures();
    // Frees the old textures and makes one per subimage (-1 without a drawing device).
    void CreateTextures();
    // The game-file record (version 800); the masks come ready-made, the bounding box
    // is recomputed. False for another record, image or mask version.
    bool Read(CStream& stream);
    // A stored sprite file (".qlspr"); the masks are built from the images with the
    // stored options. False, leaving the sprite unchanged, when the file is missing,
    // unreadable or of another magic or version.
    bool LoadStored(const std::string& fileName);

    // A picture file loaded at run time. A name ending in ".gif" (any case) is read as an
    // animated GIF, one subimage per frame, and `count` is not used; any other picture
    // is a strip of `count` (at least 1) subimages side by side, each (width div count)
    // wide. Every subimage is prepared; then the origin is set, the textures made and
    // one precise mask built. False when the file is missing (the sprite unchanged), or
    // when it does not decode: a GIF that fails leaves the sprite unchanged, a strip
    // leaves it without subimages. A strip of more than kMaxStripCount subimages fails
    // at once, leaving the sprite unchanged.
    bool LoadImageFile(const std::string& fileName, int32_t count, bool removeBackground, bool smooth,
                       int32_t originX, int32_t originY);

    // Rebuilds the masks from the images, then the bounding box.
    void BuildMasks(bool separate, const MaskOptions& options);
    void ComputeBoundingBox();
};

}  // namespace quillon
