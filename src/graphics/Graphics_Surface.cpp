#include "graphics/Graphics_Surface.h"

#include <algorithm>
#include <fstream>

#include "code/RValue.h"
#include "debug/Code_Error.h"
#include "graphics/Graphics_D3D.h"
#include "graphics/Graphics_Texture.h"
#include "library/Function_File.h"
#include "platform/Platform_Image.h"
#include "platform/Platform_Path.h"

namespace quillon {

RSurfaceTable& Surfaces() {
    static RSurfaceTable table;
    return table;
}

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

const RSurface* GetSurface(int32_t id) {
    const std::vector<RSurface>& slots = Surfaces().slots;
    if (id < 0 || size_t(id) >= slots.size() || !slots[size_t(id)].used) return nullptr;
    return &slots[size_t(id)];
}

void FreeSurface(int32_t id) {
    const RSurface* surface = GetSurface(id);
    if (!surface) return;
    if (Surfaces().target == id) ResetSurfaceTarget();
    FreeTexture(surface->texture_id);
    Surfaces().slots[size_t(id)] = RSurface{};
}

void FreeAllSurfaces() {
    for (int32_t id = 0; id < int32_t(Surfaces().slots.size()); ++id) FreeSurface(id);
    Surfaces().slots.clear();
}

int32_t CurrentSurfaceTarget() { return Surfaces().target; }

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
    if (Surfaces().target >= 0) ResetSurfaceTarget();
    if (!renderer->SetTarget(SurfaceTargetHandle(id))) return false;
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
    width = std::min(width, surface->width - x);
    height = std::min(height, surface->height - y);
    if (width < 1 || height < 1) return false;
    const int32_t previous = Surfaces().target;
    renderer->SetTarget(SurfaceTargetHandle(id));
    TBitmap32 result(width, height);
    const bool read = renderer->ReadPixels(x, y, width, height, result.pixels);
    renderer->SetTarget(previous >= 0 ? SurfaceTargetHandle(previous) : 0);
    if (!read) return false;
    image = std::move(result);
    return true;
}

namespace {

bool HasPngExtension(const std::string& fileName) {
    if (fileName.size() < 4) return false;
    std::string extension = fileName.substr(fileName.size() - 4);
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return char(std::tolower(c)); });
    return extension == ".png";
}

void PutLittleEndian(std::vector<uint8_t>& out, uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) out.push_back(uint8_t(value >> (8 * i)));
}

// A 32-bit Windows bitmap, rows from the bottom.
bool WriteBmpFile(const std::filesystem::path& path, const TBitmap32& image) {
    const uint32_t pixelBytes = uint32_t(image.pixels.size());
    std::vector<uint8_t> file;
    file.reserve(54 + pixelBytes);
    file.push_back('B');
    file.push_back('M');
    PutLittleEndian(file, 54 + pixelBytes, 4);
    PutLittleEndian(file, 0, 4);
    PutLittleEndian(file, 54, 4);
    PutLittleEndian(file, 40, 4);
    PutLittleEndian(file, uint32_t(image.width), 4);
    PutLittleEndian(file, uint32_t(image.height), 4);
    PutLittleEndian(file, 1, 2);
    PutLittleEndian(file, 32, 2);
    PutLittleEndian(file, 0, 4);  // uncompressed
    PutLittleEndian(file, pixelBytes, 4);
    PutLittleEndian(file, 2835, 4);  // 72 dots per inch
    PutLittleEndian(file, 2835, 4);
    PutLittleEndian(file, 0, 4);
    PutLittleEndian(file, 0, 4);
    const size_t row = size_t(image.width) * 4;
    for (int32_t y = image.height - 1; y >= 0; --y) {
        const auto start = image.pixels.begin() + ptrdiff_t(size_t(y) * row);
        file.insert(file.end(), start, start + ptrdiff_t(row));
    }
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(file.data()), std::streamsize(file.size()));
    return bool(out);
}

}  // namespace

bool SaveImageFile(const std::string& fileName, const TBitmap32& image, bool opaque) {
    const std::filesystem::path path = platform::ResolvePath(fileName);
    if (!HasPngExtension(fileName)) return WriteBmpFile(path, image);
    if (!opaque) return platform::WritePngFile(path, image.width, image.height, image.pixels);
    std::vector<uint8_t> pixels = image.pixels;
    for (size_t i = 3; i < pixels.size(); i += 4) pixels[i] = 255;
    return platform::WritePngFile(path, image.width, image.height, pixels);
}

