/*
 * Shows one rich text, picture or video at a time, inside the game window or in a window of its
 * own. ShowText, ShowImage and ShowVideo close the previous splash, put their content into the
 * single SplashState, let Begin open the host and place the content, and then call Display. Render
 * composes a panel bitmap that TPanelHost puts on screen, and Pump handles events, the timer and
 * the next video picture. Display loops over Pump until the splash closes, or returns at once for
 * a separate window without interrupt, which then depends on regular calls of UpdateSplash.
 */
#include "runner/Runner_Splash.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <thread>

#include "graphics/Graphics_D3D.h"
#include "graphics/Graphics_RichText.h"
#include "graphics/Graphics_Surface.h"
#include "graphics/Graphics_Window.h"
#include "platform/Platform.h"
#include "platform/Platform_Audio.h"
#include "platform/Platform_Clock.h"
#include "platform/Platform_Path.h"
#include "platform/Platform_Video.h"
#include "support/Support_Stream.h"

namespace quillon {

namespace {

constexpr int64_t kInfoTipColour = 14811135;
constexpr int32_t kTextMargin = 4;
// How long the splash loop rests between two looks at its events and clock.
constexpr auto kPumpInterval = std::chrono::milliseconds(10);

enum class Content { kNone, kText, kVideo, kPicture };

// CloseSplash drops the video and the sound and clears the flags, while text, picture, panel and
// frame keep their memory until the next content replaces them. The sound is a plain pointer that
// CloseSplash has to hand to DestroyTrack.
struct SplashState {
    TPanelHost host;
    bool showing = false;
    Content content = Content::kNone;
    RContentRect rect;
    RRichDocument text;
    TBitmap32 picture;
    std::unique_ptr<platform::VideoStream> video;
    platform::AudioTrack* sound = nullptr;
    bool loop = false;
    // The zero point of the video's time; Rewind moves it forward.
    uint64_t started = 0;   // milliseconds
    uint64_t close_at = 0;  // 0: no timer
    bool drawn = false;     // the still content is on the panel
    TBitmap32 panel;
    std::vector<uint8_t> frame;
};

SplashState& State() {
    static SplashState state;
    return state;
}

void Fill(TBitmap32& image, int64_t colour) {
    // A colour has red in its lowest byte and blue in the third, while pixels are stored blue
    // first: 255 becomes the bytes 0, 0, 255, 255, an opaque red.
    const uint8_t bgra[4] = {uint8_t(colour >> 16), uint8_t(colour >> 8), uint8_t(colour), 255};
    for (size_t i = 0; i + 3 < image.pixels.size(); i += 4) std::copy_n(bgra, 4, &image.pixels[i]);
}

// Copies a width x height picture into the panel at (x, y), clipped.
void Blit(TBitmap32& panel, const uint8_t* bgra, int32_t width, int32_t height, int32_t x, int32_t y) {
    // A negative y skips the rows above the panel: at y = -10 the copy starts with row 10, which
    // lands on panel row 0.
    for (int32_t row = std::max(0, -y); row < height && y + row < panel.height; ++row) {
        // For a picture 140 wide at x = -20 on a panel 100 wide, first is 20 and last is min(140,
        // 120) = 120, so 100 pixels are copied to column 0 onwards.
        const int32_t first = std::max(0, -x), last = std::min(width, panel.width - x);
        if (first >= last) continue;
        std::copy_n(bgra + (size_t(row) * size_t(width) + size_t(first)) * 4, size_t(last - first) * 4,
                    &panel.pixels[(size_t(y + row) * size_t(panel.width) + size_t(x + first)) * 4]);
    }
}

// The picture stretched to the content rectangle (nearest pixel) over the background
// colour, where the picture is transparent.
std::vector<uint8_t> Stretched(const TBitmap32& picture, int32_t width, int32_t height, int64_t background) {
    const uint8_t under[3] = {uint8_t(background >> 16), uint8_t(background >> 8), uint8_t(background)};
    // A size of zero or less gives an empty result, and the loops below then never reach their
    // divisions.
    std::vector<uint8_t> out(size_t(std::max(width, 0)) * size_t(std::max(height, 0)) * 4);
    for (int32_t y = 0; y < height; ++y) {
        // The product is taken in 64 bits so that large sizes do not overflow. Rounding down keeps
        // the row inside the picture: 50 rows stretched to 100 give row 49 for y = 99.
        const int32_t sy = int32_t(int64_t(y) * picture.height / height);
        for (int32_t x = 0; x < width; ++x) {
            const int32_t sx = int32_t(int64_t(x) * picture.width / width);
            const uint8_t* in = &picture.pixels[(size_t(sy) * size_t(picture.width) + size_t(sx)) * 4];
            uint8_t* pixel = &out[(size_t(y) * size_t(width) + size_t(x)) * 4];
            // Adding 127 rounds the division to the nearest value. A picture byte of 200 with
            // alpha 128 over 100 gives (25600 + 12700 + 127) / 255 = 150.
            for (int i = 0; i < 3; ++i) pixel[i] = uint8_t((in[i] * in[3] + under[i] * (255 - in[3]) + 127) / 255);
            pixel[3] = 255;
        }
    }
    return out;
}

// A grey square with a black cross at the panel's top right corner.
void DrawCloseButton(TBitmap32& panel) {
    const int32_t left = panel.width - kCloseButtonSize;
    for (int32_t y = 0; y < kCloseButtonSize && y < panel.height; ++y) {
        for (int32_t x = 0; x < kCloseButtonSize; ++x) {
            // On a panel narrower than the button its left columns fall outside and are skipped.
            if (left + x < 0) continue;
            const bool edge = x == 0 || y == 0 || x == kCloseButtonSize - 1 || y == kCloseButtonSize - 1;
            // Both diagonals are three pixels wide in each row and stop six columns short of the
            // left and right edges.
            const bool cross = x >= 6 && x < kCloseButtonSize - 6 && (std::abs(x - y) <= 1 || std::abs(x + y - (kCloseButtonSize - 1)) <= 1);
            const uint8_t shade = edge ? 96 : cross ? 0 : 212;
            uint8_t* pixel = &panel.pixels[(size_t(y) * size_t(panel.width) + size_t(left + x)) * 4];
            pixel[0] = pixel[1] = pixel[2] = shade;
            pixel[3] = 255;
        }
    }
}

// Tests the same square that DrawCloseButton paints, so the two must change together.
bool OnCloseButton(const TBitmap32& panel, int32_t x, int32_t y) {
    return SplashSettings().close_button && x >= panel.width - kCloseButtonSize && x < panel.width && y >= 0 &&
           y < kCloseButtonSize;
}

// Composes the panel and shows it; false when the video has ended.
bool Render() {
    SplashState& state = State();
    const RSplashSettings& settings = SplashSettings();
    const bool moving = state.content == Content::kVideo;
    // Still content is composed once; CloseSplash clears the flag for the next splash. A video is
    // composed anew at each call.
    if (state.drawn && !moving) return true;
    state.panel = TBitmap32(state.host.Width(), state.host.Height());
    Fill(state.panel, settings.colour);
    const RContentRect& r = state.rect;
    switch (state.content) {
        case Content::kText: DrawRichText(state.text, state.panel, kInfoTipColour, kTextMargin); break;
        case Content::kPicture: {
            const std::vector<uint8_t> stretched = Stretched(state.picture, r.width, r.height, settings.colour);
            Blit(state.panel, stretched.data(), r.width, r.height, r.x, r.y);
            break;
        }
        case Content::kVideo: {
            // The picture is chosen by elapsed time, not by counting frames, so a slow loop skips
            // pictures instead of falling behind the sound.
            const double seconds = double(platform::UptimeMilliseconds() - state.started) / 1000.0;
            // Returns before anything is presented, so the last picture stays on screen while the
            // caller decides between rewinding and closing.
            if (!state.video->PictureAt(seconds, r.width, r.height, state.frame)) return false;
            Blit(state.panel, state.frame.data(), r.width, r.height, r.x, r.y);
            break;
        }
        case Content::kNone: break;
    }
    // Drawn after the content so that it lies on top.
    if (settings.close_button) DrawCloseButton(state.panel);
    state.host.Present(state.panel);
    state.drawn = true;
    return true;
}

// The video from its start again, with its sound.
bool Rewind() {
    SplashState& state = State();
    if (!state.video->Rewind()) return false;
    // Without a new zero point the next Render would ask for a time past the end again. The sound
    // is restarted with it to keep the two together.
    state.started = platform::UptimeMilliseconds();
    if (state.sound) {
        platform::StopTrack(state.sound);
        platform::PlayTrack(state.sound, false);
    }
    return true;
}

// One look at the splash's events, timer and video.
void Pump() {
    SplashState& state = State();
    const RSplashSettings& settings = SplashSettings();
    std::vector<platform::InputEvent> events;
    state.host.Poll(events);
    using Kind = platform::InputEvent::Kind;
    for (const platform::InputEvent& event : events) {
        // An earlier event of the same batch may have closed the splash; the rest no longer
        // concerns it.
        if (!state.showing) return;
        if (event.kind == Kind::Close) {
            CloseSplash();
        } else if (event.kind == Kind::KeyUp && state.host.InGameWindow()) {
            KeyInMain(event.a);
        } else if (event.kind == Kind::KeyDown && !state.host.InGameWindow() && event.a == 27 && settings.stop_key) {
            CloseSplash();
        } else if (event.kind == Kind::ButtonDown && (settings.stop_mouse || OnCloseButton(state.panel, event.b, event.c))) {
            CloseSplash();
        }
    }
    if (!state.showing) return;
    if (state.close_at != 0 && platform::UptimeMilliseconds() >= state.close_at) {
        CloseSplash();
        return;
    }
    if (state.content == Content::kVideo) {
        platform::UpdateAudio();
        // At the end of the video a looping one is rewound and drawn once more. If that fails too
        // the splash closes, so a video that yields no picture cannot loop forever.
        if (!Render() && !(state.loop && Rewind() && Render())) CloseSplash();
    }
}

// Shows the splash until it closes: inside the game window always, in a window of its
// own when interrupt is on; otherwise the game goes on and UpdateSplash runs it.
void Display() {
    SplashState& state = State();
    // Still content gets its picture here, since Pump draws videos alone.
    if (!Render()) {
        CloseSplash();
        return;
    }
    if (!state.host.InGameWindow() && !SplashSettings().interrupt) return;
    // Nothing but a timer or a video can end a splash that no input can reach.
    const bool reachable = platform::ActiveBackend().input->HasDevices() || !state.host.InGameWindow();
    while (state.showing) {
        // Without input devices, a still splash in the game window with no timer would keep this
        // loop running for ever, so it closes after its one frame.
        if (!reachable && state.close_at == 0 && state.content != Content::kVideo) {
            CloseSplash();
            break;
        }
        RestBetweenLooks();
        Pump();
    }
}

// Prepares the host for content of the natural size (none for text): false when no
// splash can be seen, after the game window (when it is the host) has shown one frame
// of it.
bool Begin(const std::string& line, int32_t width, int32_t height, int32_t delay) {
    SplashState& state = State();
    const RSplashSettings& settings = SplashSettings();
    const bool seen = platform::ActiveBackend().splash->CanShow(line);
    const bool sized = width > 0 && height > 0;
    // The game window is taken as host even when the splash cannot be seen, because one frame of
    // it is still shown below.
    if (settings.main) {
        state.host.OpenInGameWindow(settings.colour, settings.cursor);
        if (sized) state.rect = FitContent(state.host.Width(), state.host.Height(), width, height, settings.scale);
    } else if (seen) {
        RContentRect content;
        if (sized) {
            // The size is found in two steps: the content is fitted to the window as set, then the
            // window may shrink to the content. With a 400 x 300 window, scale 0 and an 800 x 400
            // picture, the factor is min(0.5, 0.75), the content 400 x 200, and with adapt on so
            // is the window.
            const platform::WindowRect panel = SplashWindowRect(settings, ScreenWidth(), ScreenHeight(), nullptr);
            content = FitContent(panel.width, panel.height, width, height, settings.scale);
        }
        platform::SplashWindowStyle style;
        style.caption = settings.caption;
        style.client = SplashWindowRect(settings, ScreenWidth(), ScreenHeight(), sized ? &content : nullptr);
        style.full_screen = settings.full_screen;
        style.border = settings.border && !settings.full_screen;
        style.stay_on_top = settings.top;
        style.cursor = settings.cursor;
        if (!state.host.OpenWindow(style)) return false;
        if (sized) {
            state.rect = content;
            // The offsets were meant for the unshrunk window; in the example above the content
            // would sit 50 pixels too low.
            if (settings.adapt && !settings.full_screen) state.rect.x = state.rect.y = 0;
        }
    }
    state.showing = state.host.IsOpen();
    // The delay is in milliseconds and counts from here; zero or less sets no timer.
    state.close_at = delay >= 1 ? platform::UptimeMilliseconds() + uint64_t(delay) : 0;
    // The result is then false, so callers skip Display; the content they stored has already been
    // released by CloseSplash.
    if (!seen) {
        if (state.showing) Render();
        CloseSplash();
    }
    return seen && state.showing;
}

bool Exists(const std::filesystem::path& path) {
    std::error_code error;
    // The overload with an error code reports an unreadable path as false instead of throwing; a
    // directory is false too.
    return std::filesystem::is_regular_file(path, error);
}

}  // namespace

RSplashSettings& SplashSettings() {
    static RSplashSettings settings;
    return settings;
}

RContentRect FitContent(int32_t panelWidth, int32_t panelHeight, int32_t width, int32_t height, double scale) {
    if (width <= 0 || height <= 0) return {};
    // A positive scale is used as it is; otherwise the content becomes as large as fits with its
    // proportions kept. 200 x 100 in 640 x 480 gives min(3.2, 4.8) = 3.2, so 640 x 320 at (0, 80).
    const double factor =
        scale > 0 ? scale : std::min(double(panelWidth) / double(width), double(panelHeight) / double(height));
    RContentRect rect;
    // Limited before the conversion, as a double beyond the range of int32_t has no defined
    // result.
    rect.width = int32_t(std::clamp(std::round(width * factor), 0.0, 1e6));
    rect.height = int32_t(std::clamp(std::round(height * factor), 0.0, 1e6));
    // Negative when a fixed scale makes the content larger than the panel; Blit then cuts it
    // evenly on both sides.
    rect.x = (panelWidth - rect.width) / 2;
    rect.y = (panelHeight - rect.height) / 2;
    return rect;
}

platform::WindowRect SplashWindowRect(const RSplashSettings& settings, int32_t screenWidth, int32_t screenHeight,
                                      const RContentRect* content) {
    if (settings.full_screen) return {0, 0, screenWidth, screenHeight};
    platform::WindowRect rect{0, 0, std::max(settings.width, 1), std::max(settings.height, 1)};
    if (content && settings.adapt && !settings.main) {
        rect.width = std::max(content->width, 1);
        rect.height = std::max(content->height, 1);
    }
    // A negative coordinate asks for the centre: a window 640 wide on a 1920 screen goes to 640.
    // It is worked out after adapting, so the final size is centred.
    rect.x = settings.x >= 0 ? settings.x : (screenWidth - rect.width) / 2;
    rect.y = settings.y >= 0 ? settings.y : (screenHeight - rect.height) / 2;
    return rect;
}

bool ShowVideo(const std::string& file, bool loop) {
    const std::filesystem::path path = platform::ResolvePath(file);
    // Checked before CloseSplash, so a bad name leaves a running splash alone. True from here on
    // means that the file was found, not that anything was shown.
    if (file.size() > kMaxVideoNameLength || !Exists(path)) return false;
    CloseSplash();
    std::unique_ptr<platform::VideoStream> video = platform::OpenVideo(path.string());
    // A file without a picture that decodes ends the splash at once.
    if (!video) return true;
    SplashState& state = State();
    state.content = Content::kVideo;
    state.video = std::move(video);
    state.loop = loop;
    // Set before Begin, which may already render a frame and needs the zero point for it.
    state.started = platform::UptimeMilliseconds();
    // The delay of 0 leaves the end to the video itself. When Begin fails no sound is created, so
    // none is left playing.
    if (!Begin("Splash video: " + file, state.video->Width(), state.video->Height(), 0)) return true;
    state.sound = platform::CreateMediaTrack(path.string(), false);
    if (state.sound) platform::PlayTrack(state.sound, false);
    Display();
    return true;
}

bool ShowText(const std::string& file, int32_t delay) {
    std::string bytes;
    // The whole file is read before the old splash closes; a failure changes nothing on screen.
    if (!ReadTextFile(file, bytes)) return false;
    CloseSplash();
    SplashState& state = State();
    state.content = Content::kText;
    state.text = ReadRichText(bytes);
    // Text has no natural size: the zeros make Begin skip the fitting, and the text is drawn on
    // the whole panel.
    if (Begin("Splash text: " + file, 0, 0, delay)) Display();
    return true;
}

bool ShowImage(const std::string& file, int32_t delay) {
    const std::filesystem::path path = platform::ResolvePath(file);
    if (!Exists(path)) return false;
    // Closing comes before decoding, so a picture that cannot be read still ends the previous
    // splash.
    CloseSplash();
    TBitmap32 picture;
    // A picture that does not decode ends the splash at once.
    if (!picture.LoadFromFile(path.string()) || picture.width <= 0 || picture.height <= 0) return true;
    SplashState& state = State();
    state.content = Content::kPicture;
    state.picture = std::move(picture);
    if (Begin("Splash image: " + file, state.picture.width, state.picture.height, delay)) Display();
    return true;
}

bool ShowWeb(const std::string& address, int32_t) {
    // The page opens in the user's browser, which the player closes there.
    return platform::ActiveBackend().splash->OpenWebPage(address);
}

bool IsShowingInMain() { return State().showing && State().host.InGameWindow(); }

void KeyInMain(int32_t key) {
    // Key 0 closes whatever the settings say; 27 is Escape and needs stop_key.
    if (key == 0 || (key == 27 && SplashSettings().stop_key)) CloseSplash();
}

// May be called when nothing is shown. It also resets the content and the timer, so a new splash
// must call it before storing its own.
void CloseSplash() {
    SplashState& state = State();
    state.host.Close();
    if (state.sound) {
        platform::StopTrack(state.sound);
        platform::DestroyTrack(state.sound);
    }
    state.sound = nullptr;
    state.video.reset();
    state.showing = false;
    state.content = Content::kNone;
    state.close_at = 0;
    state.drawn = false;
}

bool ReadTextFile(const std::string& file, std::string& text) {
    const std::filesystem::path path = platform::ResolvePath(file);
    if (!Exists(path)) return false;
    try {
        const std::unique_ptr<CStream> stream = CStream::FromFile(path.string());
        // The bytes are taken over as they are, without any change of encoding.
        text.assign(stream->Bytes().begin(), stream->Bytes().end());
    } catch (const StreamError&) {
        return false;
    }
    return true;
}

void RestBetweenLooks() { std::this_thread::sleep_for(kPumpInterval); }

void UpdateSplash() {
    if (State().showing) Pump();
}

void ResetSplash() {
    CloseSplash();
    SplashSettings() = RSplashSettings{};
}

// ---- The host -----------------------------------------------------------------------------

void TPanelHost::OpenInGameWindow(int64_t colour, bool cursor) {
    // Closing first restores the game's colour if this host was already in use; otherwise the
    // splash's colour would be remembered as the game's.
    Close();
    inGame_ = true;
    rememberedColour_ = WindowState().colour;
    WindowState().colour = int32_t(colour);
    if (WindowState().form) WindowState().form->SetCursorShown(cursor);
    width_ = DeviceState().device_w;
    height_ = DeviceState().device_h;
}

bool TPanelHost::OpenWindow(const platform::SplashWindowStyle& style) {
    Close();
    window_ = platform::ActiveBackend().splash->Open(style);
    width_ = style.client.width;
    height_ = style.client.height;
    return window_ != nullptr;
}

void TPanelHost::Present(const TBitmap32& panel) {
    if (window_) {
        window_->Show(panel.pixels, panel.width, panel.height);
        return;
    }
    platform::Renderer* renderer = Device();
    if (!inGame_ || !renderer) return;
    // Made at the first showing and kept until Close, which fits because the panel has the host's
    // size, fixed at opening.
    if (texture_ == 0) texture_ = renderer->CreateTexture(panel.width, panel.height, false);
    if (texture_ == 0 || !renderer->FillTexture(texture_, panel.width, panel.height, panel.pixels.data())) return;
    ResetSurfaceTarget();
    SetViewport(0, 0, panel.width, panel.height);
    SetProjection(0, 0, panel.width, panel.height, 0);
    // The panel covers the frame exactly as it is, whatever blending the game set.
    RDeviceState& device = DeviceState();
    // A copy of the whole state, from which the five fields changed here are put back after the
    // draw; the others keep what the drawing calls left in them.
    const RDeviceState kept = device;
    device.blend_source = platform::kBlendOne;
    device.blend_dest = platform::kBlendZero;
    device.interpolate = false;
    device.blending = false;
    device.address_repeat = false;
    const float w = float(panel.width), h = float(panel.height);
    const uint32_t white = 0xFFFFFFFF;
    // Two triangles sharing the diagonal from (0, 0) to (w, h), with the whole texture stretched
    // over them.
    const platform::RVertex quad[6] = {{0, 0, 0, white, 0, 0}, {w, 0, 0, white, 1, 0}, {w, h, 0, white, 1, 1},
                                       {0, 0, 0, white, 0, 0}, {w, h, 0, white, 1, 1}, {0, h, 0, white, 0, 1}};
    DrawVertices(platform::PrimitiveKind::Triangles, quad, texture_);
    device.blend_source = kept.blend_source;
    device.blend_dest = kept.blend_dest;
    device.interpolate = kept.interpolate;
    device.blending = kept.blending;
    device.address_repeat = kept.address_repeat;
    PresentFrame();
}

void TPanelHost::Poll(std::vector<platform::InputEvent>& events) {
    if (window_) {
        window_->Poll(events);
        return;
    }
    if (!inGame_) return;
    // Poll appends to the list, so events that were there before must not be converted.
    const size_t first = events.size();
    platform::ActiveBackend().input->Poll(events);
    // A click's place in the frame.
    int32_t mx = 0, my = 0;
    // The mouse is read once after polling, so all clicks of one batch get the same place.
    WindowMouse(mx, my);
    for (size_t i = first; i < events.size(); ++i) {
        if (events[i].kind == platform::InputEvent::Kind::ButtonDown) InPanel(mx, my, events[i].b, events[i].c);
    }
}

void TPanelHost::Pointer(int32_t& x, int32_t& y) const {
    x = y = 0;
    if (window_) {
        window_->Pointer(x, y);
    } else if (inGame_) {
        int32_t mx = 0, my = 0;
        WindowMouse(mx, my);
        InPanel(mx, my, x, y);
    }
}

void TPanelHost::InPanel(int32_t windowX, int32_t windowY, int32_t& x, int32_t& y) const {
    const platform::WindowRect dest = DestinationRect();
    // Leaves x and y as they were, which for Pointer means (0, 0).
    if (dest.width <= 0 || dest.height <= 0) return;
    // Undoes the scaling of the frame in the window: with a frame 640 wide shown 1280 wide from x
    // = 100, window x 740 gives 640 * 640 / 1280 = 320. Places outside the frame are not clamped.
    x = int32_t(int64_t(windowX - dest.x) * width_ / dest.width);
    y = int32_t(int64_t(windowY - dest.y) * height_ / dest.height);
}

void TPanelHost::Close() {
    // Depends on inGame_, which is cleared below, so a second Close does not overwrite a colour
    // the game has set since.
    if (inGame_) {
        WindowState().colour = int32_t(rememberedColour_);
        SetWindowCursor(WindowState().cursor);
    }
    // The device may already be gone, in which case the number is just forgotten.
    if (texture_ != 0 && Device()) Device()->FreeTexture(texture_);
    texture_ = 0;
    inGame_ = false;
    window_.reset();
}

}  // namespace quillon
