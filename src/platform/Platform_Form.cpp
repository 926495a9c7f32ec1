/*
 * Shows pictures in SDL windows of their own and collects the input meant for them. SdlForms
 * creates each window hidden; the first Show makes it visible, and the picture is kept so that
 * Poll can draw it again when the desktop uncovers the window. Poll empties SDL's whole queue, so
 * window events of other windows are set aside and put back when the form is destroyed. Work that
 * may disturb the game's OpenGL context runs under a KeepGlContext.
 */
#include "platform/Platform_Form.h"

#include <SDL.h>
#include <SDL_shape.h>

#include <cstring>

#include "platform/Platform_Gl_Context.h"
#include "platform/Platform_Input_Sdl.h"

namespace quillon::platform {

namespace {

using Kind = InputEvent::Kind;

// The window an event belongs to; 0 for events of no window.
Uint32 EventWindow(const SDL_Event& event) {
    // SDL keeps the window's number in a different member of the event union for each type, so the
    // type must be checked before reading it.
    switch (event.type) {
        case SDL_KEYDOWN:
        case SDL_KEYUP: return event.key.windowID;
        case SDL_TEXTINPUT: return event.text.windowID;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP: return event.button.windowID;
        case SDL_MOUSEMOTION: return event.motion.windowID;
        case SDL_MOUSEWHEEL: return event.wheel.windowID;
        case SDL_WINDOWEVENT: return event.window.windowID;
        default: return 0;
    }
}

class SdlForm final : public FormWindow {
public:
    SdlForm(SDL_Window* window, bool shaped, const FormSpec& spec)
        : window_(window), shaped_(shaped), spec_(spec), id_(SDL_GetWindowID(window)) {}
    ~SdlForm() override {
        // Declared before the window is destroyed, so its destructor restores the context after
        // that, at the end of this body.
        KeepGlContext keep;
        SDL_DestroyWindow(window_);
        // What happened to the other windows meanwhile (focus, their close button) is
        // theirs to hear once this one is gone.
        if (!others_.empty()) SDL_PeepEvents(others_.data(), int(others_.size()), SDL_ADDEVENT, 0, 0);
    }

    void Show(const std::vector<uint8_t>& bgra) override {
        KeepGlContext keep;
        // A picture of the wrong size is ignored and the previous one stays: a form of 300 x 200
        // needs exactly 240000 bytes.
        if (bgra.size() != size_t(spec_.width) * size_t(spec_.height) * 4) return;
        // The surface made below uses this memory without copying it, so the picture must stay in
        // place until the surface is freed.
        picture_ = bgra;
        // ARGB8888 names the parts of a 32-bit value from the top; on a little-endian machine its
        // bytes lie as blue, green, red, alpha.
        SDL_Surface* source = SDL_CreateRGBSurfaceWithFormatFrom(picture_.data(), spec_.width, spec_.height, 32,
                                                                 spec_.width * 4, SDL_PIXELFORMAT_ARGB8888);
        if (!source) return;
        // The shape is taken once, from the first picture for which SDL accepts it; later pictures
        // do not change the outline. A failed attempt is repeated at the next Show.
        if (shaped_ && !shapeSet_) {
            SDL_WindowShapeMode mode;
            mode.mode = ShapeModeColorKey;
            const uint32_t key = *spec_.transparent_colour;
            // The key 0x00FF8040 splits into red 255, green 128 and blue 64.
            mode.parameters.colorKey = {Uint8(key >> 16), Uint8(key >> 8), Uint8(key), 255};
            shapeSet_ = SDL_SetWindowShape(window_, source, &mode) == 0;
        }
        // Raising the window just once keeps later pictures from taking the focus back.
        if (!shown_) {
            SDL_ShowWindow(window_);
            SDL_RaiseWindow(window_);
            shown_ = true;
        }
        // Copies the pixels as they are; with blending on, a picture whose alpha bytes are 0 would
        // leave nothing visible.
        SDL_SetSurfaceBlendMode(source, SDL_BLENDMODE_NONE);
        if (SDL_Surface* target = SDL_GetWindowSurface(window_)) {
            SDL_BlitSurface(source, nullptr, target, nullptr);
            SDL_UpdateWindowSurface(window_);
        }
        SDL_FreeSurface(source);
    }

