/*
 * Runs the game window on SDL, with one class serving both the desktop and the headless backend.
 * Opening starts the video subsystem, makes a hidden window with its OpenGL context and then the
 * renderer; the window object owns all of these and lets them go in reverse order. Full screen
 * depends on two calls that may come in either order: SetStyle says whether the window is in full
 * screen, SetFullScreenMode says in which mode, and each applies what the other has left behind.
 */
#include "platform/Platform_Window.h"

#include <SDL.h>
#include <dlfcn.h>
#include <link.h>

#include <algorithm>
#include <cstring>

#include "platform/Platform_Renderer_GL.h"

namespace quillon::platform {

namespace {

// Takes over the window, the context and one start of the video subsystem on construction, so
// destroying the object is the whole clean-up, even after a failed Init.
class SdlWindow final : public Window {
public:
    SdlWindow(bool headless, SDL_Window* window, SDL_GLContext context)
        : headless_(headless), window_(window), context_(context) {}

    // Needs the context to be current on this thread, which SDL_GL_CreateContext has seen to. It
    // stands apart from the constructor because it can fail; the object is of no use until it has
    // given true.
    bool Init(std::string& error) {
        renderer_ = CreateGlRenderer(error);
        return renderer_ != nullptr;
    }

    ~SdlWindow() override {
        // The renderer goes while its context still exists. Left to the member's own destruction,
        // it would go after this body, when context and window are gone.
        renderer_.reset();
        SDL_GL_DeleteContext(context_);
        SDL_DestroyWindow(window_);
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }

    Renderer& GetRenderer() override { return *renderer_; }

    DisplayMode Desktop() const override {
        SDL_DisplayMode desktop;
        if (SDL_GetDesktopDisplayMode(0, &desktop) != 0) return {1024, 768, 32, 0};
        return Converted(desktop);
    }

    std::vector<DisplayMode> DisplayModes() const override {
        std::vector<DisplayMode> modes;
        for (const SDL_DisplayMode& mode : SdlModes()) modes.push_back(Converted(mode));
        return modes;
    }

    bool SetFullScreenMode(const DisplayMode* mode) override {
        if (mode) {
            const std::vector<SDL_DisplayMode> modes = SdlModes();
            // The comparison is made on converted modes, the form in which callers get them from
            // DisplayModes. Several SDL modes can convert to the same one, say with 24 and with 32
            // bits; the first in the list is taken.
            const auto found = std::find_if(modes.begin(), modes.end(),
                                            [&](const SDL_DisplayMode& m) { return Converted(m) == *mode; });
            // Leaving here, before ownMode_ is written, keeps the earlier choice in force when the
            // mode is unknown or refused.
            if (found == modes.end() || SDL_SetWindowDisplayMode(window_, &*found) != 0) return false;
        }
        ownMode_ = mode != nullptr;
        // Outside full screen the choice is only remembered, and SetStyle uses it when the window
        // next enters full screen. In full screen the flag is set again so that the change shows
        // at once.
        if (fullScreen_) SDL_SetWindowFullscreen(window_, FullScreenFlag());
        return true;
    }

    void SetCaption(const std::string& caption) override { SDL_SetWindowTitle(window_, caption.c_str()); }

    void SetVisible(bool visible) override {
        if (headless_) return;
        if (visible) SDL_ShowWindow(window_);
        else SDL_HideWindow(window_);
    }

    void SetStyle(const WindowStyle& style) override {
        fullScreen_ = style.full_screen;
        SDL_SetWindowFullscreen(window_, fullScreen_ ? FullScreenFlag() : 0);
        SDL_SetWindowBordered(window_, style.border ? SDL_TRUE : SDL_FALSE);
        SDL_SetWindowResizable(window_, style.sizeable ? SDL_TRUE : SDL_FALSE);
        SDL_SetWindowAlwaysOnTop(window_, style.stay_on_top ? SDL_TRUE : SDL_FALSE);
        // SDL refuses sizes below 1, so a 0 or a negative value becomes 1 here and in
        // SetClientRect.
        SDL_SetWindowMinimumSize(window_, std::max(style.min_width, 1), std::max(style.min_height, 1));
    }

    void SetClientRect(const WindowRect& rect) override {
        SDL_SetWindowSize(window_, std::max(rect.width, 1), std::max(rect.height, 1));
        SDL_SetWindowPosition(window_, rect.x, rect.y);
    }

    bool CurrentClientRect(WindowRect& rect) const override {
        // Headless, `rect` is left as the caller passed it.
        if (headless_) return false;
        SDL_GetWindowPosition(window_, &rect.x, &rect.y);
        SDL_GetWindowSize(window_, &rect.width, &rect.height);
        return true;
    }


    void SetCursorShown(bool shown) override {
        if (!headless_) SDL_ShowCursor(shown ? SDL_ENABLE : SDL_DISABLE);
    }

    void SetVsync(bool vsync) override { SDL_GL_SetSwapInterval(vsync ? 1 : 0); }

    void MousePosition(int32_t& x, int32_t& y) const override {
        if (headless_) {
            x = mouse_x_;
            y = mouse_y_;
            return;
        }
        // Over the window, the place its own motion events keep. The desktop-wide query
        // is refreshed by raw device events only, which an X server need not send: on
        // Xvfb it kept the pointer where it started while xdotool moved it.
        if (SDL_GetMouseFocus() == window_) {
            // SDL_GetMouseState counts from the client area's corner, so the window's place is
            // added: a window at (100, 50) with the pointer at (20, 30) inside it gives (120, 80).
            int wx = 0, wy = 0, lx = 0, ly = 0;
            SDL_GetWindowPosition(window_, &wx, &wy);
            SDL_GetMouseState(&lx, &ly);
            x = wx + lx;
            y = wy + ly;
            return;
        }
        SDL_GetGlobalMouseState(&x, &y);
    }

