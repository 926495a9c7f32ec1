/*
 * Loads, draws, copies and saves images held as four bytes per pixel in the order blue, green,
 * red, alpha, with the top row first and no padding between rows. LoadFromFile sends Windows
 * bitmaps to LoadBmp and passes other formats through the platform decoder, Canvas, DrawFrame and
 * SetFromBitmap. ReadBitmap unpacks a compressed bitmap file from a stream, whereas Read takes raw
 * pixels. The loaders build their result aside and set the members last, so a failed load leaves
 * the bitmap as it was. An image whose alpha is 0 throughout counts as having no alpha channel.
 */
#include "graphics/BM32_Bitmap.h"

#include <algorithm>
#include <array>
#include <bit>
#include <optional>
#include <cstdlib>

#include "platform/Platform_File.h"
#include "platform/Platform_Picture.h"
#include "platform/Platform_Png.h"
#include "support/Support_Stream.h"

namespace quillon {

namespace {

// Pictures beyond this many pixels are treated as damaged rather than allocated.
constexpr uint64_t kMaxPixels = uint64_t(1) << 28;

// Little-endian and assembled by bytes, so neither alignment nor the machine's byte order matters:
// 0x34, 0x12 gives 0x1234. The caller must have checked that the bytes exist.
uint32_t U16(std::span<const uint8_t> b, size_t at) { return uint32_t(b[at]) | uint32_t(b[at + 1]) << 8; }
uint32_t U32(std::span<const uint8_t> b, size_t at) { return U16(b, at) | U16(b, at + 2) << 16; }

// The colour a picture is drawn onto when it is loaded from a file.
constexpr int64_t kPictureBackground = 16777214;

// Images without an alpha channel (no alpha other than 0) become opaque.
void MakeOpaqueWithoutAlpha(std::vector<uint8_t>& pixels) {
    // One non-zero alpha is enough to keep the image unchanged, its zeros then being real
    // transparency.
    for (size_t i = 3; i < pixels.size(); i += 4) {
        if (pixels[i] != 0) return;
    }
    for (size_t i = 3; i < pixels.size(); i += 4) pixels[i] = 255;
}

// One colour channel described by a bit mask, scaled to 0..255.
struct Channel {
    uint32_t mask = 0;
    int shift = 0;
    uint32_t max = 0;

