/*
 * Encodes small pictures as PNG, JPEG and GIF bytes in memory and writes byte arrays to disk, so
 * that tests can feed real files to the code that reads them. Each encoder drives its own library
 * (libpng, libjpeg or giflib) and returns a finished vector; they share no state. PNG, GIF and
 * file failures throw, while libjpeg's standard error handler ends the process.
 */
#include "graphics/Picture_Files.h"

#include <cstddef>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <stdexcept>

#include <gif_lib.h>
#include <jpeglib.h>
#include <png.h>

namespace quillon::test {

std::vector<uint8_t> PngFile(int width, int height, const std::vector<uint8_t>& pixels, bool alpha) {
    png_image image;
    std::memset(&image, 0, sizeof image);
    // libpng refuses an image structure whose version is not filled in.
    image.version = PNG_IMAGE_VERSION;
    image.width = png_uint_32(width);
    image.height = png_uint_32(height);
    image.format = alpha ? PNG_FORMAT_RGBA : PNG_FORMAT_RGB;
    png_alloc_size_t size = 0;
    // Without a buffer this call only reports the size needed. The row stride of 0 means that rows
    // follow each other without padding.
    if (!png_image_write_to_memory(&image, nullptr, &size, 0, pixels.data(), 0, nullptr)) {
        throw std::runtime_error("PNG fixture");
    }
    std::vector<uint8_t> out(size);
    if (!png_image_write_to_memory(&image, out.data(), &size, 0, pixels.data(), 0, nullptr)) {
        throw std::runtime_error("PNG fixture");
    }
    // The second call sets size to the bytes really written, which can be fewer than were
    // reserved.
    out.resize(size);
    return out;
}

std::vector<uint8_t> JpegFile(int width, int height, const std::vector<uint8_t>& rgb) {
    jpeg_compress_struct info;
    jpeg_error_mgr error;
    info.err = jpeg_std_error(&error);
    jpeg_create_compress(&info);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    // Starting from a null buffer, libjpeg allocates the memory itself and leaves it to the caller
    // to free.
    jpeg_mem_dest(&info, &buffer, &size);
    info.image_width = JDIMENSION(width);
    info.image_height = JDIMENSION(height);
    info.input_components = 3;
    info.in_color_space = JCS_RGB;
    // The defaults depend on the input colour space, so it must be set before this call.
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, 100, TRUE);
    jpeg_start_compress(&info, TRUE);
    while (info.next_scanline < info.image_height) {
        JSAMPROW row = const_cast<uint8_t*>(rgb.data()) + size_t(info.next_scanline) * size_t(width) * 3;
        jpeg_write_scanlines(&info, &row, 1);
    }
    jpeg_finish_compress(&info);
    // The buffer and its size are final only after jpeg_finish_compress, and jpeg_destroy_compress
    // does not release the buffer.
    std::vector<uint8_t> out(buffer, buffer + size);
    jpeg_destroy_compress(&info);
    std::free(buffer);
    return out;
}

namespace {
// giflib calls this for each piece of output. Returning fewer bytes than were given would count as
// a write error.
int Append(GifFileType* gif, const GifByteType* data, int length) {
    auto* out = static_cast<std::vector<uint8_t>*>(gif->UserData);
    out->insert(out->end(), data, data + length);
    return length;
}
}  // namespace

std::vector<uint8_t> GifFile(int width, int height, const std::vector<uint8_t>& palette,
                             const std::vector<GifFrame>& frames) {
    std::vector<uint8_t> out;
    int error = 0;
    GifFileType* gif = EGifOpen(&out, Append, &error);
    if (!gif) throw std::runtime_error("GIF fixture");
    // A GIF colour table must have a power of two entries. Five colours are 15 bytes, so count
    // goes 2, 4, 8, and the three spare entries stay black.
    int count = 2;
    while (count * 3 < int(palette.size())) count *= 2;
    std::vector<GifColorType> colours(size_t(count), GifColorType{0, 0, 0});
    for (size_t i = 0; i * 3 < palette.size(); ++i) {
        colours[i] = GifColorType{palette[i * 3], palette[i * 3 + 1], palette[i * 3 + 2]};
    }
    ColorMapObject* map = GifMakeMapObject(count, colours.data());
    // The graphics control blocks below belong to GIF89a, and the version has to be chosen before
    // the header is written.
    EGifSetGifVersion(gif, true);
    bool ok = EGifPutScreenDesc(gif, width, height, 8, 0, map) == GIF_OK;
    for (const GifFrame& frame : frames) {
        // A negative value means not given; with both negative the frame gets no control block at
        // all.
        if (frame.disposal >= 0 || frame.transparent >= 0) {
            GraphicsControlBlock control{};
            control.DisposalMode = frame.disposal < 0 ? DISPOSAL_UNSPECIFIED : frame.disposal;
            control.TransparentColor = frame.transparent;
            GifByteType block[4];
            EGifGCBToExtension(&control, block);
            ok = ok && EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, 4, block) == GIF_OK;
        }
        ok = ok && EGifPutImageDesc(gif, frame.left, frame.top, frame.width, frame.height, frame.interlace,
                                    nullptr) == GIF_OK;
        // An interlaced frame is written in the order of its four passes.
        std::vector<int> rows;
        if (frame.interlace) {
            // For a height of 10 the passes give rows 0, 8, then 4, then 2, 6, then 1, 3, 5, 7, 9.
            const int start[4] = {0, 4, 2, 1}, step[4] = {8, 8, 4, 2};
            for (int pass = 0; pass < 4; ++pass) {
                for (int y = start[pass]; y < frame.height; y += step[pass]) rows.push_back(y);
            }
        } else {
            for (int y = 0; y < frame.height; ++y) rows.push_back(y);
        }
        for (int y : rows) {
            auto* line = const_cast<GifPixelType*>(frame.indices.data() + size_t(y) * size_t(frame.width));
            ok = ok && EGifPutLine(gif, line, frame.width) == GIF_OK;
        }
    }
    // giflib made its own copy for the screen, so this map is still ours to free.
    GifFreeMapObject(map);
    // Closing writes the end of the file and releases gif, so it comes first in the condition and
    // happens even after an earlier failure.
    if (EGifCloseFile(gif, &error) != GIF_OK || !ok) throw std::runtime_error("GIF fixture");
    return out;
}

void WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    // A file that could not be opened also fails here, since writing to it leaves the stream in
    // error.
    if (!file) throw std::runtime_error("cannot write " + path);
}

}  // namespace quillon::test
