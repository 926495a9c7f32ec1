// The graphics device: created once the game window exists, it holds the frame being
// drawn (device_w x device_h pixels), the render-state block of 2D drawing, the
// viewport and projection of the current target, and presents frames into the window.
// Every drawing operation is a no-op while the device is absent.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <span>
#include <string>

#include "graphics/BM32_Bitmap.h"
#include "platform/Platform_Renderer.h"

namespace quillon {

struct RDeviceState {
    platform::Renderer* renderer = nullptr;  // null: no device
    int32_t device_w = 640, device_h = 480;
    bool vsync = false;
    // The render-state block of 2D drawing.
    int32_t blend_source = platform::kBlendSrcAlpha, blend_dest = platform::kBlendInvSrcAlpha;
    bool interpolate = false;
    bool blending = true;  // texture x drawing colour, else the texture alone
    bool repeat = false;   // the stored texture_set_repeat flag
    // The address mode in force: textured quads set clamp and leave it there.
    bool address_repeat = false;
    int32_t viewport_w = 640, viewport_h = 480;  // for the half-pixel offset of projections
};

RDeviceState& DeviceState();

// A real rounded to the nearest integer, halves to the even neighbour; 0 for NaN.
inline int64_t RoundHalfEven(double value) {
    if (std::isnan(value)) return 0;
    return int64_t(std::nearbyint(std::clamp(value, -9.0e18, 9.0e18)));
}
inline platform::Renderer* Device() { return DeviceState().renderer; }

// Creates the device on the game window: device_w x device_h = the requested size
// limited to the desktop's; the screen is cleared to black, the viewport and
// projection cover it and every texture slot is forgotten. False when the window has
// no drawing device.
bool CreateDevice(int32_t width, int32_t height, bool vsync);
void ReleaseDevice();
// After a change of display mode: render targets do not survive it, so every surface is
// freed and the screen is the target again; the frame (limited to the screen) is cleared
// to black, with the viewport and projection covering it. The render-state block stays.
void ResetDevice();

// Sends what was drawn and shows the frame scaled into the window's destination
// rectangle (waiting for the vertical blank when synchronised). The next frame is open
// at once: drawing needs no call to begin one.
void PresentFrame();

// Resizes the frame (limited to the desktop) and, when it changed, resets the viewport
// and projection to it.
void SetDeviceRegion(int32_t width, int32_t height);
void SetViewport(int32_t x, int32_t y, int32_t width, int32_t height);
// Shows the rectangle (x, y, w, h) of the drawing space turned by `angle` degrees about
// its centre in the viewport; the texel centres of the drawing space fall on pixel
// centres of the target.
void SetProjection(double x, double y, double width, double height, double angle);

// Draws with the render-state block and the given texture (0 none).
void DrawVertices(platform::PrimitiveKind kind, std::span<const platform::RVertex> vertices,
                  platform::TextureHandle texture);

// Reads a rectangle of the frame (clamped into it); false when nothing is left or
// there is no device.
bool CaptureScreen(int32_t x, int32_t y, int32_t width, int32_t height, TBitmap32& image);

}  // namespace quillon