namespace {

const char* const kNoSurface = "Trying to use non-existing surface.";

// The surface of the first argument, or null after reporting.
const RSurface* SurfaceArgument(const RValue& value, int32_t& id) {
    id = int32_t(RoundToInt(value.real()));
    const RSurface* surface = GetSurface(id);
    if (!surface) ReportRuntimeError(kNoSurface, false);
    return surface;
}

double surface_create(int64_t w, int64_t h) { return CreateSurface(int32_t(w), int32_t(h)); }

void surface_free(CInstance*, CInstance*, int, RValue* args, RValue&) {
    int32_t id = 0;
    if (SurfaceArgument(args[0], id)) FreeSurface(id);
}

bool surface_exists(int64_t id) { return GetSurface(int32_t(id)) != nullptr; }

double surface_get_width(int64_t id) {
    const RSurface* s = GetSurface(int32_t(id));
    return s ? s->width : -1;
}

double surface_get_height(int64_t id) {
    const RSurface* s = GetSurface(int32_t(id));
    return s ? s->height : -1;
}

double surface_get_texture(int64_t id) {
    const RSurface* s = GetSurface(int32_t(id));
    return s ? s->texture_id : -1;
}

void surface_set_target(CInstance*, CInstance*, int, RValue* args, RValue& result) {
    int32_t id = 0;
    if (SurfaceArgument(args[0], id)) result = SetSurfaceTarget(id) ? 1.0 : 0.0;
}

bool surface_reset_target() { return ResetSurfaceTarget(); }

void surface_getpixel(CInstance*, CInstance*, int, RValue* args, RValue& result) {
    int32_t id = 0;
    TBitmap32 pixel;
    if (!SurfaceArgument(args[0], id)) return;
    if (!ReadSurface(id, int32_t(RoundToInt(args[1].real())), int32_t(RoundToInt(args[2].real())), 1, 1, pixel)) return;
    result = double(pixel.pixels[2] | (pixel.pixels[1] << 8) | (pixel.pixels[0] << 16));
}

void SaveSurface(RValue* args, int32_t x, int32_t y, int32_t w, int32_t h) {
    int32_t id = 0;
    if (!SurfaceArgument(args[0], id)) return;
    const std::string name = args[1].textCopy();
    if (name.empty()) {
        ReportRuntimeError("Trying to save surface to empty image file name.", false);
        return;
    }
    TBitmap32 image;
    if (ReadSurface(id, x, y, w, h, image)) SaveImageFile(name, image, false);
}

void surface_save(CInstance*, CInstance*, int, RValue* args, RValue&) {
    const RSurface* s = GetSurface(int32_t(RoundToInt(args[0].real())));
    SaveSurface(args, 0, 0, s ? s->width : 0, s ? s->height : 0);
}

void surface_save_part(CInstance*, CInstance*, int, RValue* args, RValue&) {
    SaveSurface(args, int32_t(RoundToInt(args[2].real())), int32_t(RoundToInt(args[3].real())),
                int32_t(RoundToInt(args[4].real())), int32_t(RoundToInt(args[5].real())));
}

void CopySurface(int32_t dest, int64_t x, int64_t y, int32_t src, int64_t xs, int64_t ys, int64_t ws, int64_t hs) {
    const RSurface* to = GetSurface(dest);
    const RSurface* from = GetSurface(src);
    if (!to || !from || !Device()) return;
    if (x < 0) { xs -= x; ws += x; x = 0; }
    if (y < 0) { ys -= y; hs += y; y = 0; }
    ws = std::min<int64_t>(ws, to->width - x);
    hs = std::min<int64_t>(hs, to->height - y);
    if (xs < 0) { x -= xs; ws += xs; xs = 0; }
    if (ys < 0) { y -= ys; hs += ys; ys = 0; }
    ws = std::min<int64_t>(ws, from->width - xs);
    hs = std::min<int64_t>(hs, from->height - ys);
    if (ws < 1 || hs < 1) return;
    Device()->CopyRectangle(SurfaceTargetHandle(src), int32_t(xs), int32_t(ys), int32_t(ws), int32_t(hs),
                            SurfaceTargetHandle(dest), int32_t(x), int32_t(y));
}

void surface_copy(int64_t dest, int64_t x, int64_t y, int64_t src) {
    const RSurface* from = GetSurface(int32_t(src));
    CopySurface(int32_t(dest), x, y, int32_t(src), 0, 0, from ? from->width : 0, from ? from->height : 0);
}

void surface_copy_part(int64_t dest, int64_t x, int64_t y, int64_t src, int64_t xs, int64_t ys, int64_t ws,
                       int64_t hs) {
    CopySurface(int32_t(dest), x, y, int32_t(src), xs, ys, ws, hs);
}

constexpr FunctionDef kSurfaceFunctions[] = {
    Def<surface_create>("surface_create"),
    {"surface_free", surface_free, 1},
    Def<surface_exists>("surface_exists"),
    Def<surface_get_width>("surface_get_width"),
    Def<surface_get_height>("surface_get_height"),
    Def<surface_get_texture>("surface_get_texture"),
    {"surface_set_target", surface_set_target, 1},
    Def<surface_reset_target>("surface_reset_target"),
    {"surface_getpixel", surface_getpixel, 3},
    {"surface_save", surface_save, 2},
    {"surface_save_part", surface_save_part, 6},
    Def<surface_copy>("surface_copy"),
    Def<surface_copy_part>("surface_copy_part"),
};

}  // namespace

std::span<const FunctionDef> SurfaceFunctions() { return kSurfaceFunctions; }

}  // namespace quillon
