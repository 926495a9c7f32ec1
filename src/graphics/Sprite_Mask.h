// TMask: the boolean collision mask of one image with its bounding box.
//
// Masks come either ready-made from the game file (the stored mask record) or are
// built from an image with a shape, a tolerance and a bounding-box kind. The tests map
// room points into mask cells through the placement of the instance that carries the
// mask, and only ever visit the points of the instance's box.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace quillon {

class CStream;
class TBitmap32;

inline constexpr int32_t kMaskRecordVersion = 800;

// How a mask is built from an image.
enum MaskShape : int32_t { kMaskPrecise = 0, kMaskRectangle = 1, kMaskEllipse = 2, kMaskDiamond = 3 };
enum MaskBoxKind : int32_t { kBoxAutomatic = 0, kBoxFullImage = 1, kBoxManual = 2 };

struct MaskBox {
    int32_t left = 0, top = 0, right = 0, bottom = 0;
};

struct MaskOptions {
    int32_t tolerance = 0;       // 0..255: alpha above it is solid (precise shape)
    int32_t shape = kMaskPrecise;
    int32_t box_kind = kBoxAutomatic;
    MaskBox manual;              // used when box_kind is neither automatic nor full
};

// How an instance places a mask in the room.
struct MaskPlacement {
    int32_t x = 0, y = 0;  // the instance's position, rounded
    int32_t origin_x = 0, origin_y = 0;
    double xscale = 1, yscale = 1;
    double angle = 0;  // degrees, counter-clockwise
    MaskBox box;       // the instance's bounding box in the room, inclusive
};

class TMask {
public:
    int32_t width = 0;
    int32_t height = 0;
    // Bounding box, inclusive. An automatic box of an empty mask is inverted:
    // (width - 1, height - 1, 0, 0).
    int32_t left = 0, top = 0, right = 0, bottom = 0;

    // The cell at (x, y); cells outside the mask are never solid.
    bool Bit(int32_t x, int32_t y) const {
        return x >= 0 && y >= 0 && x < width && y < height &&
               bits_[size_t(y) * size_t(width) + size_t(x)] != 0;
    }
    void SetBit(int32_t x, int32_t y, bool solid) {
        bits_[size_t(y) * size_t(width) + size_t(x)] = solid ? 1 : 0;
    }

    // Reads the stored mask record: version 800, width, height, the box in the order
    // left, right, bottom, top, then height x width int32 booleans row by row from the
    // top. Another version (or a negative size) leaves the mask unchanged and gives
    // false; truncated data throws StreamError.
    bool Read(CStream& stream);

    // Builds the mask of an image (size, box by kind, bits by shape inside the box).
    static TMask Build(const TBitmap32& image, const MaskOptions& options);
    // Merges another image into the mask with the same options: the box becomes the
    // union, the bits the union of both (precise) or the shape redrawn over the box.
    void Merge(const TBitmap32& image, const MaskOptions& options);

    // Collision tests. Each visits only the room points inside `mine.box` (and inside
    // the other box or the query shape) and answers true at the first one that maps to
    // a solid cell. Query rectangles are inclusive; a line's endpoints come ordered so
    // that x1 <= x2.
    bool CollidesMask(const MaskPlacement& mine, const TMask& other, const MaskPlacement& theirs) const;
    bool CollidesPoint(const MaskPlacement& mine, int32_t x, int32_t y) const;
    bool CollidesRectangle(const MaskPlacement& mine, int32_t left, int32_t top, int32_t right, int32_t bottom) const;
    // The ellipse inscribed in the rectangle.
    bool CollidesEllipse(const MaskPlacement& mine, int32_t left, int32_t top, int32_t right, int32_t bottom) const;
    bool CollidesLine(const MaskPlacement& mine, int32_t x1, int32_t y1, int32_t x2, int32_t y2) const;

private:
    void Resize(int32_t w, int32_t h);
    void FillShape(const TBitmap32* image, const MaskOptions& options);

    std::vector<uint8_t> bits_;  // row by row from the top, as stored
};

}  // namespace quillon
