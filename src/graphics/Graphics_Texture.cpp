/*
 * Keeps the device's images in a table of reusable slots, prepares bitmaps for upload and draws
 * slots as textured quads. TextureFromImage pairs CreateTexture with FillTexture, and the drawing
 * functions find their slot through GetTexture, doing nothing when the id is free. They differ in
 * the box and texture coordinates they work out, and all end in DrawQuad. The table is one shared
 * static: an id stays good until FreeTexture or ForgetTextures, after which the same number can be
 * handed out for another image.
 */
#include "graphics/Graphics_Texture.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "graphics/Graphics_D3D.h"

namespace quillon {

RTextureTable& Textures() {
    static RTextureTable table;
    return table;
}

int32_t CreateTexture(int32_t width, int32_t height, bool renderTarget) {
    platform::Renderer* renderer = Device();
    if (!renderer) return -1;
    std::vector<RTexture>& slots = Textures().slots;
    const auto free = std::find_if(slots.begin(), slots.end(), [](const RTexture& t) { return !t.used; });
    // With no free slot, find_if returns the end and id is one past the last slot. The table grows
    // only after the device has made the texture, so a refusal leaves it unchanged.
    const size_t id = size_t(free - slots.begin());
    const platform::TextureHandle texture = renderer->CreateTexture(width, height, renderTarget);
    if (texture == 0) return -1;
    if (id == slots.size()) slots.emplace_back();
    slots[id] = RTexture{texture, width, height, width, height, true};
    return int32_t(id);
}

bool FillTexture(int32_t id, std::span<const uint8_t> pixels) {
    const RTexture* slot = GetTexture(id);
    // The device receives a bare pointer without a length, so the count must match exactly: a 4 x
    // 2 image needs 32 bytes.
    if (!slot || pixels.size() != size_t(slot->width) * size_t(slot->height) * 4) return false;
    return Device()->FillTexture(slot->texture, slot->width, slot->height, pixels.data());
}

int32_t TextureFromImage(const TBitmap32& image) {
    const int32_t id = CreateTexture(image.width, image.height, false);
    if (id < 0) return -1;
    if (!FillTexture(id, image.pixels)) {
        // Gives the slot and its device texture back, or a failed upload would hold both until
        // ForgetTextures.
        FreeTexture(id);
        return -1;
    }
    return id;
}

int32_t TextureFromAlphaMap(int32_t width, int32_t height, std::span<const uint8_t> alpha) {
    // Signs are checked before the casts, which would turn a negative size into a huge one.
    if (width < 1 || height < 1 || alpha.size() != size_t(width) * size_t(height)) return -1;
    TBitmap32 image(width, height);
    for (size_t i = 0; i < alpha.size(); ++i) {
        image.pixels[i * 4] = image.pixels[i * 4 + 1] = image.pixels[i * 4 + 2] = 255;
        image.pixels[i * 4 + 3] = alpha[i];
    }
    return TextureFromImage(image);
}

void FreeTexture(int32_t id) {
    // The table itself is not const, so removing the const that GetTexture adds is legal here.
    RTexture* slot = const_cast<RTexture*>(GetTexture(id));
    if (!slot) return;
    // Without a device there is no handle to give back, yet the slot is still emptied for reuse.
    if (Device()) Device()->FreeTexture(slot->texture);
    *slot = RTexture{};
}

bool TextureExists(int32_t id) { return GetTexture(id) != nullptr; }

const RTexture* GetTexture(int32_t id) {
    const std::vector<RTexture>& slots = Textures().slots;
    if (id < 0 || size_t(id) >= slots.size() || !slots[size_t(id)].used) return nullptr;
    // Points into the vector, so it must not be kept across a CreateTexture, which may grow the
    // table and move the slots.
    return &slots[size_t(id)];
}

void ForgetTextures() {
    // Slots go one by one so that a device still present gets its handles back; clearing
    // afterwards makes ids start from 0 again.
    for (int32_t id = 0; id < int32_t(Textures().slots.size()); ++id) FreeTexture(id);
    Textures().slots.clear();
}

uint32_t DeviceColour(int64_t colour, double alpha) {
    const double a = 255 * alpha;
    // Alpha outside 0..1 is held at the ends, as 2 gives 255 and -1 gives 0; an alpha of 0.5 is
    // 127.5 and rounds to 128.
    const uint32_t a8 = a < 0 ? 0 : a > 255 ? 255 : uint32_t(RoundHalfEven(a));
    const uint32_t c = uint32_t(colour);
    // Red and blue change places: 0x00112233 at alpha 1 becomes 0xFF332211.
    return (a8 << 24) | ((c & 0xFF) << 16) | (c & 0xFF00) | ((c >> 16) & 0xFF);
}

namespace {

// Corners top-left, top-right, bottom-right, bottom-left relative to (x, y), turned by
// the angle about (x, y), drawn as a fan of two triangles.
void DrawQuad(const RTexture& slot, double x, double y, const std::array<double, 4>& box, double angle,
              const std::array<float, 4>& uv, const QuadColours& colours) {
    // Both box and uv are ordered left, top, right, bottom. Positions, u, v and colours must list
    // the corners in one order, or the image would twist.
    const double corners[4][2] = {{box[0], box[1]}, {box[2], box[1]}, {box[2], box[3]}, {box[0], box[3]}};
    const float u[4] = {uv[0], uv[2], uv[2], uv[0]};
    const float v[4] = {uv[1], uv[1], uv[3], uv[3]};
    const uint32_t c[4] = {colours.top_left, colours.top_right, colours.bottom_right, colours.bottom_left};
    const double a = angle * std::numbers::pi / 180;
    // Turns below 0.001 radians, about 0.06 degrees, are skipped, so an upright quad keeps its
    // plain sums.
    const bool turned = std::fabs(a) >= 0.001;
    const double cs = std::cos(a), sn = std::sin(a);
    platform::RVertex vertices[4];
    for (int i = 0; i < 4; ++i) {
        const double px = corners[i][0], py = corners[i][1];
        const double vx = turned ? x + px * cs + py * sn : x + px;
        const double vy = turned ? y - px * sn + py * cs : y + py;
        vertices[i] = {float(vx), float(vy), 0, c[i], u[i], v[i]};
    }
    // The setting stays off after this call, so code that wants repeating must set it again before
    // it draws.
    DeviceState().address_repeat = false;
    DrawVertices(platform::PrimitiveKind::TriangleFan, vertices, slot.texture);
}

std::array<float, 4> WholeImage(const RTexture& slot) {
    return {0, 0, float(double(slot.width) / slot.tex_width), float(double(slot.height) / slot.tex_height)};
}

}  // namespace

void DrawTexture(int32_t id, double x, double y) {
    DrawTextureTransformed(id, x, y, 1, 1, 0, 0xFFFFFFFF, 0, 0);
}

void DrawTextureTransformed(int32_t id, double x, double y, double xscale, double yscale, double angle,
                            uint32_t colour, double xorigin, double yorigin) {
    const RTexture* slot = GetTexture(id);
    if (!slot) return;
    // The origin is scaled with the image: scale 2, origin 8 and width 16 span -16.5 to 15.5
    // around x. A negative scale puts right before left, which mirrors the image.
    const double left = -xscale * xorigin - 0.5, top = -yscale * yorigin - 0.5;
    DrawQuad(*slot, x, y, {left, top, xscale * slot->width + left, yscale * slot->height + top}, angle,
             WholeImage(*slot), QuadColours::All(colour));
}

void DrawTexturePart(int32_t id, double left, double top, double width, double height, double x, double y,
                     double xscale, double yscale, double angle, const QuadColours& colours) {
    const RTexture* slot = GetTexture(id);
    if (!slot) return;
    // Dividing by the texture's size, not the image's, keeps the part right when the two differ.
    const std::array<float, 4> uv = {float(left / slot->tex_width), float(top / slot->tex_height),
                                     float((left + width) / slot->tex_width), float((top + height) / slot->tex_height)};
    // Here (x, y) is the part's own top-left corner and the pivot; a caller with an origin shifts
    // the point first, as DrawGlyph does.
    DrawQuad(*slot, x, y, {-0.5, -0.5, xscale * width - 0.5, yscale * height - 0.5}, angle, uv, colours);
}

void DrawTextureTiled(int32_t id, double x, double y, double xscale, double yscale, uint32_t colour,
                      double xorigin, double yorigin, const TileCover& cover) {
    const RTexture* slot = GetTexture(id);
    if (!slot) return;
    const int64_t sw = RoundHalfEven(slot->width * xscale), sh = RoundHalfEven(slot->height * yscale);
    // A step of 0 would never end the loops below. A negative scale gives a negative step, so such
    // tiles are not drawn.
    if (sw < 1 || sh < 1) return;
    // The first tile at or before the cover's edge, on the grid through (x, y).
    const auto start = [](double position, int64_t size, bool tiled, double coverStart) {
        int64_t p = RoundHalfEven(position);
        if (tiled) {
            // Position 70 with size 32 reduces to 6 and then steps back to -26. For a cover
            // starting at 100, the loop then advances to 70, whose tile ends at 102.
            p -= (p / size) * size;
            if (p >= 1) p -= size;
            while (coverStart > double(p + size)) p += size;
        }
        return p;
    };
    const int64_t firstX = start(x, sw, cover.horizontal, cover.left);
    const int64_t firstY = start(y, sh, cover.vertical, cover.top);
    for (int64_t tx = firstX; tx < cover.left + cover.width; tx += sw) {
        for (int64_t ty = firstY; ty < cover.top + cover.height; ty += sh) {
            DrawTextureTransformed(id, double(tx), double(ty), xscale, yscale, 0, colour, xorigin, yorigin);
            // A direction that is not tiled gets a single tile at its rounded position, or none
            // when that lies at or past the cover's far edge.
            if (!cover.vertical) break;
        }
        if (!cover.horizontal) break;
    }
}

void RemoveBackground(TBitmap32& image, int32_t tolerance) {
    if (image.width < 1 || image.height < 1) return;
    // Rows run from the top, so the bottom-left pixel starts the last row: byte 12 in an image of
    // 3 x 2.
    const size_t keyAt = size_t(image.height - 1) * size_t(image.width) * 4;
    const uint8_t key[3] = {image.pixels[keyAt], image.pixels[keyAt + 1], image.pixels[keyAt + 2]};
    for (size_t i = 0; i < image.pixels.size(); i += 4) {
        uint8_t* p = &image.pixels[i];
        // The bytes are promoted to int, so 10 - 20 is -10 and does not wrap round.
        if (std::abs(p[0] - key[0]) > tolerance || std::abs(p[1] - key[1]) > tolerance ||
            std::abs(p[2] - key[2]) > tolerance) {
            continue;
        }
        p[0] = key[0], p[1] = key[1], p[2] = key[2], p[3] = 0;
    }
}

namespace {
uint8_t* PixelAt(TBitmap32& image, int32_t x, int32_t y) {
    return &image.pixels[(size_t(y) * size_t(image.width) + size_t(x)) * 4];
}
}  // namespace

void SmoothEdges(TBitmap32& image) {
    for (int32_t y = 0; y < image.height; ++y) {
        for (int32_t x = 0; x < image.width; ++x) {
            if (PixelAt(image, x, y)[3] != 0) continue;
            for (int32_t ny = std::max(y - 1, 0); ny <= std::min(y + 1, image.height - 1); ++ny) {
                for (int32_t nx = std::max(x - 1, 0); nx <= std::min(x + 1, image.width - 1); ++nx) {
                    uint8_t& alpha = PixelAt(image, nx, ny)[3];
                    // The loss adds up: 255 beside three clear pixels ends at 159. The test above
                    // stops the byte wrapping below 0. A pixel lowered from 32 to 0 before the
                    // scan reaches it counts as clear in its turn.
                    if (alpha >= 32) alpha = uint8_t(alpha - 32);
                }
            }
        }
    }
}

void BleedColours(TBitmap32& image) {
    const auto opaque = [&](int32_t x, int32_t y) -> const uint8_t* {
        if (x < 0 || y < 0 || x >= image.width || y >= image.height) return nullptr;
        const uint8_t* p = PixelAt(image, x, y);
        return p[3] != 0 ? p : nullptr;
    };
    for (int32_t y = 0; y < image.height; ++y) {
        for (int32_t x = 0; x < image.width; ++x) {
            uint8_t* p = PixelAt(image, x, y);
            if (p[3] != 0) continue;
            const uint8_t* from = opaque(x - 1, y);
            if (!from) from = opaque(x + 1, y);
            if (!from) from = opaque(x, y - 1);
            if (!from) from = opaque(x, y + 1);
            // Alpha remains 0, so a filled pixel is never a source for the next one and colour
            // spreads by one pixel only.
            if (from) p[0] = from[0], p[1] = from[1], p[2] = from[2];
        }
    }
}

void PrepareImage(TBitmap32& image, bool removeBackground, bool smooth) {
    // Removal comes first because the later steps look for the alpha 0 it creates. Bleeding comes
    // last so that it takes colours only from pixels that still have alpha after smoothing.
    if (removeBackground) RemoveBackground(image, 0);
    if (smooth) SmoothEdges(image);
    if (removeBackground) BleedColours(image);
}

}  // namespace quillon
