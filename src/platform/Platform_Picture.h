// Picture files: PNG (libpng), JPEG (libjpeg-turbo) and GIF (giflib, every frame) decoded
// from a file's bytes to 32-bit pixels. Windows bitmaps are read above this layer.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace quillon::platform {

// Pictures larger than this many pixels (for GIF: frames x screen) are refused rather
// than allocated: a few bytes of header could otherwise ask for gigabytes. The fuzz
// build (fuzz/README.md) holds a million pixels at most, so that one input cannot spend
// seconds preparing a legal picture under the sanitizers.
#ifdef FUZZING_BUILD_MODE_UNSAFE_FOR_PRODUCTION
inline constexpr uint64_t kMaxPicturePixels = uint64_t(1) << 20;
#else
inline constexpr uint64_t kMaxPicturePixels = uint64_t(1) << 26;
#endif

// GIF disposal methods of a frame's graphic control extension.
inline constexpr int32_t kDisposalNone = -1;  // the frame has no graphic control extension
inline constexpr int32_t kDisposalKeep = 1;   // "do not dispose": the next frame draws over it

struct PictureFrame {
    // The frame's place within the picture (a GIF's logical screen); a frame may reach
    // beyond it, and is then clipped by whoever draws it.
    int32_t left = 0, top = 0, width = 0, height = 0;
    // width x height pixels, bytes blue, green, red, alpha, rows from the top.
    std::vector<uint8_t> pixels;
    // GIF: alpha is 0 for the frame's transparent colour and 255 elsewhere, and marks
    // only which pixels are drawn.
    bool transparent = false;
    int32_t disposal = kDisposalNone;
};

struct Picture {
    int32_t width = 0, height = 0;  // GIF: the logical screen
    // PNG and JPEG: one frame covering the picture. GIF: at least one.
    std::vector<PictureFrame> frames;
    // The pixels carry an alpha channel of their own (a PNG with alpha or a transparent
    // colour); JPEG and GIF pictures do not.
    bool alpha = false;
};

struct PictureResult {
    std::optional<Picture> picture;
    std::string error;  // why the bytes are not a picture, when they are not
};

// Decodes a PNG, JPEG or GIF file, recognised by its first bytes. Anything else,
// damaged or truncated data and pictures beyond kMaxPicturePixels give no picture and
// an error text; never a crash.
PictureResult DecodePicture(std::span<const uint8_t> file);

}  // namespace quillon::platform
