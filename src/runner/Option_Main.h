// The game settings read from the game file, and the runner-wide secure-mode flag.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

#include "graphics/BM32_Bitmap.h"

namespace quillon {

class CStream;

struct GameSettings {
    bool start_fullscreen = false;
    bool interpolate_pixels = false;
    bool no_border = false;
    bool show_cursor = true;
    int32_t scaling = 100;
    bool allow_resize = false;
    bool stay_on_top = false;
    int32_t outside_colour = 16777215;
    bool set_resolution = false;
    int32_t colour_depth = 0;
    int32_t resolution = 0;
    int32_t frequency = 0;
    bool no_buttons = false;
    bool vsync = false;
    bool no_screensaver = true;
    bool key_f4 = true;
    bool key_f1 = true;
    bool key_esc = true;
    bool key_f5_f6 = true;
    bool key_f9 = true;
    bool close_as_esc = true;
    int32_t priority = 0;
    bool freeze_unfocused = false;
    bool show_progress_bar = true;
    std::unique_ptr<TBitmap32> bar_back;
    std::unique_ptr<TBitmap32> bar_front;
    std::unique_ptr<TBitmap32> loading_image;
    bool loading_transparent = false;
    int32_t loading_alpha = 255;
    bool scale_progress_bar = true;
    bool display_errors = true;
    bool write_errors = false;
    bool abort_on_error = false;
    bool uninitialised_zero = false;
};

constexpr int32_t kSettingsVersion = 800;

// What start-up learns of the game file besides its settings.
struct RunnerState {
    bool debug_mode = false;
    int32_t game_id = 0;
    std::array<uint8_t, 16> game_guid{};
    std::string title;              // the game file's name without folder and extension
    std::filesystem::path game_file;
};

RunnerState& Runner();


// The settings of the loaded game (defaults until a game is read).
GameSettings& Settings();

// Secure mode: refuses operations that reach outside the game's own folder. Decided
// once at start-up from the user's preferences (or forced by --secure).
bool& SecureMode();

// A name that can lead out of the working directory: it has a folder part (`\` or `/`)
// or starts with a drive ("C:x" is x on drive C, which the path layer keeps elsewhere).
// Secure mode refuses such names wherever a game names a file or folder to write.
bool IsPathName(std::string_view name);

// True when secure mode is on and `name` is a path.
bool SecureModeRefuses(std::string_view name);

// Resets every field to its default, then reads the settings version and block.
// Returns false on a wrong version; truncated data throws StreamError.
bool ReadSettings(CStream& stream);

}  // namespace quillon

namespace quillon {

// Reads the stored main block (filler counts, permutation table, fillers, scrambled
// data) and returns the plain data positioned at 0.
std::unique_ptr<CStream> Unscramble(CStream& stream);

}  // namespace quillon
