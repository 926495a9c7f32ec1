#include "graphics/Sprite_Mask.h"

#include <algorithm>
#include <cmath>

#include "graphics/BM32_Bitmap.h"
#include "support/Support_Stream.h"

namespace quillon {

namespace {
uint8_t AlphaAt(const TBitmap32& image, int32_t x, int32_t y) {
    return image.pixels[(size_t(y) * size_t(image.width) + size_t(x)) * 4 + 3];
}
}  // namespace

void TMask::Resize(int32_t w, int32_t h) {
    width = w;
    height = h;
    bits_.assign(size_t(w) * size_t(h), 0);
}

bool TMask::Read(CStream& stream) {
    if (stream.ReadInteger() != kMaskRecordVersion) return false;
    const int32_t w = stream.ReadInteger();
    const int32_t h = stream.ReadInteger();
    const int32_t boxLeft = stream.ReadInteger();
    const int32_t boxRight = stream.ReadInteger();
    const int32_t boxBottom = stream.ReadInteger();
    const int32_t boxTop = stream.ReadInteger();
    if (w < 0 || h < 0) return false;
    const size_t at = stream.Position();
    const uint64_t bytes = uint64_t(w) * uint64_t(h) * 4;
    if (at > stream.Size() || bytes > stream.Size() - at) throw StreamError("mask bits past the end of the stream");
    // Decoded in place from the stream's buffer: a game holds millions of mask cells.
    const uint8_t* raw = stream.Bytes().data() + at;
    width = w;
    height = h;
    bits_.resize(size_t(bytes / 4));
    for (uint8_t& bit : bits_) {
        const int32_t value = int32_t(uint32_t(raw[0]) | uint32_t(raw[1]) << 8 | uint32_t(raw[2]) << 16 |
                                      uint32_t(raw[3]) << 24);
        bit = value > 0 ? 1 : 0;  // the stream's boolean rule
        raw += 4;
    }
    stream.Seek(at + size_t(bytes));
    left = boxLeft;
    right = boxRight;
    bottom = boxBottom;
    top = boxTop;
    return true;
}

// Sets the bits inside the current box by shape; an image is needed for precise.
void TMask::FillShape(const TBitmap32* image, const MaskOptions& options) {
    const double cx = (left + right) / 2.0, cy = (top + bottom) / 2.0;
    const double rx = cx - left + 0.5, ry = cy - top + 0.5;
    for (int32_t y = std::max(top, 0); y <= std::min(bottom, height - 1); ++y) {
        for (int32_t x = std::max(left, 0); x <= std::min(right, width - 1); ++x) {
            bool solid = false;
            switch (options.shape) {
                case kMaskPrecise: solid = image && AlphaAt(*image, x, y) > options.tolerance; break;
                case kMaskRectangle: solid = true; break;
                case kMaskEllipse:
                case kMaskDiamond: {
                    if (rx <= 0 || ry <= 0) break;
                    const double dx = (x - cx) / rx, dy = (y - cy) / ry;
                    solid = options.shape == kMaskEllipse ? dx * dx + dy * dy < 1
                                                          : std::abs(dx) + std::abs(dy) < 1;
                    break;
                }
                default: break;
            }
            SetBit(x, y, solid);
        }
    }
}

TMask TMask::Build(const TBitmap32& image, const MaskOptions& options) {
    TMask mask;
    mask.Resize(image.width, image.height);
    switch (options.box_kind) {
        case kBoxAutomatic:
            mask.left = image.width - 1;
            mask.top = image.height - 1;
            mask.right = 0;
            mask.bottom = 0;
            for (int32_t y = 0; y < image.height; ++y) {
                for (int32_t x = 0; x < image.width; ++x) {
                    if (AlphaAt(image, x, y) <= options.tolerance) continue;
                    mask.left = std::min(mask.left, x);
                    mask.top = std::min(mask.top, y);
                    mask.right = std::max(mask.right, x);
                    mask.bottom = std::max(mask.bottom, y);
                }
            }
            break;
        case kBoxFullImage:
            mask.left = 0;
            mask.top = 0;
            mask.right = image.width - 1;
            mask.bottom = image.height - 1;
            break;
        default:
            mask.left = std::max(options.manual.left, 0);
            mask.top = std::max(options.manual.top, 0);
            mask.right = std::min(options.manual.right, image.width - 1);
            mask.bottom = std::min(options.manual.bottom, image.height - 1);
            break;
    }
    mask.FillShape(&image, options);
    return mask;
}

void TMask::Merge(const TBitmap32& image, const MaskOptions& options) {
    const TMask other = Build(image, options);
    left = std::min(left, other.left);
    top = std::min(top, other.top);
    right = std::max(right, other.right);
    bottom = std::max(bottom, other.bottom);
    switch (options.shape) {
        case kMaskPrecise:
            for (int32_t x = 0; x < std::min(width, other.width); ++x) {
                for (int32_t y = 0; y < std::min(height, other.height); ++y) {
                    if (other.Bit(x, y)) SetBit(x, y, true);
                }
            }
            break;
        case kMaskEllipse:
        case kMaskDiamond: FillShape(nullptr, options); break;
        default: FillShape(nullptr, MaskOptions{options.tolerance, kMaskRectangle, options.box_kind, options.manual}); break;
    }
}

}  // namespace quillon
