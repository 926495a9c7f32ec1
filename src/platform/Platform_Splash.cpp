/*
 * Shows a splash picture in an SDL window of its own and collects that window's input. Open
 * installs an event filter that queues the events carrying this window's ID and passes the others
 * to the filter that was set before. Poll pumps SDL, which runs the filter, and then hands over
 * what was queued. Closing the window restores the earlier filter and pointer visibility. A
 * headless counterpart opens no window and prints lines to standard error instead.
 */
#include "platform/Platform_Splash.h"

#include <SDL.h>

#include <cstdio>
#include <filesystem>

#include "platform/Platform_Gl_Context.h"
#include "platform/Platform_Input_Sdl.h"
#include "platform/Platform_Process.h"

namespace quillon::platform {

namespace {

// A string_view need not end in a zero byte, so the length is passed as the precision.
void PrintLine(std::string_view line) {
    std::fprintf(stderr, "%.*s\n", int(line.size()), line.data());
    std::fflush(stderr);
}

// A window drawn by SDL's software renderer into the window system's own framebuffer,
// so that it never disturbs the game window's OpenGL context. Its events are taken out
// of SDL's queue by an event filter before the game's input sees them.
class SdlSplashWindow final : public SplashWindow {
public:
    ~SdlSplashWindow() override {
        const KeepGlContext keep;
        // Goes first, because the installed filter holds a pointer to this object and must not run
        // once it is being taken apart.
        SDL_SetEventFilter(previousFilter_, previousData_);
        // Still -1 when Open stopped before it read the pointer's state; then there is nothing to
        // restore.
        if (cursorShown_ >= 0) SDL_ShowCursor(cursorShown_);
        if (texture_) SDL_DestroyTexture(texture_);
        if (renderer_) SDL_DestroyRenderer(renderer_);
        if (window_) SDL_DestroyWindow(window_);
        // SDL counts the starts of a subsystem, so this ends only the one made in Open and leaves
        // video running for other users.
        if (started_) SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }

    // On failure it returns false and leaves what was created to the destructor.
    bool Open(const SplashWindowStyle& style) {
        const KeepGlContext keep;
        // Otherwise SDL backs a software window with an OpenGL texture of its own.
        SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
        started_ = SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
        if (!started_) return false;
        // The window stays hidden until the filter and pointer are set up, so the events caused by
        // showing it already reach the filter.
        uint32_t flags = SDL_WINDOW_HIDDEN;
        if (style.full_screen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
        if (!style.border) flags |= SDL_WINDOW_BORDERLESS;
        if (style.sizeable) flags |= SDL_WINDOW_RESIZABLE;
        if (style.stay_on_top) flags |= SDL_WINDOW_ALWAYS_ON_TOP;
        window_ = SDL_CreateWindow(style.caption.c_str(), style.client.x, style.client.y,
                                   std::max(style.client.width, 1), std::max(style.client.height, 1), flags);
        if (!window_) return false;
        renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
        if (!renderer_) return false;
        // Must be known before the filter is installed, since Take recognises its events by this
        // ID.
        id_ = SDL_GetWindowID(window_);
        SDL_GetEventFilter(&previousFilter_, &previousData_);
        SDL_SetEventFilter(Filter, this);
        // The pointer is shown or hidden for the whole program: the game window's state
        // comes back with the close.
        cursorShown_ = SDL_ShowCursor(SDL_QUERY);
        SDL_ShowCursor(style.cursor ? SDL_ENABLE : SDL_DISABLE);
        SDL_ShowWindow(window_);
        SDL_RaiseWindow(window_);
        return true;
    }

    void Show(const std::vector<uint8_t>& bgra, int32_t width, int32_t height) override {
        // A buffer larger than the picture needs is accepted; a short one or an empty size leaves
        // the window as it was.
        if (bgra.size() < size_t(width) * size_t(height) * 4 || width <= 0 || height <= 0) return;
        const KeepGlContext keep;
        // The texture is reused while the size stays the same. If creating it fails, texture_ is
        // null and the next Show tries again.
        if (!texture_ || width != textureW_ || height != textureH_) {
            if (texture_) SDL_DestroyTexture(texture_);
            texture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, width, height);
            textureW_ = width;
            textureH_ = height;
        }
        if (!texture_) return;
        // Rows are packed without gaps, 4 bytes to a pixel: a picture 320 wide has a pitch of 1280
        // bytes.
        SDL_UpdateTexture(texture_, nullptr, bgra.data(), width * 4);
        SDL_RenderClear(renderer_);
        // Without rectangles the whole picture is stretched over the whole window, whatever their
        // proportions.
        SDL_RenderCopy(renderer_, texture_, nullptr, nullptr);
        SDL_RenderPresent(renderer_);
    }

