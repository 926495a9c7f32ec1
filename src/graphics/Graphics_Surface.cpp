/*
 * Keeps a table of surfaces, textures that can be drawn into, and addresses them by slot number.
 * At most one is the current target, recorded in the table; switching it also sets the viewport
 * and projection, so the device and the record must change together. The rest reads pixels back,
 * copies rectangles between surfaces and saves pictures as PNG or BMP. Functions that need the
 * device do nothing or report failure without one.
 */
#include "graphics/Graphics_Surface.h"

#include <algorithm>
#include <string_view>

#include "graphics/Graphics_D3D.h"
#include "graphics/Graphics_Texture.h"
#include "platform/Platform_File.h"
#include "platform/Platform_Path.h"

namespace quillon {

RSurfaceTable& Surfaces() {
    static RSurfaceTable table;
    return table;
}

// Takes the first free slot, so the number of a freed surface can come back for a new one. The
// texture is made before the table changes; if that fails the result is -1 and the table stays as
// it was.
int32_t CreateSurface(int32_t width, int32_t height) {
    std::vector<RSurface>& slots = Surfaces().slots;
    const auto free = std::find_if(slots.begin(), slots.end(), [](const RSurface& s) { return !s.used; });
    const size_t id = size_t(free - slots.begin());
    const int32_t texture = CreateTexture(width, height, true);
    if (texture < 0) return -1;
    if (id == slots.size()) slots.emplace_back();
    slots[id] = RSurface{texture, width, height, true};
    return int32_t(id);
}

// Null for a number out of range or a freed slot. The pointer goes stale when CreateSurface
// enlarges the table, so it should not be kept.
const RSurface* GetSurface(int32_t id) {
    const std::vector<RSurface>& slots = Surfaces().slots;
    if (id < 0 || size_t(id) >= slots.size() || !slots[size_t(id)].used) return nullptr;
    return &slots[size_t(id)];
}

void FreeSurface(int32_t id) {
    const RSurface* surface = GetSurface(id);
    if (!surface) return;
    // The device must stop drawing into the texture before it is freed.
    if (Surfaces().target == id) ResetSurfaceTarget();
    FreeTexture(surface->texture_id);
    // The slot is emptied rather than erased, so the other surfaces keep their numbers.
    Surfaces().slots[size_t(id)] = RSurface{};
}

void FreeAllSurfaces() {
    for (int32_t id = 0; id < int32_t(Surfaces().slots.size()); ++id) FreeSurface(id);
    Surfaces().slots.clear();
}

int32_t CurrentSurfaceTarget() { return Surfaces().target; }

// Gives 0 for an unknown surface, the same value that SetTarget takes for the screen.
platform::TextureHandle SurfaceTargetHandle(int32_t id) {
    const RSurface* surface = GetSurface(id);
    const RTexture* texture = surface ? GetTexture(surface->texture_id) : nullptr;
    return texture ? texture->texture : 0;
}

bool SetSurfaceTarget(int32_t id) {
    platform::Renderer* renderer = Device();
    const RSurface* surface = GetSurface(id);
    if (!renderer || !surface) return false;
    if (Surfaces().target == id) return true;
    // Going back to the screen first means that, if the device refuses the new target, the table
    // already says that no surface is set.
    if (Surfaces().target >= 0) ResetSurfaceTarget();
    if (!renderer->SetTarget(SurfaceTargetHandle(id))) return false;
    // Makes one drawing unit one pixel of the surface, with its top-left corner at 0, 0.
    SetViewport(0, 0, surface->width, surface->height);
    SetProjection(0, 0, surface->width, surface->height, 0);
    Surfaces().target = id;
    return true;
}

bool ResetSurfaceTarget() {
    platform::Renderer* renderer = Device();
    if (!renderer) return false;
    if (Surfaces().target < 0) return true;
    renderer->SetTarget(0);
    const RDeviceState& device = DeviceState();
    // Covers the whole device; a viewport or projection in force before the surface was set is not
    // brought back.
    SetViewport(0, 0, device.device_w, device.device_h);
    SetProjection(0, 0, device.device_w, device.device_h, 0);
    Surfaces().target = -1;
    return true;
}

bool ReadSurface(int32_t id, int32_t x, int32_t y, int32_t width, int32_t height, TBitmap32& image) {
    platform::Renderer* renderer = Device();
    const RSurface* surface = GetSurface(id);
    if (!renderer || !surface) return false;
    x = std::max(x, 0);
    y = std::max(y, 0);
    // Cuts the area at the right and bottom edges: 50 columns from x = 90 of a surface 100 wide
    // become 10.
    width = std::min(width, surface->width - x);
    height = std::min(height, surface->height - y);
    if (width < 1 || height < 1) return false;
    const int32_t previous = Surfaces().target;
    // Only the device's target is switched for the reading. The table, viewport and projection
    // stay untouched, and the former target returns even when the reading fails.
    renderer->SetTarget(SurfaceTargetHandle(id));
    TBitmap32 result(width, height);
    const bool read = renderer->ReadPixels(x, y, width, height, result.pixels);
    renderer->SetTarget(previous >= 0 ? SurfaceTargetHandle(previous) : 0);
    if (!read) return false;
    // The caller's picture changes only on success, and takes the size of the clipped area.
    image = std::move(result);
    return true;
}

namespace {

// Ignores case and looks at the last four characters only.
bool HasPngExtension(const std::string& fileName) {
    if (fileName.size() < 4) return false;
    std::string extension = fileName.substr(fileName.size() - 4);
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return char(std::tolower(c)); });
    return extension == ".png";
}

