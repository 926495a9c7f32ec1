// The renderer: the one door to the graphics device. Textures, render targets, the
// drawing state, batched vertices and read-back; nothing above src/platform/ sees the
// graphics API behind it.
//
// Every drawing call only appends vertices to one batch; the batch is sent as one draw
// call when the texture, the drawing state, the target or the kind of primitive
// changes, before a read-back, and at the end of the frame. Vertices carry a z so that
// depth testing (3D drawing) can be added as one more field of RenderState.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <vector>

namespace quillon::platform {

// Device colour: 0xAARRGGBB.
struct RVertex {
    float x, y, z;
    uint32_t colour;
    float u, v;
};

enum class PrimitiveKind { Points = 1, Lines, LineStrip, Triangles, TriangleStrip, TriangleFan };

// Blend factors, numbered as the scripts' bm_ constants (bm_zero 1 ... bm_src_alpha_sat 11).
enum BlendFactor : int32_t {
    kBlendZero = 1, kBlendOne, kBlendSrcColour, kBlendInvSrcColour, kBlendSrcAlpha, kBlendInvSrcAlpha,
    kBlendDestAlpha, kBlendInvDestAlpha, kBlendDestColour, kBlendInvDestColour, kBlendSrcAlphaSat
};

struct WindowRect {
    int32_t x = 0, y = 0, width = 0, height = 0;
};

using TextureHandle = uint32_t;  // 0: no texture
using Matrix4 = std::array<float, 16>;  // column-major

// Everything that splits a batch.
struct RenderState {
    TextureHandle texture = 0;
    int32_t blend_source = kBlendSrcAlpha, blend_dest = kBlendInvSrcAlpha;
    bool interpolate = false;  // linear filtering, else nearest texel
    bool repeat = false;       // wrap texture coordinates, else clamp
    bool modulate = true;      // texture x vertex colour, else the texture alone

    bool operator==(const RenderState&) const = default;
};

class Renderer {
public:
    virtual ~Renderer() = default;

    // A texture of exactly width x height (0 on failure); a render target can be drawn
    // into with SetTarget.
    virtual TextureHandle CreateTexture(int32_t width, int32_t height, bool renderTarget) = 0;
    // Pixels in rows from the top, bytes blue, green, red, alpha, covering the top-left
    // width x height texels.
    virtual bool FillTexture(TextureHandle texture, int32_t width, int32_t height, const uint8_t* bgra) = 0;
    virtual void FreeTexture(TextureHandle texture) = 0;

    // The screen: the image the window shows, width x height pixels. Its content is
    // undefined after a change of size.
    virtual void SetScreenSize(int32_t width, int32_t height) = 0;
    // The drawing target: a render-target texture, or 0 for the screen. Row 0 of every
    // target is its top row.
    virtual bool SetTarget(TextureHandle target) = 0;
    virtual void SetViewport(int32_t x, int32_t y, int32_t width, int32_t height) = 0;
    // Maps vertex positions to the viewport (x and y in -1 ... 1, y = -1 the top).
    virtual void SetProjection(const Matrix4& projection) = 0;
    virtual void SetState(const RenderState& state) = 0;

    virtual void Draw(PrimitiveKind kind, std::span<const RVertex> vertices) = 0;
    // Fills the whole viewport with one colour (0xAARRGGBB), alpha included.
    virtual void Clear(uint32_t argb) = 0;
    // Reads a rectangle of the current target, rows from the top, bytes blue, green,
    // red, alpha. False when the rectangle is not inside the target.
    virtual bool ReadPixels(int32_t x, int32_t y, int32_t width, int32_t height, std::vector<uint8_t>& bgra) = 0;
    // Copies a rectangle between two render-target textures (or the screen, 0).
    virtual void CopyRectangle(TextureHandle source, int32_t sx, int32_t sy, int32_t width, int32_t height,
                               TextureHandle dest, int32_t dx, int32_t dy) = 0;

    // Sends the pending batch.
    virtual void Flush() = 0;
    // Draw calls sent since the last Present.
    virtual int32_t DrawCallsLastFrame() const = 0;
};

}  // namespace quillon::platform