    void Poll(std::vector<InputEvent>& events) override {
        SDL_PumpEvents();
        SDL_Event event;
        bool exposed = false;
        while (SDL_PeepEvents(&event, 1, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) == 1) {
            // A request to quit belongs to no window, so it is reported as Close here, before the
            // window check skips it.
            if (event.type == SDL_QUIT) events.push_back({Kind::Close});
            if (EventWindow(event) != id_) {
                // Put back into the queue now, the event would be fetched again by this same loop,
                // which would then not end.
                if (event.type == SDL_WINDOWEVENT) others_.push_back(event);
                continue;
            }
            switch (event.type) {
                case SDL_MOUSEMOTION: events.push_back({Kind::MouseMove, event.motion.x, event.motion.y}); break;
                case SDL_WINDOWEVENT:
                    if (event.window.event == SDL_WINDOWEVENT_CLOSE) events.push_back({Kind::Close});
                    if (event.window.event == SDL_WINDOWEVENT_EXPOSED) exposed = true;
                    break;
                default: {
                    // Marks where this event's translations begin, so that the Alt state goes to
                    // its own KeyDown entries and not to ones already in the caller's list.
                    const size_t first = events.size();
                    TranslateKeysAndButtons(event, events);
                    const bool alt = event.type == SDL_KEYDOWN && (event.key.keysym.mod & KMOD_ALT) != 0;
                    for (size_t i = first; i < events.size(); ++i) {
                        if (events[i].kind == Kind::KeyDown) events[i].b = alt ? 1 : 0;
                    }
                }
            }
        }
        // One redraw after the loop serves however many exposures came in. Show assigns its
        // argument to picture_, so it is handed a separate copy.
        if (exposed && !picture_.empty()) Show(std::vector<uint8_t>(picture_));
    }

    // With a null event SDL leaves what arrived in the queue for the next Poll. An event of
    // another window also ends the wait.
    void Wait(int32_t milliseconds) override { SDL_WaitEventTimeout(nullptr, milliseconds); }

private:
    SDL_Window* window_;
    bool shaped_;
    FormSpec spec_;
    Uint32 id_;
    bool shown_ = false, shapeSet_ = false;
    std::vector<uint8_t> picture_;
    std::vector<SDL_Event> others_;
};

class SdlForms final : public FormWindows {
public:
    std::unique_ptr<FormWindow> Open(const FormSpec& spec) override {
        // SDL's offscreen and dummy drivers do create windows, but nobody could see or answer
        // them, so they count as no display.
        const char* driver = SDL_WasInit(SDL_INIT_VIDEO) ? SDL_GetCurrentVideoDriver() : nullptr;
        if (!driver || std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0) return nullptr;
        const int x = spec.x >= 0 ? spec.x : int(SDL_WINDOWPOS_CENTERED);
        const int y = spec.y >= 0 ? spec.y : int(SDL_WINDOWPOS_CENTERED);
        const int width = spec.width > 0 ? spec.width : 1, height = spec.height > 0 ? spec.height : 1;
        Uint32 flags = SDL_WINDOW_HIDDEN;
        if (!spec.border) flags |= SDL_WINDOW_BORDERLESS;
        if (spec.stay_on_top) flags |= SDL_WINDOW_ALWAYS_ON_TOP;
        KeepGlContext keep;
        // The form keeps the corrected size, so the length Show checks matches the real window: a
        // width of 0 becomes 1 in both.
        FormSpec sized = spec;
        sized.width = width;
        sized.height = height;
        SDL_Window* window = nullptr;
        bool shaped = false;
        if (spec.transparent_colour) {
            // A shaped window cannot be placed by SDL's centring; it is moved afterwards.
            window = SDL_CreateShapedWindow(spec.caption.c_str(), 0, 0, unsigned(width), unsigned(height), flags);
            shaped = window != nullptr;
            if (window) SDL_SetWindowPosition(window, x, y);
        }
        // Reached without a transparent colour and also when the shaped window could not be made;
        // shaped then stays false and Show draws a plain rectangle.
        if (!window) window = SDL_CreateWindow(spec.caption.c_str(), x, y, width, height, flags);
        if (!window) return nullptr;
        // SDL takes opacity from 0 to 1, so 51 becomes 0.2.
        if (spec.opacity < 255) SDL_SetWindowOpacity(window, float(spec.opacity) / 255.0f);
        return std::make_unique<SdlForm>(window, shaped, sized);
    }

    void ScreenSize(int32_t& width, int32_t& height) override {
        SDL_DisplayMode desktop;
        // Without a display mode the size is the one NoForms reports, so callers get usable
        // numbers either way.
        if (SDL_GetDesktopDisplayMode(0, &desktop) != 0) desktop.w = 1024, desktop.h = 768;
        width = desktop.w;
        height = desktop.h;
    }
};

class NoForms final : public FormWindows {
public:
    std::unique_ptr<FormWindow> Open(const FormSpec&) override { return nullptr; }
    void ScreenSize(int32_t& width, int32_t& height) override {
        width = 1024;
        height = 768;
    }
};

}  // namespace

FormWindows& DesktopForms() {
    static SdlForms forms;
    return forms;
}

FormWindows& HeadlessForms() {
    static NoForms forms;
    return forms;
}

}  // namespace quillon::platform
