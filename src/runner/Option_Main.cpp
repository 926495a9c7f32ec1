#include "runner/Option_Main.h"

#include "runner/Support_Stream.h"

namespace quillon {

GameSettings& Settings() {
    static GameSettings settings;
    return settings;
}

bool& SecureMode() {
    static bool secure = false;
    return secure;
}

bool ReadSettings(CStream& stream) {
    GameSettings& s = Settings();
    s = GameSettings{};
    if (stream.ReadInteger() != kSettingsVersion) return false;
    std::unique_ptr<CStream> block = stream.ReadCompressed();
    CStream& b = *block;
    s.start_fullscreen = b.ReadBoolean();
    s.interpolate_pixels = b.ReadBoolean();
    s.no_border = b.ReadBoolean();
    s.show_cursor = b.ReadBoolean();
    s.scaling = b.ReadInteger();
    s.allow_resize = b.ReadBoolean();
    s.stay_on_top = b.ReadBoolean();
    s.outside_colour = b.ReadInteger();
    s.set_resolution = b.ReadBoolean();
    s.colour_depth = b.ReadInteger();
    s.resolution = b.ReadInteger();
    s.frequency = b.ReadInteger();
    s.no_buttons = b.ReadBoolean();
    s.vsync = b.ReadBoolean();
    s.no_screensaver = b.ReadBoolean();
    s.key_f4 = b.ReadBoolean();
    s.key_f1 = b.ReadBoolean();
    s.key_esc = b.ReadBoolean();
    s.key_f5_f6 = b.ReadBoolean();
    s.key_f9 = b.ReadBoolean();
    s.close_as_esc = b.ReadBoolean();
    s.priority = b.ReadInteger();
    s.freeze_unfocused = b.ReadBoolean();
    s.show_progress_bar = b.ReadBoolean();
    if (s.show_progress_bar) {
        s.bar_back = b.ReadBitmap();
        s.bar_front = b.ReadBitmap();
    }
    s.loading_image = b.ReadBitmap();
    s.loading_transparent = b.ReadBoolean();
    s.loading_alpha = b.ReadInteger();
    s.scale_progress_bar = b.ReadBoolean();
    s.display_errors = b.ReadBoolean();
    s.write_errors = b.ReadBoolean();
    s.abort_on_error = b.ReadBoolean();
    s.uninitialised_zero = b.ReadBoolean();
    return true;
}

}  // namespace quillon
