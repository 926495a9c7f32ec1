/*
 * Checks the buffer size, hands libpng one pointer per pixel row, and deletes the file when
 * writing or closing fails.
 */
#include "platform/Platform_Image.h"

#include <png.h>

#include <cstdio>
#include <system_error>
#include <vector>

namespace quillon::platform {

bool WritePngFile(const std::filesystem::path& path, int32_t width, int32_t height, std::span<const uint8_t> bgra) {
    // Exactly four bytes a pixel: 2 by 3 needs 24. The product is taken in size_t, since int32_t
    // could overflow.
    if (width < 1 || height < 1 || bgra.size() != size_t(width) * size_t(height) * 4) return false;
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    std::vector<png_bytep> rows(static_cast<size_t>(height));
    for (size_t y = 0; y < rows.size(); ++y) rows[y] = const_cast<png_bytep>(bgra.data() + y * size_t(width) * 4);
    bool written = false;
    // libpng reports a failure by jumping back here; nothing with a destructor lives
    // between the jump and this point.
    if (info && setjmp(png_jmpbuf(png)) == 0) {
        png_init_io(png, file);
        png_set_IHDR(png, info, png_uint_32(width), png_uint_32(height), 8, PNG_COLOR_TYPE_RGB_ALPHA,
                     PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
        png_set_bgr(png);
        png_write_info(png, info);
        png_write_image(png, rows.data());
        png_write_end(png, nullptr);
        // Set only after the last libpng call, so a jump back leaves it false.
        written = true;
    }
    png_destroy_write_struct(&png, &info);
    // The close comes first in the condition so that it happens even after a failed write;
    // buffered bytes may fail to reach the disk only here.
    written = std::fclose(file) == 0 && written;
    if (!written) {
        std::error_code ignored;
        std::filesystem::remove(path, ignored);
    }
    return written;
}

}  // namespace quillon::platform
