// The renderer on OpenGL 3.3 core: one small shader pair stands in for the fixed
// texture-modulate pipeline, every target (the screen included) is a framebuffer
// object, and the screen is scaled into the window when a frame is presented.
#pragma once

#include <memory>
#include <string>

#include "platform/Platform_Renderer.h"

namespace quillon::platform {

class GlRenderer : public Renderer {
public:
    // Draws the screen into the window's own framebuffer (window_w x window_h): scaled
    // into `dest` (rows from the top), the rest filled with `outside` (0x00BBGGRR).
    // Counts a new frame.
    virtual void PresentScreen(int32_t windowWidth, int32_t windowHeight, const WindowRect& dest,
                               uint32_t outside, bool interpolate) = 0;
    // Sends what was drawn and counts a new frame, showing nothing.
    virtual void EndFrame() = 0;
};

// Needs a current OpenGL 3.3 core context; null with the reason in `error`.
std::unique_ptr<GlRenderer> CreateGlRenderer(std::string& error);

}  // namespace quillon::platform
