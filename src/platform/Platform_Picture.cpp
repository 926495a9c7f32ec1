/*
 * Turns a file's bytes into pixels: the leading bytes choose one of three decoders, which returns
 * either a filled Picture or an error text. Each decoder reads the dimensions first, refuses sizes
 * over kMaxPicturePixels, and only then allocates pixel storage. PNG and JPEG produce a single
 * frame, while GIF frames keep their own position, size and disposal and are not merged here. The
 * decoders share no state between calls, and each releases its library's structures before it
 * returns.
 */
#include "platform/Platform_Picture.h"

// jpeglib.h needs size_t and FILE declared before it.
#include <cstddef>
#include <cstdio>
#include <csetjmp>
#include <cstring>
#include <algorithm>
#include <initializer_list>
#include <memory>

#include <gif_lib.h>
#include <jpeglib.h>
#include <png.h>

namespace quillon::platform {

namespace {

PictureResult Failure(std::string error) { return {std::nullopt, std::move(error)}; }

// Callers pass dimensions of at most 32 bits, so the 64-bit product cannot wrap. The limit itself
// is allowed: with a limit of 2^26, 8192 x 8192 passes and 8193 x 8192 does not.
bool TooLarge(uint64_t width, uint64_t height) { return width * height > kMaxPicturePixels; }

// ---------------------------------------------------------------------------------
// PNG: libpng's simplified reader expands every colour type, bit depth, palette,
// transparency chunk and interlacing to 8-bit blue, green, red, alpha.

PictureResult DecodePng(std::span<const uint8_t> file) {
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    // This reads only the header, which gives the size to check before the pixels are decoded.
    if (!png_image_begin_read_from_memory(&image, file.data(), file.size())) {
        return Failure(std::string("damaged PNG file: ") + image.message);
    }
    if (TooLarge(image.width, image.height)) {
        png_image_free(&image);
        return Failure("PNG picture too large");
    }
    // Read the file's own format before the next line replaces it: PNG_FORMAT_BGRA contains the
    // alpha flag too, so a later test would be true for opaque pictures as well.
    const bool alpha = (image.format & PNG_FORMAT_FLAG_ALPHA) != 0;
    image.format = PNG_FORMAT_BGRA;
    PictureFrame frame;
    frame.width = int32_t(image.width);
    frame.height = int32_t(image.height);
    // PNG_IMAGE_SIZE depends on the format set above, here 4 bytes a pixel: a 10 x 5 picture needs
    // 200 bytes.
    frame.pixels.resize(PNG_IMAGE_SIZE(image));
    // A row stride of 0 means tightly packed rows. No background colour is given because the
    // output keeps its alpha, and no colour map because the output is not indexed.
    if (!png_image_finish_read(&image, nullptr, frame.pixels.data(), 0, nullptr)) {
        const std::string message = image.message;
        png_image_free(&image);
        return Failure("damaged PNG file: " + message);
    }
    Picture picture;
    picture.width = frame.width;
    picture.height = frame.height;
    picture.alpha = alpha;
    picture.frames.push_back(std::move(frame));
    return {std::move(picture), {}};
}

// ---------------------------------------------------------------------------------
// JPEG: libjpeg reports a fatal error by calling error_exit, which must not return; it
// jumps back to the decoder, which then frees what libjpeg holds.

struct JpegState {
    jpeg_decompress_struct info;
    jpeg_error_mgr manager;
    std::jmp_buf jump;
    char message[JMSG_LENGTH_MAX] = {};
    PictureFrame frame;
    bool tooLarge = false;
};

// client_data leads back to the JpegState, so the text is stored where DecodeJpeg can still read
// it after the jump.
void JpegExit(j_common_ptr info) {
    JpegState* state = static_cast<JpegState*>(info->client_data);
    info->err->format_message(info, state->message);
    std::longjmp(state->jump, 1);
}

void JpegQuiet(j_common_ptr, int) {}

// An error in any libjpeg call here jumps straight out to DecodeJpeg without running destructors.
// Locals must therefore stay references and plain values; anything that owns memory belongs in
// JpegState.
void ReadJpeg(JpegState& state, std::span<const uint8_t> file) {
    jpeg_decompress_struct& info = state.info;
    PictureFrame& frame = state.frame;
    jpeg_mem_src(&info, file.data(), static_cast<unsigned long>(file.size()));
    jpeg_read_header(&info, TRUE);
    // The size is known once the header is read, and libjpeg allocates its main working buffers in
    // jpeg_start_decompress. Returning between the two leaves the cleanup to DecodeJpeg.
    if (TooLarge(info.image_width, info.image_height)) {
        state.tooLarge = true;
        return;
    }
    // jpeg_read_header sets the default output format, so this choice must follow it and precede
    // jpeg_start_decompress.
    info.out_color_space = JCS_EXT_BGRA;
    jpeg_start_decompress(&info);
    frame.width = int32_t(info.output_width);
    frame.height = int32_t(info.output_height);
    frame.pixels.resize(size_t(frame.width) * size_t(frame.height) * 4);
    while (info.output_scanline < info.output_height) {
        // jpeg_read_scanlines advances output_scanline, which makes it both the loop counter and
        // the row number. With a width of 100, row 3 starts at byte 3 * 100 * 4 = 1200.
        JSAMPROW row = frame.pixels.data() + size_t(info.output_scanline) * size_t(frame.width) * 4;
        jpeg_read_scanlines(&info, &row, 1);
    }
    jpeg_finish_decompress(&info);
}

PictureResult DecodeJpeg(std::span<const uint8_t> file) {
    // Everything libjpeg or the jump changes lives on the heap, never in this frame's
    // locals, whose values a longjmp would leave undefined.
    const std::unique_ptr<JpegState> state = std::make_unique<JpegState>();
    // jpeg_std_error fills in the whole manager, so the two replacements below must come after it.
    // jpeg_create_decompress clears the info structure but keeps err and client_data, which is why
    // they can be set first.
    state->info.err = jpeg_std_error(&state->manager);
    state->info.client_data = state.get();
    state->manager.error_exit = JpegExit;
    state->manager.emit_message = JpegQuiet;  // warnings about damaged data are not printed
    jpeg_create_decompress(&state->info);
    // setjmp gives 0 when first called and 1 when JpegExit jumps back, so this branch runs only
    // after a fatal libjpeg error.
    if (setjmp(state->jump)) {
        jpeg_destroy_decompress(&state->info);
        return Failure(std::string("damaged JPEG file: ") + state->message);
    }
    ReadJpeg(*state, file);
    jpeg_destroy_decompress(&state->info);
    if (state->tooLarge) return Failure("JPEG picture too large");
    Picture picture;
    picture.width = state->frame.width;
    picture.height = state->frame.height;
    picture.frames.push_back(std::move(state->frame));
    return {std::move(picture), {}};
}

// ---------------------------------------------------------------------------------
// GIF: the records are read one by one (rather than slurped) so that each frame's size
// is checked before its pixels are allocated.

struct GifSource {
    std::span<const uint8_t> file;
    size_t at = 0;
};

int GifRead(GifFileType* gif, GifByteType* out, int length) {
    GifSource& source = *static_cast<GifSource*>(gif->UserData);
    // `at` never passes the end of the file, so the subtraction cannot wrap. Near the end fewer
    // bytes than requested are returned, which giflib reports as a read error.
    const size_t n = std::min(size_t(length), source.file.size() - source.at);
    std::memcpy(out, source.file.data() + source.at, n);
    source.at += n;
    return int(n);
}

std::string GifFailure(int code) {
    const char* text = GifErrorString(code);
    return std::string("damaged GIF file: ") + (text ? text : "unknown error");
}

// The rows of the current image into `indices`, in picture order.
bool ReadGifRows(GifFileType* gif, std::vector<GifPixelType>& indices) {
    const int width = gif->Image.Width, height = gif->Image.Height;
    if (!gif->Image.Interlace) {
        for (int y = 0; y < height; ++y) {
            if (DGifGetLine(gif, indices.data() + size_t(y) * size_t(width), width) != GIF_OK) return false;
        }
        return true;
    }
    // Interlaced rows arrive in four passes. For a height of 10 the order is 0, 8, then 4, then 2,
    // 6, then 1, 3, 5, 7, 9, and each row is written to its final place.
    static const int kStart[4] = {0, 4, 2, 1}, kStep[4] = {8, 8, 4, 2};
    for (int pass = 0; pass < 4; ++pass) {
        for (int y = kStart[pass]; y < height; y += kStep[pass]) {
            if (DGifGetLine(gif, indices.data() + size_t(y) * size_t(width), width) != GIF_OK) return false;
        }
    }
    return true;
}

PictureResult ReadGif(GifFileType* gif) {
    Picture picture;
    picture.width = gif->SWidth;
    picture.height = gif->SHeight;
    // A side of 0 counts as 1, since a zero product would let any number of frames pass the limit
    // below. With the 2^26 limit, a 4000 x 4000 screen allows four frames (64,000,000 pixels) and
    // the fifth is refused.
    const uint64_t screen = uint64_t(std::max(picture.width, 1)) * uint64_t(std::max(picture.height, 1));
    GraphicsControlBlock control{};
    bool haveControl = false;
    for (;;) {
        GifRecordType type;
        // A failure at any record rejects the whole file, including frames already decoded.
        if (DGifGetRecordType(gif, &type) != GIF_OK) return Failure(GifFailure(gif->Error));
        if (type == TERMINATE_RECORD_TYPE) break;
        if (type == EXTENSION_RECORD_TYPE) {
            int code = 0;
            GifByteType* block = nullptr;
            if (DGifGetExtension(gif, &code, &block) != GIF_OK) return Failure(GifFailure(gif->Error));
            // block[0] holds the length of the data that starts at block + 1. If the data cannot
            // be parsed, haveControl becomes false and the next frame is treated as having no
            // control extension.
            if (code == GRAPHICS_EXT_FUNC_CODE && block && block[0] >= 4) {
                haveControl = DGifExtensionToGCB(block[0], block + 1, &control) == GIF_OK;
            }
            // The remaining sub-blocks must be consumed, or the next record type would be read
            // from the middle of this extension.
            while (block) {
                if (DGifGetExtensionNext(gif, &block) != GIF_OK) return Failure(GifFailure(gif->Error));
            }
            continue;
        }
        if (type != IMAGE_DESC_RECORD_TYPE) continue;
        if (DGifGetImageDesc(gif) != GIF_OK) return Failure(GifFailure(gif->Error));
        const GifImageDesc& desc = gif->Image;
        // Every frame becomes a copy of the whole screen above this layer.
        if (TooLarge(desc.Width, desc.Height) || screen * (picture.frames.size() + 1) > kMaxPicturePixels) {
            return Failure("GIF picture too large");
        }
        // A frame's own colour table takes precedence over the one shared by the file.
        const ColorMapObject* colours = desc.ColorMap ? desc.ColorMap : gif->SColorMap;
        if (!colours) return Failure("damaged GIF file: a frame without colours");
        std::vector<GifPixelType> indices(size_t(desc.Width) * size_t(desc.Height));
        if (!ReadGifRows(gif, indices)) return Failure(GifFailure(gif->Error));

        PictureFrame frame;
        frame.left = desc.Left;
        frame.top = desc.Top;
        frame.width = desc.Width;
        frame.height = desc.Height;
        // `control` keeps its old contents between frames, so it is consulted only when
        // haveControl is set.
        frame.transparent = haveControl && control.TransparentColor != NO_TRANSPARENT_COLOR;
        frame.disposal = haveControl ? control.DisposalMode : kDisposalNone;
        // resize fills the bytes with 0, which is what leaves a pixel black when its index has no
        // colour.
        frame.pixels.resize(indices.size() * 4);
        for (size_t i = 0; i < indices.size(); ++i) {
            uint8_t* p = &frame.pixels[i * 4];
            // An index beyond the colour table is drawn black, as decoders commonly do.
            if (indices[i] < colours->ColorCount) {
                const GifColorType& c = colours->Colors[indices[i]];
                p[0] = c.Blue, p[1] = c.Green, p[2] = c.Red;
            }
            p[3] = frame.transparent && indices[i] == control.TransparentColor ? 0 : 255;
        }
        picture.frames.push_back(std::move(frame));
        haveControl = false;  // a graphic control extension belongs to the next frame only
    }
    if (picture.frames.empty()) return Failure("GIF file without a picture");
    return {std::move(picture), {}};
}

PictureResult DecodeGif(std::span<const uint8_t> file) {
    // giflib reads through this local during the calls below, so it must outlive `gif`. ReadGif
    // never closes the handle, which lets all its return paths share the one close here.
    GifSource source{file};
    int error = 0;
    GifFileType* gif = DGifOpen(&source, GifRead, &error);
    if (!gif) return Failure(GifFailure(error));
    PictureResult result = ReadGif(gif);
    DGifCloseFile(gif, &error);
    return result;
}

bool StartsWith(std::span<const uint8_t> file, std::initializer_list<uint8_t> magic) {
    // The size is compared first so that a file shorter than the signature is a mismatch and is
    // not read past its end.
    return file.size() >= magic.size() && std::equal(magic.begin(), magic.end(), file.begin());
}

}  // namespace

PictureResult DecodePicture(std::span<const uint8_t> file) {
    if (StartsWith(file, {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'})) return DecodePng(file);
    if (StartsWith(file, {0xFF, 0xD8, 0xFF})) return DecodeJpeg(file);
    if (StartsWith(file, {'G', 'I', 'F', '8'})) return DecodeGif(file);
    return Failure("not a picture file of a known kind");
}

}  // namespace quillon::platform