    // Appends to `events` and keeps what is already there. Events of other windows remain in SDL's
    // queue for their own reader.
    void Poll(std::vector<InputEvent>& events) override {
        SDL_PumpEvents();
        events.insert(events.end(), queued_.begin(), queued_.end());
        queued_.clear();
    }

    // The last position seen in a motion or button event, in window coordinates; 0, 0 before the
    // first.
    void Pointer(int32_t& x, int32_t& y) const override {
        x = pointerX_;
        y = pointerY_;
    }

private:
    // SDL drops an event when its filter returns 0 and queues it on 1. With no earlier filter,
    // events of other windows are let through.
    static int Filter(void* data, SDL_Event* event) {
        auto* self = static_cast<SdlSplashWindow*>(data);
        if (self->Take(*event)) return 0;
        return self->previousFilter_ ? self->previousFilter_(self->previousData_, event) : 1;
    }

    // Keeps the events of this window; true for those that are its own.
    bool Take(const SDL_Event& event) {
        using Kind = InputEvent::Kind;
        switch (event.type) {
            case SDL_KEYDOWN:
            case SDL_KEYUP:
                if (event.key.windowID != id_) return false;
                TranslateKeysAndButtons(event, queued_);
                return true;
            case SDL_MOUSEBUTTONDOWN:
            case SDL_MOUSEBUTTONUP:
                if (event.button.windowID != id_) return false;
                pointerX_ = event.button.x;  // a window shown under a still pointer has seen no motion
                pointerY_ = event.button.y;
                // The right button becomes 2 and any other button, the middle one included,
                // becomes 1.
                queued_.push_back({event.type == SDL_MOUSEBUTTONDOWN ? Kind::ButtonDown : Kind::ButtonUp,
                                   event.button.button == SDL_BUTTON_RIGHT ? 2 : 1, event.button.x, event.button.y});
                return true;
            // Motion only updates the position that Pointer reports; it is not queued as an event.
            case SDL_MOUSEMOTION:
                if (event.motion.windowID != id_) return false;
                pointerX_ = event.motion.x;
                pointerY_ = event.motion.y;
                return true;
            case SDL_MOUSEWHEEL:
                if (event.wheel.windowID != id_) return false;
                TranslateKeysAndButtons(event, queued_);
                return true;
            // Text typed into this window is swallowed, so it does not turn up in the game's
            // input.
            case SDL_TEXTINPUT: return event.text.windowID == id_;
            case SDL_WINDOWEVENT:
                if (event.window.windowID != id_) return false;
                // Of the window events only the close request is passed on; the rest, such as
                // resizing, are taken and dropped.
                if (event.window.event == SDL_WINDOWEVENT_CLOSE) queued_.push_back({Kind::Close});
                return true;
            // Events of other types, such as a request to quit the program, are left to the
            // earlier filter.
            default: return false;
        }
    }

    bool started_ = false;
    SDL_Window* window_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
    SDL_Texture* texture_ = nullptr;
    int32_t textureW_ = 0, textureH_ = 0;
    uint32_t id_ = 0;
    int cursorShown_ = -1;
    int32_t pointerX_ = 0, pointerY_ = 0;
    SDL_EventFilter previousFilter_ = nullptr;
    void* previousData_ = nullptr;
    std::vector<InputEvent> queued_;
};

class DesktopSplash final : public SplashWindows {
public:
    bool CanShow(std::string_view) override { return true; }

    std::unique_ptr<SplashWindow> Open(const SplashWindowStyle& style) override {
        auto window = std::make_unique<SdlSplashWindow>();
        // Returning here destroys the half-opened window, whose destructor releases what Open had
        // created.
        if (!window->Open(style)) return nullptr;
        return window;
    }

    bool OpenWebPage(std::string_view address) override {
        std::error_code error;
        // The error-code form yields an empty path instead of throwing when the current folder
        // cannot be determined.
        return OpenDocument(address, "", std::filesystem::current_path(error));
    }
};

// For running without a display: CanShow prints the line and answers false, and a web page is
// reported as opened once its address is printed.
class HeadlessSplash final : public SplashWindows {
public:
    bool CanShow(std::string_view line) override {
        PrintLine(line);
        return false;
    }
    std::unique_ptr<SplashWindow> Open(const SplashWindowStyle&) override { return nullptr; }
    bool OpenWebPage(std::string_view address) override {
        PrintLine("Web page: " + std::string(address));
        return true;
    }
};

}  // namespace

// Created on the first call and shared by all callers, who must not delete it.
SplashWindows& DesktopSplashWindows() {
    static DesktopSplash splash;
    return splash;
}

SplashWindows& HeadlessSplashWindows() {
    static HeadlessSplash splash;
    return splash;
}

}  // namespace quillon::platform