    explicit Channel(uint32_t m) : mask(m) {
        // An absent channel keeps max at 0. Counting the trailing zeros of 0 would give 32, which
        // is no valid shift for a 32-bit value.
        if (m == 0) return;
        shift = std::countr_zero(m);
        // The mask 0x03E0 gives shift 5 and max 31, so a stored 16 is extracted as 16 * 255 / 31 =
        // 131.
        max = m >> shift;
    }
    uint8_t Extract(uint32_t value) const {
        // Also keeps the division below from meeting a max of 0.
        if (mask == 0) return 0;
        return uint8_t(((value & mask) >> shift) * 255 / max);
    }
};

}  // namespace

bool TBitmap32::LoadBmp(std::span<const uint8_t> file) {
    // The 14-byte file header and the smallest, 12-byte info header make 26 bytes, which covers
    // the reads up to the core fields.
    if (file.size() < 26 || file[0] != 'B' || file[1] != 'M') return false;
    const uint32_t dataOffset = U32(file, 10);
    const uint32_t headerSize = U32(file, 14);
    if (headerSize < 12 || file.size() < 14 + size_t(headerSize)) return false;

    int64_t w, h;
    uint32_t bpp, compression = 0, coloursUsed = 0;
    const bool core = headerSize == 12;
    if (core) {
        w = U16(file, 18);
        // The sign matters here too: a negative height marks rows stored from the top down.
        h = int16_t(U16(file, 20));
        bpp = U16(file, 24);
    } else {
        if (headerSize < 40) return false;
        w = int32_t(U32(file, 18));
        h = int32_t(U32(file, 22));
        bpp = U16(file, 28);
        compression = U32(file, 30);
        coloursUsed = U32(file, 46);
    }
    const bool topDown = h < 0;
    h = std::llabs(h);
    // The products fit in 64 bits, so the limit is tested on the true pixel count before anything
    // is allocated.
    if (w <= 0 || h <= 0 || uint64_t(w) * uint64_t(h) > kMaxPixels) return false;

    // Bit-field masks follow a 40-byte header, or lie inside a larger one.
    uint32_t masks[4] = {0, 0, 0, 0};
    size_t paletteAt = 14 + headerSize;
    if (compression == 3 || compression == 6) {
        if (bpp != 16 && bpp != 32) return false;
        const size_t maskCount = compression == 6 ? 4 : 3;
        // 14 + 40: the masks start at the same offset whether they follow the short header or
        // belong to a longer one.
        const size_t masksAt = 54;
        if (file.size() < masksAt + 4 * maskCount) return false;
        for (size_t i = 0; i < maskCount; ++i) masks[i] = U32(file, masksAt + 4 * i);
        // A header this long has room for an alpha mask even when the compression value announces
        // only three masks.
        if (headerSize >= 56) masks[3] = U32(file, 54 + 12);
        if (headerSize == 40) paletteAt += 4 * maskCount;
    } else if (compression == 0) {
        if (bpp == 16) {
            // Five bits for each colour; the top bit is ignored, and alpha stays without a mask.
            masks[0] = 0x7C00, masks[1] = 0x03E0, masks[2] = 0x001F;
        } else if (bpp == 32) {
            // Many 32-bit files leave the top byte at 0; MakeOpaqueWithoutAlpha handles those at
            // the end.
            masks[0] = 0xFF0000, masks[1] = 0xFF00, masks[2] = 0xFF, masks[3] = 0xFF000000;
        }
    } else {
        return false;  // run-length encoded or embedded pictures are not decoded
    }

    // Always 256 entries, zeroed, so a pixel index beyond the colours in the file gives black
    // instead of reading outside the table.
    std::array<uint32_t, 256> palette{};
    if (bpp == 1 || bpp == 4 || bpp == 8) {
        // A count of 0, or one too large for the depth, means the full table: 16 entries at 4 bits
        // per pixel.
        const uint32_t entries = (coloursUsed == 0 || coloursUsed > (1u << bpp)) ? (1u << bpp) : coloursUsed;
        const size_t entrySize = core ? 3 : 4;
        if (file.size() < paletteAt + entries * entrySize) return false;
        for (uint32_t i = 0; i < entries; ++i) {
            const size_t at = paletteAt + i * entrySize;
            palette[i] = uint32_t(file[at]) | uint32_t(file[at + 1]) << 8 | uint32_t(file[at + 2]) << 16;
        }
    } else if (bpp != 16 && bpp != 24 && bpp != 32) {
        return false;
    }

    // Rows are padded to a multiple of 4 bytes: 5 pixels of 24 bits take 15 bytes and occupy 16.
    const uint64_t stride = ((uint64_t(w) * bpp + 31) / 32) * 4;
    // The offset is tested first so that the subtraction cannot wrap. Dividing by the stride,
    // which is at least 4 here, shows that all rows lie within the file, and the loops below rely
    // on that.
    if (dataOffset > file.size() || (file.size() - dataOffset) / stride < uint64_t(h)) return false;

    const Channel red(masks[0]), green(masks[1]), blue(masks[2]), alpha(masks[3]);
    std::vector<uint8_t> out(size_t(w) * size_t(h) * 4);
    for (int64_t row = 0; row < h; ++row) {
        // Bottom-up files store the last row first: with h = 3, stored row 0 goes to y = 2.
        const int64_t y = topDown ? row : h - 1 - row;
        const uint8_t* src = file.data() + dataOffset + size_t(row) * stride;
        uint8_t* dst = out.data() + size_t(y) * size_t(w) * 4;
        for (int64_t x = 0; x < w; ++x, dst += 4) {
            if (bpp <= 8) {
                const uint64_t bit = uint64_t(x) * bpp;
                // The leftmost pixel sits in the highest bits. At 4 bits per pixel, x = 0 shifts
                // by 4 and takes the high half of the byte, and x = 1 shifts by 0 and takes the
                // low half.
                const uint32_t index = (src[bit / 8] >> (8 - bpp - bit % 8)) & ((1u << bpp) - 1);
                const uint32_t c = palette[index];
                // Alpha 0 in every pixel makes MakeOpaqueWithoutAlpha turn the whole image opaque;
                // the 24-bit case does the same.
                dst[0] = uint8_t(c), dst[1] = uint8_t(c >> 8), dst[2] = uint8_t(c >> 16), dst[3] = 0;
            } else if (bpp == 24) {
                const uint8_t* p = src + x * 3;
                dst[0] = p[0], dst[1] = p[1], dst[2] = p[2], dst[3] = 0;
            } else {
                const uint32_t v = bpp == 16 ? U16({src, size_t(stride)}, size_t(x) * 2)
                                             : U32({src, size_t(stride)}, size_t(x) * 4);
                dst[0] = blue.Extract(v), dst[1] = green.Extract(v), dst[2] = red.Extract(v);
                dst[3] = alpha.Extract(v);
            }
        }
    }
    MakeOpaqueWithoutAlpha(out);
    width = int32_t(w);
    height = int32_t(h);
    pixels = std::move(out);
    return true;
}

// The colour has red in its lowest byte, the reverse of the pixel order: 0x0000FF sets byte 2 to
// 255 and the other two colour bytes to 0. Alpha is not written here.
TBitmap32 TBitmap32::Canvas(int32_t width, int32_t height, int64_t colour) {
    TBitmap32 canvas(width, height);
    for (size_t i = 0; i < canvas.pixels.size(); i += 4) {
        canvas.pixels[i] = uint8_t(colour >> 16);
        canvas.pixels[i + 1] = uint8_t(colour >> 8);
        canvas.pixels[i + 2] = uint8_t(colour);
    }
    return canvas;
}

void TBitmap32::DrawFrame(const platform::PictureFrame& frame, bool pictureAlpha) {
    // The frame is clipped to the canvas and may start outside it: with left = -2, drawing begins
    // at canvas column 0 with frame column 2. The sums are made in 64 bits so they cannot
    // overflow.
    const int64_t x0 = std::max<int64_t>(frame.left, 0), y0 = std::max<int64_t>(frame.top, 0);
    const int64_t x1 = std::min<int64_t>(int64_t(frame.left) + frame.width, width);
    const int64_t y1 = std::min<int64_t>(int64_t(frame.top) + frame.height, height);
    for (int64_t y = y0; y < y1; ++y) {
        for (int64_t x = x0; x < x1; ++x) {
            const uint8_t* src =
                &frame.pixels[(size_t(y - frame.top) * size_t(frame.width) + size_t(x - frame.left)) * 4];
            // Only alpha 0 lets the canvas show through; pixels of partial alpha are copied, not
            // blended.
            if (frame.transparent && src[3] == 0) continue;
            uint8_t* dst = &pixels[(size_t(y) * size_t(width) + size_t(x)) * 4];
            dst[0] = src[0], dst[1] = src[1], dst[2] = src[2];
            // For a picture without alpha, the 0 lets SetFromBitmap recognise the finished canvas
            // as having no alpha channel.
            dst[3] = pictureAlpha ? src[3] : 0;
        }
    }
}

// Mixes the colour into one pixel by coverage, where 255 replaces the old colour entirely; callers
// must not exceed 255, or the old colour's weight turns negative. Points outside the bitmap are
// ignored.
void TBitmap32::BlendPixel(int32_t x, int32_t y, int64_t colour, int32_t coverage) {
    if (x < 0 || y < 0 || x >= width || y >= height || coverage <= 0) return;
    uint8_t* pixel = &pixels[(size_t(y) * size_t(width) + size_t(x)) * 4];
    const int32_t target[3] = {int32_t((colour >> 16) & 255), int32_t((colour >> 8) & 255), int32_t(colour & 255)};
    // Adding 127 rounds to the nearest value: 100 towards 200 at coverage 128 gives 38427 / 255 =
    // 150.
    for (int i = 0; i < 3; ++i) pixel[i] = uint8_t((pixel[i] * (255 - coverage) + target[i] * coverage + 127) / 255);
    // Even slight coverage makes the pixel fully opaque.
    pixel[3] = 255;
}

void TBitmap32::SetFromBitmap(const TBitmap32& bitmap) {
    *this = bitmap;
    MakeOpaqueWithoutAlpha(pixels);
}

void TBitmap32::CopyRect(const TBitmap32& source, int32_t sx, int32_t sy, int32_t dx, int32_t dy, int32_t w,
                         int32_t h) {
    // Clipped in 64 bits so that no sum overflows.
    int64_t x0 = sx, y0 = sy, x1 = dx, y1 = dy, cw = w, ch = h;
    // Moves both starting points by the same amount, so the remaining pixels keep their
    // correspondence. From -3 to 2 with size 10 becomes from 0 to 5 with size 7.
    const auto clip = [](int64_t& from, int64_t& to, int64_t& size) {
        const int64_t shift = std::max<int64_t>({0, -from, -to});
        from += shift, to += shift, size -= shift;
    };
    clip(x0, x1, cw);
    clip(y0, y1, ch);
    // Runs after clip, since the room left up to each right edge depends on the moved starting
    // points.
    cw = std::min({cw, int64_t(source.width) - x0, int64_t(width) - x1});
    ch = std::min({ch, int64_t(source.height) - y0, int64_t(height) - y1});
    if (cw < 1 || ch < 1) return;
    for (int64_t row = 0; row < ch; ++row) {
        const uint8_t* from = &source.pixels[(size_t(y0 + row) * size_t(source.width) + size_t(x0)) * 4];
        // Replaces whole pixels, alpha included, without blending.
        std::copy(from, from + cw * 4, &pixels[(size_t(y1 + row) * size_t(width) + size_t(x1)) * 4]);
    }
}

bool TBitmap32::LoadFromFile(const std::string& fileName) {
    std::unique_ptr<CStream> file;
    try {
        file = CStream::FromFile(fileName);
    } catch (const StreamError&) {
        // A file that cannot be read is an ordinary failure for the caller, not an exception.
        return false;
    }
    const std::vector<uint8_t>& bytes = file->Bytes();
    // A Windows bitmap covers its whole canvas, so drawing it there changes nothing.
    if (bytes.size() >= 2 && bytes[0] == 'B' && bytes[1] == 'M') return LoadBmp(bytes);
    const platform::PictureResult decoded = platform::DecodePicture(bytes);
    if (!decoded.picture) return false;
    const platform::Picture& picture = *decoded.picture;
    TBitmap32 canvas = Canvas(picture.width, picture.height, kPictureBackground);
    // Only the first frame of an animated picture is used.
    canvas.DrawFrame(picture.frames.front(), picture.alpha);
    SetFromBitmap(canvas);
    return true;
}

bool TBitmap32::Read(CStream& stream) {
    if (stream.ReadInteger() != kImageRecordVersion) return false;
    const int32_t w = stream.ReadInteger();
    const int32_t h = stream.ReadInteger();
    if (w < 0 || h < 0) return false;
    const uint64_t count = uint64_t(w) * uint64_t(h);
    std::vector<uint8_t> data;
    // An empty image has neither a length field nor pixel bytes, so nothing more may be read for
    // it.
    if (count >= 1) {
        const int32_t length = stream.ReadInteger();
        // The stored length must agree with the dimensions: a 2 by 3 image needs exactly 24.
        if (length < 0 || uint64_t(length) != count * 4) return false;
        // Copied straight from the stream's buffer: images are most of a game's bytes.
        const size_t at = stream.Position();
        if (at > stream.Size() || stream.Size() - at < size_t(length)) {
            // Truncated data throws, unlike a record with an unexpected version or size, which
            // returns false.
            throw StreamError("image pixels past the end of the stream");
        }
        const uint8_t* first = stream.Bytes().data() + at;
        data.assign(first, first + length);
        // Copying from the buffer does not advance the stream, so the position is moved past the
        // pixels by hand.
        stream.Seek(at + size_t(length));
    }
    width = w;
    height = h;
    pixels = std::move(data);
    return true;
}

// Null stands both for a picture marked as absent and for one that LoadBmp cannot decode.
std::unique_ptr<TBitmap32> ReadBitmap(CStream& stream) {
    if (!stream.ReadBoolean()) return nullptr;
    std::unique_ptr<CStream> file = stream.ReadCompressed();
    auto bitmap = std::make_unique<TBitmap32>();
    if (!bitmap->LoadBmp(file->Bytes())) return nullptr;
    return bitmap;
}

bool TBitmap32::SavePng(const std::string& fileName) const {
    // The loop below relies on the buffer matching the dimensions.
    if (width < 1 || height < 1 || pixels.size() != size_t(width) * size_t(height) * 4) return false;
    std::vector<uint8_t> rgba(pixels.size());
    for (size_t i = 0; i < pixels.size(); i += 4) {
        // PNG data wants red first, so red and blue change places.
        rgba[i] = pixels[i + 2];
        rgba[i + 1] = pixels[i + 1];
        rgba[i + 2] = pixels[i];
        rgba[i + 3] = pixels[i + 3];
    }
    const std::optional<std::string> file = platform::EncodePng(width, height, rgba);
    // The target file is replaced only once encoding has succeeded.
    return file && platform::ReplaceFile(fileName, *file);
}

}  // namespace quillon
