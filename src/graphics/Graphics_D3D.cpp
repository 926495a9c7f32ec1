/*
 * Keeps the one RDeviceState and passes 2D drawing on to the window's renderer. A null renderer
 * pointer means there is no device, and the functions that need one test it before doing anything.
 * CreateDevice borrows the renderer from the window's form, DrawVertices sends the stored render
 * state along with each batch, and PresentFrame shows the result. Where both are set, SetViewport
 * has to come before SetProjection, because the projection's half-pixel offset is computed from
 * the stored viewport size.
 */
#include "graphics/Graphics_D3D.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "graphics/Graphics_Surface.h"
#include "graphics/Graphics_Texture.h"
#include "graphics/Graphics_Window.h"

namespace quillon {

RDeviceState& DeviceState() {
    static RDeviceState state;
    return state;
}

bool CreateDevice(int32_t width, int32_t height, bool vsync) {
    // Surfaces and textures of an earlier device go first. This happens even when there turns out
    // to be no window, so a false result also means that no device is left.
    ReleaseDevice();
    RWindowState& window = WindowState();
    if (!window.form) return false;
    RDeviceState& device = DeviceState();
    device.vsync = vsync;
    device.device_w = std::min(width, ScreenWidth());
    device.device_h = std::min(height, ScreenHeight());
    // The form keeps the renderer; ReleaseDevice only drops this pointer. It must be set before
    // SetViewport and SetProjection, which do nothing while Device() is null.
    device.renderer = &window.form->GetRenderer();
    window.form->SetVsync(vsync);
    device.renderer->SetTarget(0);
    device.renderer->SetScreenSize(device.device_w, device.device_h);
    SetViewport(0, 0, device.device_w, device.device_h);
    SetProjection(0, 0, device.device_w, device.device_h, 0);
    device.renderer->Clear(0xFF000000);
    return true;
}

void ResetDevice() {
    RDeviceState& device = DeviceState();
    if (!device.renderer) return;
    FreeAllSurfaces();
    // The frame can only shrink here: 1024 wide on a screen of 800 becomes 800, and a later reset
    // on a wider screen leaves it at 800. Unlike ReleaseDevice, a reset does not forget the
    // textures.
    device.device_w = std::min(device.device_w, ScreenWidth());
    device.device_h = std::min(device.device_h, ScreenHeight());
    device.renderer->SetScreenSize(device.device_w, device.device_h);
    SetViewport(0, 0, device.device_w, device.device_h);
    SetProjection(0, 0, device.device_w, device.device_h, 0);
    device.renderer->Clear(0xFF000000);
}

void ReleaseDevice() {
    RDeviceState& device = DeviceState();
    if (!device.renderer) return;
    FreeAllSurfaces();
    ForgetTextures();
    // Cleared last, so that the two calls above still find the renderer through Device().
    device.renderer = nullptr;
}

void PresentFrame() {
    RDeviceState& device = DeviceState();
    RWindowState& window = WindowState();
    if (!device.renderer || !window.form) return;
    window.form->Present(DestinationRect(), uint32_t(window.colour), device.interpolate);
}

void SetDeviceRegion(int32_t width, int32_t height) {
    RDeviceState& device = DeviceState();
    width = std::clamp(width, 1, ScreenWidth());
    height = std::clamp(height, 1, ScreenHeight());
    // An unchanged size returns early, which leaves the viewport and projection now in force
    // untouched.
    if (!device.renderer || (width == device.device_w && height == device.device_h)) return;
    device.device_w = width;
    device.device_h = height;
    device.renderer->SetScreenSize(width, height);
    if (CurrentSurfaceTarget() >= 0) return;  // the back buffer's viewport is set when the target returns
    SetViewport(0, 0, width, height);
    SetProjection(0, 0, width, height, 0);
}

void SetViewport(int32_t x, int32_t y, int32_t width, int32_t height) {
    platform::Renderer* renderer = Device();
    if (!renderer) return;
    // The stored sizes are kept at 1 or more because SetProjection divides by them; the renderer
    // gets the values as passed.
    DeviceState().viewport_w = std::max(width, 1);
    DeviceState().viewport_h = std::max(height, 1);
    renderer->SetViewport(x, y, width, height);
}

void SetProjection(double x, double y, double width, double height, double angle) {
    platform::Renderer* renderer = Device();
    if (!renderer) return;
    // A zero size would divide by zero in the scale factors.
    if (width == 0) width = 1;
    if (height == 0) height = 1;
    const double a = angle * std::numbers::pi / 180;
    const double c = std::cos(a), s = std::sin(a);
    const double cx = x + width / 2, cy = y + height / 2;
    const double sx = 2 / width, sy = 2 / height;
    // Room offsets from the view centre are turned by the angle, then scaled to -1 ... 1.
    // Pixel centres lie on whole coordinates of the drawing space, half a pixel off the
    // target's own centres: one pixel is 2 / viewport size.
    const double ox = 1.0 / DeviceState().viewport_w, oy = 1.0 / DeviceState().viewport_h;
    // Vertices are multiplied as rows, with the translation in m[12] and m[13]. For a 640 x 480
    // view at (0, 0), angle 0, in a viewport of the same size, m[0] is 1/320 and m[12] is -1 +
    // 1/640, so x = 0 lands half a pixel inside the left edge, on the first pixel's centre.
    platform::Matrix4 m{};
    m[0] = float(c * sx);
    m[1] = float(s * sy);
    m[4] = float(-s * sx);
    m[5] = float(c * sy);
    m[10] = 1.0f / 16384.0f;  // depth, for the day depth testing is on
    m[12] = float(-(cx * c - cy * s) * sx + ox);
    m[13] = float(-(cx * s + cy * c) * sy + oy);
    m[15] = 1;
    renderer->SetProjection(m);
}

void DrawVertices(platform::PrimitiveKind kind, std::span<const platform::RVertex> vertices,
                  platform::TextureHandle texture) {
    platform::Renderer* renderer = Device();
    if (!renderer || vertices.empty()) return;
    const RDeviceState& device = DeviceState();
    platform::RenderState state;
    state.texture = texture;
    state.blend_source = device.blend_source;
    state.blend_dest = device.blend_dest;
    state.interpolate = device.interpolate;
    // The address mode in force is used here, not the stored repeat flag.
    state.repeat = device.address_repeat;
    state.modulate = device.blending;
    renderer->SetState(state);
    renderer->Draw(kind, vertices);
}

bool CaptureScreen(int32_t x, int32_t y, int32_t width, int32_t height, TBitmap32& image) {
    platform::Renderer* renderer = Device();
    if (!renderer) return false;
    const RDeviceState& device = DeviceState();
    x = std::max(x, 0);
    y = std::max(y, 0);
    // The size is limited after the origin: x = 600 with width 100 on a frame 640 wide leaves 40
    // columns.
    width = std::min(width, device.device_w - x);
    height = std::min(height, device.device_h - y);
    if (width < 1 || height < 1) return false;
    const int32_t surface = CurrentSurfaceTarget();
    // Pixels are read from the screen even while a surface is the target. The surface is put back
    // before the result is tested, so a failed read restores it too.
    if (surface >= 0) renderer->SetTarget(0);
    // Reading into a separate bitmap leaves the caller's image unchanged when the read fails.
    TBitmap32 result(width, height);
    const bool read = renderer->ReadPixels(x, y, width, height, result.pixels);
    if (surface >= 0) renderer->SetTarget(SurfaceTargetHandle(surface));
    if (!read) return false;
    image = std::move(result);
    return true;
}

}  // namespace quillon
