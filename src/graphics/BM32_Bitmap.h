// TBitmap32: a plain 32-bit image in memory, pixels in the byte order blue, green, red,
// alpha, rows from top to bottom without padding.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace quillon {

namespace platform {
struct PictureFrame;
}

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

    // A picture file of any kind the platform reads (Windows bitmap, PNG, JPEG, GIF; the
    // kind is told by the content): drawn at (0, 0) onto a canvas of its size filled with
    // the colour 16777214, then set from that canvas (SetFromBitmap); a GIF shows its
    // first frame. False, leaving the image unchanged, when the file is missing or not a
    // picture that decodes.
    bool LoadFromFile(const std::string& fileName);

    // A platform bitmap of width x height: every pixel the script colour `colour`
    // (0x00BBGGRR) with alpha 0, as a drawing canvas is before anything is drawn on it.
    static TBitmap32 Canvas(int32_t width, int32_t height, int64_t colour);
    // Draws a decoded frame onto this canvas at the frame's place, clipped to the canvas.
    // A transparent frame leaves the canvas where its alpha is 0; the pixels drawn take
    // the frame's alpha when the picture has an alpha channel, otherwise alpha 0.
    void DrawFrame(const platform::PictureFrame& frame, bool pictureAlpha);
    // A copy of a platform bitmap; when no pixel has an alpha other than 0, every alpha
    // becomes 255 (pictures without an alpha channel are opaque).
    void SetFromBitmap(const TBitmap32& bitmap);

    // Copies the w x h rectangle at (sx, sy) of `source` to (dx, dy), clipped to both
    // images, overwriting the pixels there.
    void CopyRect(const TBitmap32& source, int32_t sx, int32_t sy, int32_t dx, int32_t dy, int32_t w, int32_t h);
    // Mixes the script colour `colour` (0x00BBGGRR) into the pixel at (x, y) by `coverage`
    // of 255, as drawn text covers it, and makes the pixel opaque; outside the image, or
    // with no coverage, nothing changes.
    void BlendPixel(int32_t x, int32_t y, int64_t colour, int32_t coverage);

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