// Lowest byte first, whatever the machine's own order: 54 in four bytes is 54, 0, 0, 0.
void PutLittleEndian(std::vector<uint8_t>& out, uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) out.push_back(uint8_t(value >> (8 * i)));
}

// A 32-bit Windows bitmap, rows from the bottom.
bool WriteBmpFile(const std::filesystem::path& path, const TBitmap32& image) {
    const uint32_t pixelBytes = uint32_t(image.pixels.size());
    std::vector<uint8_t> file;
    // 54 is the 14-byte file header plus the 40-byte information header, and so also the offset of
    // the pixels.
    file.reserve(54 + pixelBytes);
    file.push_back('B');
    file.push_back('M');
    PutLittleEndian(file, 54 + pixelBytes, 4);
    PutLittleEndian(file, 0, 4);
    PutLittleEndian(file, 54, 4);
    PutLittleEndian(file, 40, 4);
    PutLittleEndian(file, uint32_t(image.width), 4);
    // A positive height tells readers that the bottom row comes first, which the loop below must
    // match.
    PutLittleEndian(file, uint32_t(image.height), 4);
    PutLittleEndian(file, 1, 2);
    PutLittleEndian(file, 32, 2);
    PutLittleEndian(file, 0, 4);  // uncompressed
    PutLittleEndian(file, pixelBytes, 4);
    PutLittleEndian(file, 2835, 4);  // 72 dots per inch
    PutLittleEndian(file, 2835, 4);
    PutLittleEndian(file, 0, 4);
    PutLittleEndian(file, 0, 4);
    // At four bytes a pixel each row is a multiple of four long, as the format demands, so no
    // padding is needed.
    const size_t row = size_t(image.width) * 4;
    for (int32_t y = image.height - 1; y >= 0; --y) {
        const auto start = image.pixels.begin() + ptrdiff_t(size_t(y) * row);
        file.insert(file.end(), start, start + ptrdiff_t(row));
    }
    return platform::ReplaceFile(path, std::string_view(reinterpret_cast<const char*>(file.data()), file.size()));
}

}  // namespace

// Any name that does not end in .png gets a bitmap file. `opaque` matters only for PNG; the bitmap
// is written with the alpha bytes as they are.
bool SaveImageFile(const std::string& fileName, const TBitmap32& image, bool opaque) {
    if (!HasPngExtension(fileName)) return WriteBmpFile(platform::ResolvePath(fileName), image);
    if (!opaque) return image.SavePng(platform::ResolvePath(fileName).string());
    // Works on a copy, because the caller's picture must keep its alpha.
    TBitmap32 filled = image;
    for (size_t i = 3; i < filled.pixels.size(); i += 4) filled.pixels[i] = 255;
    return filled.SavePng(platform::ResolvePath(fileName).string());
}

// Writes no file when the capture fails. Saved opaque, so alpha left in the screen's pixels does
// not make the PNG see-through.
bool SaveScreenImage(const std::string& fileName, int32_t x, int32_t y, int32_t width, int32_t height) {
    TBitmap32 image;
    return CaptureScreen(x, y, width, height, image) && SaveImageFile(fileName, image, true);
}

void CopySurface(int32_t dest, int64_t x, int64_t y, int32_t src, int64_t xs, int64_t ys, int64_t ws, int64_t hs) {
    const RSurface* to = GetSurface(dest);
    const RSurface* from = GetSurface(src);
    if (!to || !from || !Device()) return;
    // Clipping moves both rectangles together to keep the pixels matched: x = -5, xs = 0, ws = 20
    // becomes x = 0, xs = 5, ws = 15.
    if (x < 0) { xs -= x; ws += x; x = 0; }
    if (y < 0) { ys -= y; hs += y; y = 0; }
    ws = std::min<int64_t>(ws, to->width - x);
    hs = std::min<int64_t>(hs, to->height - y);
    // The same from the source side. It moves x only to the right and shortens the width by as
    // much, so the right edge stays inside the destination.
    if (xs < 0) { x -= xs; ws += xs; xs = 0; }
    if (ys < 0) { y -= ys; hs += ys; ys = 0; }
    ws = std::min<int64_t>(ws, from->width - xs);
    hs = std::min<int64_t>(hs, from->height - ys);
    if (ws < 1 || hs < 1) return;
    // After clipping, all values lie within the sizes of the two surfaces, so they fit into 32
    // bits.
    Device()->CopyRectangle(SurfaceTargetHandle(src), int32_t(xs), int32_t(ys), int32_t(ws), int32_t(hs),
                            SurfaceTargetHandle(dest), int32_t(x), int32_t(y));
}

}  // namespace quillon
