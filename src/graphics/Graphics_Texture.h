// Textures: one table of numbered slots (the scripts' texture ids, reused lowest
// first) holding every image on the device, the resource textures made at start-up,
// the texture settings, and the textured-quad shapes that sprites, backgrounds,
// surfaces, fonts and particles are drawn with.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "graphics/BM32_Bitmap.h"
#include "platform/Platform_Renderer.h"

namespace quillon {

struct RTexture {
    platform::TextureHandle texture = 0;
    int32_t width = 0, height = 0;          // the image put into it
    int32_t tex_width = 0, tex_height = 0;  // the texture as the device made it
    bool used = false;
};

struct RTextureTable {
    std::vector<RTexture> slots;
};
RTextureTable& Textures();

// A slot for a new texture (-1 when the device cannot make it).
int32_t CreateTexture(int32_t width, int32_t height, bool renderTarget);
// Pixels of the slot's image size, bytes blue, green, red, alpha, rows from the top.
bool FillTexture(int32_t id, std::span<const uint8_t> pixels);
int32_t TextureFromImage(const TBitmap32& image);
// White pixels whose alpha is the byte of the map (width x height bytes, row by row);
// font glyph sheets are made so.
int32_t TextureFromAlphaMap(int32_t width, int32_t height, std::span<const uint8_t> alpha);
void FreeTexture(int32_t id);
bool TextureExists(int32_t id);
const RTexture* GetTexture(int32_t id);  // null for a free or unknown id
// Frees every slot (the device is gone or made again).
void ForgetTextures();

// Image preparation, done on an image loaded from a file or taken at run time before
// its texture is made (images in the game file come prepared).
// Every pixel whose red, green and blue each lie within `tolerance` of the bottom-left
// pixel's takes that pixel's colour and alpha 0.
void RemoveBackground(TBitmap32& image, int32_t tolerance);
// Every pixel of alpha 0 takes 32 off the alpha (where it is at least 32) of each pixel
// in the 3 x 3 block around it, row by row, so later pixels see earlier changes.
void SmoothEdges(TBitmap32& image);
// Every pixel of alpha 0 takes the colour of its left, else right, else upper, else
// lower neighbour that has some alpha, keeping alpha 0, so that filtering at the edges
// does not pull in a dark colour.
void BleedColours(TBitmap32& image);
// The steps a resource asks for, in order: the background removed (tolerance 0),
// edges smoothed, colours bled into what was removed.
void PrepareImage(TBitmap32& image, bool removeBackground, bool smooth);

// The device colour 0xAARRGGBB of a script colour (0x00BBGGRR) and an alpha.
uint32_t DeviceColour(int64_t colour, double alpha);

// The textured-quad shapes. Positions are in the drawing space; angles in degrees.
struct QuadColours {
    uint32_t top_left = 0xFFFFFFFF, top_right = 0xFFFFFFFF, bottom_right = 0xFFFFFFFF, bottom_left = 0xFFFFFFFF;
    static QuadColours All(uint32_t c) { return {c, c, c, c}; }
};
void DrawTexture(int32_t id, double x, double y);
void DrawTextureTransformed(int32_t id, double x, double y, double xscale, double yscale, double angle,
                            uint32_t colour, double xorigin, double yorigin);
void DrawTexturePart(int32_t id, double left, double top, double width, double height, double x, double y,
                     double xscale, double yscale, double angle, const QuadColours& colours);
// Tiles cover the rectangle (left, top, width, height), in the given directions.
struct TileCover {
    double left = 0, top = 0, width = 0, height = 0;
    bool horizontal = true, vertical = true;
};
void DrawTextureTiled(int32_t id, double x, double y, double xscale, double yscale, uint32_t colour,
                      double xorigin, double yorigin, const TileCover& cover);

}  // namespace quillon
