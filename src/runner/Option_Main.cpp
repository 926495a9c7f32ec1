/*
 * Keeps the state shared across the runner and recovers the plain bytes of the game file's
 * scrambled main block. Settings, start-up facts and the secure-mode flag each live in a
 * function-local static handed out by reference, so callers read and change the same copy.
 * ReadSettings refills the first of these from a compressed block, while SecureModeRefuses joins
 * the flag with the test for path names.
 */
#include "runner/Option_Main.h"

#include "support/Support_Stream.h"

namespace quillon {

GameSettings& Settings() {
    static GameSettings settings;
    return settings;
}

RunnerState& Runner() {
    static RunnerState state;
    return state;
}

bool& SecureMode() {
    static bool secure = false;
    return secure;
}

bool IsPathName(std::string_view name) {
    const bool drive = name.size() >= 2 && name[1] == ':' &&
                       ((name[0] >= 'A' && name[0] <= 'Z') || (name[0] >= 'a' && name[0] <= 'z'));
    return drive || name.find_first_of("\\/") != std::string_view::npos;
}

bool SecureModeRefuses(std::string_view name) { return SecureMode() && IsPathName(name); }

bool ReadSettings(CStream& stream) {
    GameSettings& s = Settings();
    // The fresh object also frees the bitmaps of settings read earlier.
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
    // The bar's two pictures are in the stream only when the bar is on; reading them regardless
    // would shift every later field.
    if (s.show_progress_bar) {
        s.bar_back = ReadBitmap(b);
        s.bar_front = ReadBitmap(b);
    }
    s.loading_image = ReadBitmap(b);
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

namespace quillon {

std::unique_ptr<CStream> Unscramble(CStream& stream) {
    const int32_t before = stream.ReadInteger();
    const int32_t after = stream.ReadInteger();
    // Checked before the casts to size_t, which would turn -1 into a huge skip.
    if (before < 0 || after < 0) throw StreamError("negative filler count");
    stream.Skip(size_t(before) * 4);
    uint8_t table[256];
    stream.ReadBytes(table, sizeof table);
    stream.Skip(size_t(after) * 4);

    uint8_t inverse[256];
    for (int i = 0; i < 256; ++i) inverse[table[i]] = uint8_t(i);

    std::unique_ptr<CStream> plain = stream.ReadBlock();
    std::vector<uint8_t>& d = plain->Bytes();
    const size_t length = d.size();
    // Downwards, so that d[i - 1] is still the stored byte when it is used.
    for (size_t i = length; i-- > 1;) {
        // The arithmetic wraps at 256: an inverse of 5, a preceding byte of 4 and i = 3 give -2,
        // stored as 254. Byte 0 is left alone.
        d[i] = uint8_t(inverse[d[i]] - d[i - 1] - i);
    }
    // The swaps overlap, so their order matters. At i = 300 with table[44] = 20, bytes 300 and 280
    // change places; at i = 5 a shift of 20 would pass the start, so byte 0 is used.
    for (size_t i = length; i-- > 0;) {
        const size_t shift = table[i % 256];
        std::swap(d[i], d[i >= shift ? i - shift : 0]);
    }
    plain->Seek(0);
    return plain;
}

}  // namespace quillon