    void SetMousePosition(int32_t x, int32_t y) override {
        // Kept on both backends, but read back only headless, where no real pointer exists to be
        // moved.
        mouse_x_ = x;
        mouse_y_ = y;
        if (!headless_) SDL_WarpMouseGlobal(x, y);
    }

    void Present(const WindowRect& dest, uint32_t outside, bool interpolate) override {
        // Nobody sees a headless window: the frame stays in the renderer's screen.
        if (headless_) {
            renderer_->EndFrame();
            return;
        }
        // The size is asked for at each frame, since the player may have resized the window or
        // full screen may have changed it. The swap comes last, as it shows what PresentScreen has
        // drawn.
        int32_t width = 0, height = 0;
        SDL_GL_GetDrawableSize(window_, &width, &height);
        renderer_->PresentScreen(width, height, dest, outside, interpolate);
        SDL_GL_SwapWindow(window_);
    }

private:
    static DisplayMode Converted(const SDL_DisplayMode& sdl) {
        DisplayMode mode{sdl.w, sdl.h, int32_t(SDL_BITSPERPIXEL(sdl.format)), sdl.refresh_rate};
        if (mode.bits == 24) mode.bits = 32;  // 8 bits per channel, padded
        return mode;
    }

    // The first display's modes; some drivers list none, or none with a size, so the
    // desktop's own is added when missing.
    static std::vector<SDL_DisplayMode> SdlModes() {
        std::vector<SDL_DisplayMode> modes;
        const int count = SDL_GetNumDisplayModes(0);
        for (int i = 0; i < count; ++i) {
            SDL_DisplayMode mode;
            if (SDL_GetDisplayMode(0, i, &mode) == 0 && mode.w > 0 && mode.h > 0) modes.push_back(mode);
        }
        SDL_DisplayMode desktop;
        // Compared after conversion as well, so a desktop mode that differs from a listed one only
        // in 24 against 32 bits is not added twice.
        if (SDL_GetDesktopDisplayMode(0, &desktop) == 0 &&
            std::none_of(modes.begin(), modes.end(),
                         [&](const SDL_DisplayMode& m) { return Converted(m) == Converted(desktop); }))
            modes.push_back(desktop);
        return modes;
    }

    // Full screen in a mode of the game's own changes the display; otherwise the window
    // covers the desktop as it is.
    uint32_t FullScreenFlag() const { return ownMode_ ? SDL_WINDOW_FULLSCREEN : SDL_WINDOW_FULLSCREEN_DESKTOP; }

    bool headless_;
    bool fullScreen_ = false;
    // Whether the game chose a mode of its own. Passing null clears it, and full screen then
    // ignores the mode last given to SDL.
    bool ownMode_ = false;
    int32_t mouse_x_ = 0, mouse_y_ = 0;
    SDL_Window* window_;
    SDL_GLContext context_;
    std::unique_ptr<GlRenderer> renderer_;
};

}  // namespace

namespace {

// Keeps the OpenGL driver (Mesa's DRI module, loaded with the first context) in memory to
// the end of the process. Unloaded when the video subsystem stops, it drops blocks it
// never frees, which the sanitizer build's leak check then reports as the runner's own.
void KeepGlDriverLoaded() {
    dl_iterate_phdr(
        [](dl_phdr_info* info, size_t, void*) {
            // RTLD_NOLOAD finds the module only if it is already in memory, and RTLD_NODELETE then
            // marks it as never to be unloaded. The handle is not needed for that, so it is
            // dropped.
            if (info->dlpi_name && std::strstr(info->dlpi_name, "_dri.so"))
                dlopen(info->dlpi_name, RTLD_LAZY | RTLD_NOLOAD | RTLD_NODELETE);
            return 0;
        },
        nullptr);
}

std::unique_ptr<Window> OpenWindow(bool headless, std::string& error) {
    // The hint has to come before the subsystem starts, because SDL picks its video driver then.
    if (headless) SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        error = std::string("no video device: ") + SDL_GetError();
        return nullptr;
    }
    // These attributes are set before the window is made, since SDL chooses the window's pixel
    // format and the later context by them.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_Window* window = SDL_CreateWindow("", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, 640, 480,
                                          SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
    SDL_GLContext context = window ? SDL_GL_CreateContext(window) : nullptr;
    // Covers both failures, as without a window no context is tried. The error text is read before
    // the clean-up calls, which could replace it.
    if (!context) {
        error = std::string("no OpenGL 3.3 core context: ") + SDL_GetError();
        if (window) SDL_DestroyWindow(window);
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return nullptr;
    }
    KeepGlDriverLoaded();
    auto result = std::make_unique<SdlWindow>(headless, window, context);
    // Here the unique_ptr destroys the window object, which also frees the context and stops the
    // subsystem, so nothing is undone by hand.
    if (!result->Init(error)) return nullptr;
    return result;
}

class SdlWindows final : public WindowSystem {
public:
    explicit SdlWindows(bool headless) : headless_(headless) {}
    std::unique_ptr<Window> Open(std::string& error) override { return OpenWindow(headless_, error); }

private:
    bool headless_;
};

}  // namespace

WindowSystem& DesktopWindows() {
    static SdlWindows windows(false);
    return windows;
}

WindowSystem& HeadlessWindows() {
    static SdlWindows windows(true);
    return windows;
}

}  // namespace quillon::platform
