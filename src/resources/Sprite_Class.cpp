/*
 * Builds sprites by three routes: the game-file record with ready-made masks, a stored sprite file
 * whose masks are computed from its images, and a picture file split into strip cells or GIF
 * frames. Each route ends its mask work with ComputeBoundingBox, so the box follows from the
 * masks. The two run-time routes also make the textures; Read does not, and leaves that to a
 * CreateTextures call. The sprite holds its textures as plain ids, which have to be freed before
 * the vector is overwritten.
 */
#include "resources/Sprite_Class.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <memory>

#include "graphics/Graphics_Texture.h"
#include "platform/Platform_Picture.h"
#include "resources/Resource_List.h"
#include "support/Support_Stream.h"

namespace quillon {

namespace {
// Image records take at least version, width and height.
constexpr size_t kMinImageBytes = 12;

// Reads a count and then that many image records. On a failed image the vector keeps its full
// size, with the images after the failing one still at their defaults, so callers must treat false
// as a failed sprite.
bool ReadImages(CStream& stream, std::vector<TBitmap32>& images) {
    int32_t count = 0;
    if (!ReadCount(stream, kMinImageBytes, count)) return false;
    images.resize(size_t(count));
    for (TBitmap32& image : images) {
        if (!image.Read(stream)) return false;
    }
    return true;
}
}  // namespace

void CSprite::Clear() {
    // Assigning a fresh sprite would drop the ids without releasing the textures behind them, so
    // they are freed first.
    FreeTextures();
    *this = CSprite();
}

void CSprite::FreeTextures() {
    for (int32_t id : textures) FreeTexture(id);
    textures.clear();
}

void CSprite::CreateTextures() {
    FreeTextures();
    // Ids are pushed in subimage order, so textures[k] belongs to subimages[k].
    for (const TBitmap32& image : subimages) textures.push_back(TextureFromImage(image));
}

namespace {
// The colour an animated GIF's frames are drawn onto: red 64, green 128, blue 0.
constexpr int64_t kGifCanvasColour = 32832;

bool IsGifName(const std::string& fileName) {
    std::string extension = std::filesystem::path(fileName).extension().string();
    // std::tolower is undefined for negative values other than EOF, so each character passes
    // through unsigned char.
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return char(std::tolower(c)); });
    return extension == ".gif";
}
}  // namespace

bool CSprite::LoadImageFile(const std::string& fileName, int32_t count, bool removeBackground, bool smooth,
                            int32_t originX, int32_t originY) {
    std::error_code error;
    if (!std::filesystem::is_regular_file(fileName, error)) return false;
    if (IsGifName(fileName)) {
        std::unique_ptr<CStream> file;
        try {
            file = CStream::FromFile(fileName);
        } catch (const StreamError&) {
            return false;
        }
        const platform::PictureResult decoded = platform::DecodePicture(file->Bytes());
        // Clear waits until the picture has decoded, which is what keeps the old sprite intact on
        // failure.
        if (!decoded.picture) return false;
        const platform::Picture& picture = *decoded.picture;
        Clear();
        const int32_t width = std::max(picture.width, 1), height = std::max(picture.height, 1);
        // One canvas is carried from frame to frame. Each subimage is taken from the whole canvas,
        // not from the frame alone, so a kept frame shows through under the next one.
        TBitmap32 canvas = TBitmap32::Canvas(width, height, kGifCanvasColour);
        for (const platform::PictureFrame& frame : picture.frames) {
            canvas.DrawFrame(frame, picture.alpha);
            TBitmap32& image = subimages.emplace_back();
            image.SetFromBitmap(canvas);
            PrepareImage(image, removeBackground, smooth);
            // Only "do not dispose" keeps the frame for the next one to draw over.
            if (frame.disposal != platform::kDisposalKeep) canvas = TBitmap32::Canvas(width, height, kGifCanvasColour);
        }
    } else {
        const int32_t n = std::max(count, 1);
        if (n > kMaxStripCount) return false;
        Clear();
        TBitmap32 strip;
        if (!strip.LoadFromFile(fileName)) return false;
        // Integer division drops the remainder: a strip 100 wide with n = 3 gives cells 33 wide
        // starting at 0, 33 and 66, and the last column is unused. With n larger than the width
        // the cells are 0 wide.
        const int32_t width = strip.width / n;
        for (int32_t k = 0; k < n; ++k) {
            TBitmap32& image = subimages.emplace_back(width, strip.height);
            image.CopyRect(strip, k * width, 0, 0, 0, width, strip.height);
            // Preparation comes before CreateTextures and BuildMasks below, since both work from
            // the subimages as they then stand.
            PrepareImage(image, removeBackground, smooth);
        }
    }
    origin_x = originX;
    origin_y = originY;
    CreateTextures();
    BuildMasks(false, MaskOptions{});
    return true;
}

