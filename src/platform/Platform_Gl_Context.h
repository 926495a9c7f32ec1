// Inside the platform only: the runner's own windows (forms, splashes) are made and
// destroyed while the game window draws with OpenGL; SDL may leave another context, or
// none, current after that.
#pragma once

#include <SDL.h>

namespace quillon::platform {

// Keeps the game window's OpenGL context current across what SDL does with another
// window: whatever was current when it was made is current again when it goes.
class KeepGlContext {
public:
    KeepGlContext() : window_(SDL_GL_GetCurrentWindow()), context_(SDL_GL_GetCurrentContext()) {}
    ~KeepGlContext() {
        if (window_ && context_ && (SDL_GL_GetCurrentContext() != context_ || SDL_GL_GetCurrentWindow() != window_))
            SDL_GL_MakeCurrent(window_, context_);
    }
    KeepGlContext(const KeepGlContext&) = delete;
    KeepGlContext& operator=(const KeepGlContext&) = delete;

private:
    SDL_Window* window_;
    SDL_GLContext context_;
};

}  // namespace quillon::platform
