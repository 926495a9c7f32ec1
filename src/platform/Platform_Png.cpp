#include "platform/Platform_Png.h"

#include <png.h>
#include <zlib.h>

#include <algorithm>
#include <csetjmp>

namespace quillon::platform {

namespace {
void Append(png_structp png, png_bytep data, size_t length) {
    static_cast<std::string*>(png_get_io_ptr(png))->append(reinterpret_cast<const char*>(data), length);
}

void Flush(png_structp) {}
}  // namespace

std::optional<std::string> EncodePng(int32_t width, int32_t height, std::span<const uint8_t> rgba) {
    if (width < 1 || height < 1 || rgba.size() != size_t(width) * size_t(height) * 4) return std::nullopt;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    if (!png) return std::nullopt;
    png_infop info = png_create_info_struct(png);
    std::string out;
    // libpng reports failures by jumping back here; nothing below owns resources that
    // the jump would leak besides the two structures freed on both paths.
    if (!info || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return std::nullopt;
    }
    png_set_write_fn(png, &out, Append, Flush);
    png_set_IHDR(png, info, png_uint_32(width), png_uint_32(height), 8, PNG_COLOR_TYPE_RGBA, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_NONE);
    png_set_compression_level(png, Z_DEFAULT_COMPRESSION);
    // A buffer larger than the compressed rows keeps them in one data chunk.
    const size_t raw = (size_t(width) * 4 + 1) * size_t(height);
    png_set_compression_buffer_size(png, std::min<size_t>(raw + raw / 100 + 4096, PNG_UINT_31_MAX));
    png_write_info(png, info);
    const size_t stride = size_t(width) * 4;
    for (int32_t y = 0; y < height; ++y) {
        png_write_row(png, rgba.data() + size_t(y) * stride);
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return out;
}

}  // namespace quillon::platform
