// Surfaces: render-target textures that the game draws into, draws with, copies
// between and saves. Ids are reused lowest first; the current target is one surface or
// the screen (-1).
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "graphics/BM32_Bitmap.h"
#include "platform/Platform_Renderer.h"

namespace quillon {

struct RSurface {
    int32_t texture_id = -1;
    int32_t width = 0, height = 0;
    bool used = false;
};

struct RSurfaceTable {
    std::vector<RSurface> slots;
    int32_t target = -1;  // -1: the screen
};
RSurfaceTable& Surfaces();

int32_t CreateSurface(int32_t width, int32_t height);  // -1 when the device refuses
void FreeSurface(int32_t id);
const RSurface* GetSurface(int32_t id);  // null for a free or unknown id
bool SetSurfaceTarget(int32_t id);
bool ResetSurfaceTarget();
void FreeAllSurfaces();
int32_t CurrentSurfaceTarget();
platform::TextureHandle SurfaceTargetHandle(int32_t id);

// Reads a rectangle of a surface (clamped into it); false when nothing is left.
bool ReadSurface(int32_t id, int32_t x, int32_t y, int32_t width, int32_t height, TBitmap32& image);

// Writes an image as PNG when the name ends in ".png" (any case), else as a Windows
// bitmap; `opaque` makes every pixel of a PNG fully opaque. False when writing failed.
bool SaveImageFile(const std::string& fileName, const TBitmap32& image, bool opaque);
// Captures a rectangle of the screen (clamped into the device region) into an image
// file as SaveImageFile writes it; false when nothing was captured or written.
bool SaveScreenImage(const std::string& fileName, int32_t x, int32_t y, int32_t width, int32_t height);

// Copies (xs, ys, ws, hs) of surface src to (x, y) of surface dest, clipped first
// against the destination, then against the source. Nothing for an unknown surface.
void CopySurface(int32_t dest, int64_t x, int64_t y, int32_t src, int64_t xs, int64_t ys, int64_t ws, int64_t hs);

}  // namespace quillon
