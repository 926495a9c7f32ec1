// The splash window: a video, a picture, a rich-text file or a web page shown inside the
// game window or in a window of its own, until a timer, a key, a click or its close
// button ends it. Also the host that the runner's windows draw their picture into (the
// game window, or a window of their own), which the game information shares.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "graphics/BM32_Bitmap.h"
#include "platform/Platform_Input.h"
#include "platform/Platform_Splash.h"

namespace quillon {

// The settings every later splash is shown with (the splash_set_* functions).
struct RSplashSettings {
    bool main = true;           // inside the game window
    double scale = -1;          // picture and video scale; 0 or less fits the area
    int64_t colour = 0;         // background
    bool full_screen = false;
    bool border = true;
    std::string caption;
    bool top = true;            // stays on top
    bool interrupt = true;      // the game waits while a splash window is shown
    bool cursor = true;
    int32_t x = -1, y = -1;     // negative: where the window system places it
    int32_t width = 640, height = 480;
    bool adapt = true;          // the window takes the content's size
    bool stop_key = true;       // Escape closes
    bool stop_mouse = true;     // a click closes
    bool close_button = true;
    bool loop = false;          // the video restarts when it ends
};

RSplashSettings& SplashSettings();

struct RContentRect {
    int32_t x = 0, y = 0, width = 0, height = 0;
    bool operator==(const RContentRect&) const = default;
};

// Content of natural size w x h in a panel: scaled by `scale` when above 0, else by the
// smaller factor that fits it into the panel; each side rounded, then centred (integer
// halves).
RContentRect FitContent(int32_t panelWidth, int32_t panelHeight, int32_t width, int32_t height, double scale);

// The splash window's client rectangle on a screen of that size for content of that
// size (none: text and web pages): full screen covers the screen; otherwise the window
// size, at x and y where they are not negative (else centred), and the content's size
// when adapt is on.
platform::WindowRect SplashWindowRect(const RSplashSettings& settings, int32_t screenWidth, int32_t screenHeight,
                                      const RContentRect* content);

inline constexpr size_t kMaxVideoNameLength = 126;
inline constexpr int32_t kCloseButtonSize = 24;

// Each returns false, showing nothing, when its file does not exist (a video's also when
// its name is 127 characters or longer); a file that cannot be decoded ends the splash
// at once. A delay below 1 keeps the splash until it is closed otherwise.
bool ShowVideo(const std::string& file, bool loop);
bool ShowText(const std::string& file, int32_t delay);
// A picture that cannot be decoded ends the splash at once.
bool ShowImage(const std::string& file, int32_t delay);
// Opens the page in the user's browser; false when that fails.
bool ShowWeb(const std::string& address, int32_t delay);

// True while a splash is shown inside the game window: the game does not step and
// game input goes to the splash.
bool IsShowingInMain();
// A key released in the game window while the splash is shown in it: 0 closes the
// splash, Escape does when stop key is on.
void KeyInMain(int32_t key);
void CloseSplash();
// Lets a splash window shown without waiting run on: its video, timer and events. Called
// every step.
void UpdateSplash();
// The whole content of a game's file (its name as the game gives it); false when it does
// not exist or cannot be read.
bool ReadTextFile(const std::string& file, std::string& text);
// The pause of a runner window's loop between two looks at its events and clock.
void RestBetweenLooks();

// Closes any splash and brings the settings back to their start.
void ResetSplash();

// Where a runner window's picture goes.
class TPanelHost {
public:
    TPanelHost() = default;
    TPanelHost(const TPanelHost&) = delete;
    TPanelHost& operator=(const TPanelHost&) = delete;
    ~TPanelHost() { Close(); }

    // The game window: the panel is its frame; the window's colour becomes `colour` and
    // the mouse pointer is shown or not until Close.
    void OpenInGameWindow(int64_t colour, bool cursor);
    // A window of its own; false when none could be opened.
    bool OpenWindow(const platform::SplashWindowStyle& style);
    bool IsOpen() const { return inGame_ || window_ != nullptr; }
    bool InGameWindow() const { return inGame_; }
    int32_t Width() const { return width_; }
    int32_t Height() const { return height_; }
    // Shows the picture (Width() x Height()) at once.
    void Present(const TBitmap32& panel);
    // The host's events since the last call; a button's position in the panel is in b
    // and c.
    void Poll(std::vector<platform::InputEvent>& events);
    // The pointer's place in the panel.
    void Pointer(int32_t& x, int32_t& y) const;
    void Close();

private:
    // A point of the game window's client area in the panel.
    void InPanel(int32_t windowX, int32_t windowY, int32_t& x, int32_t& y) const;

    bool inGame_ = false;
    int64_t rememberedColour_ = 0;
    int32_t width_ = 0, height_ = 0;
    uint32_t texture_ = 0;
    std::unique_ptr<platform::SplashWindow> window_;
};

}  // namespace quillon