bool CSprite::Read(CStream& stream) {
    Clear();
    if (stream.ReadInteger() != kSpriteRecordVersion) return false;
    origin_x = stream.ReadInteger();
    origin_y = stream.ReadInteger();
    // A damaged image or mask record would leave the rest of the record misaligned,
    // so it fails the sprite rather than being skipped.
    if (!ReadImages(stream, subimages)) return false;
    separate_masks = stream.ReadBoolean();
    if (!subimages.empty()) {
        // The number of mask records is not stored; it follows from the flag and the image count.
        // With 4 subimages, 4 masks are read when separate_masks is set and 1 otherwise.
        masks.resize(separate_masks ? subimages.size() : 1);
        for (TMask& mask : masks) {
            if (!mask.Read(stream)) return false;
        }
    }
    ComputeBoundingBox();
    return true;
}

bool CSprite::LoadStored(const std::string& fileName) {
    try {
        std::unique_ptr<CStream> file = CStream::FromFile(fileName);
        if (file->ReadInteger() != kStoredResourceMagic) return false;
        std::unique_ptr<CStream> body = file->ReadCompressed();
        if (body->ReadInteger() != kSpriteRecordVersion) return false;
        // Everything is read into a local sprite, so an early return or a StreamError leaves this
        // one untouched.
        CSprite loaded;
        loaded.origin_x = body->ReadInteger();
        loaded.origin_y = body->ReadInteger();
        if (!ReadImages(*body, loaded.subimages)) return false;
        MaskOptions options;
        options.shape = body->ReadInteger();
        options.tolerance = body->ReadInteger();
        const bool separate = body->ReadBoolean();
        options.box_kind = body->ReadInteger();
        // The manual box is stored as left, right, bottom, top, so these reads must keep that
        // order.
        options.manual.left = body->ReadInteger();
        options.manual.right = body->ReadInteger();
        options.manual.bottom = body->ReadInteger();
        options.manual.top = body->ReadInteger();
        loaded.BuildMasks(separate, options);
        // The masks are taken from the images as stored, before BleedColours gets to work on them.
        for (TBitmap32& image : loaded.subimages) BleedColours(image);
        // The old textures are freed while their ids are still known; the assignment then replaces
        // the ids with the empty list of the loaded sprite.
        FreeTextures();
        *this = std::move(loaded);
        CreateTextures();
        return true;
    } catch (const StreamError&) {
        return false;
    }
}

void CSprite::BuildMasks(bool separate, const MaskOptions& options) {
    separate_masks = separate;
    masks.clear();
    if (!subimages.empty()) {
        if (separate) {
            for (const TBitmap32& image : subimages) masks.push_back(TMask::Build(image, options));
        } else {
            masks.push_back(TMask::Build(subimages.front(), options));
            // The first image starts the shared mask and each later one is merged into it, so a
            // single mask serves every subimage.
            for (size_t i = 1; i < subimages.size(); ++i) masks.front().Merge(subimages[i], options);
        }
    }
    ComputeBoundingBox();
}

void CSprite::ComputeBoundingBox() {
    // The test on masks also protects the front() call below, which needs at least one element.
    if (subimages.empty() || masks.empty()) {
        bbox_left = bbox_top = bbox_right = bbox_bottom = 0;
        return;
    }
    if (!separate_masks) {
        const TMask& mask = masks.front();
        bbox_left = mask.left;
        bbox_top = mask.top;
        bbox_right = mask.right;
        bbox_bottom = mask.bottom;
        return;
    }
    // The edges start at the opposite sides so that the masks can pull them outwards. For a 32 x
    // 32 sprite left starts at 31 and right at 0; masks spanning 4 to 20 and 6 to 25 then give
    // left 4 and right 25.
    bbox_left = Width() - 1;
    bbox_top = Height() - 1;
    bbox_right = 0;
    bbox_bottom = 0;
    for (const TMask& mask : masks) {
        bbox_left = std::min(bbox_left, mask.left);
        bbox_top = std::min(bbox_top, mask.top);
        bbox_right = std::max(bbox_right, mask.right);
        bbox_bottom = std::max(bbox_bottom, mask.bottom);
    }
}

}  // namespace quillon
