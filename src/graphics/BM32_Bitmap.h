// TBitmap32: a plain 32-bit image in memory, pixels in the byte order blue, green, red,
// alpha, rows from top to bottom without padding.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace quillon {

class CStream;

inline constexpr int32_t kImageRecordVersion = 800;

class TBitmap32 {
public:
    TBitmap32() = default;
    TBitmap32(int32_t width, int32_t height)
        : width(width), height(height), pixels(size_t(width) * size_t(height) * 4, 0) {}

    // Decodes a Windows bitmap file (1, 4, 8, 16, 24 or 32 bits per pixel, bottom-up or
    // top-down, uncompressed or with bit-field masks). An image without any alpha
    // becomes opaque. Returns false, leaving the image unchanged, for anything it
    // cannot decode.
    bool LoadBmp(std::span<const uint8_t> file);

    // Reads the stored image record: int32 version 800, int32 width, int32 height, then,
    // when width x height >= 1, a block of exactly width x height x 4 pixel bytes.
    // Another version, a negative size or a pixel block of another length leave the
    // image unchanged and give false (the record is damaged); truncated data throws
    // StreamError.
    bool Read(CStream& stream);

    // Writes the image as a PNG file of red, green, blue and alpha exactly as they are,
    // replacing the file only once it is complete. False for an empty image or when the
    // file cannot be written.
    bool SavePng(const std::string& fileName) const;

    int32_t width = 0;
    int32_t height = 0;
    std::vector<uint8_t> pixels;
};

// A present flag, then a compressed BMP file. A picture that does not decode gives
// none; only truncated data throws.
std::unique_ptr<TBitmap32> ReadBitmap(CStream& stream);

}  // namespace quillon
