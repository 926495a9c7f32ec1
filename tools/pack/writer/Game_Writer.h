// Writes game files: the header, the settings block, the library block and the
// scrambled main block that carries the resource sections, placed where the runner
// searches for it.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <random>
#include <string>

#include "writer/Byte_Writer.h"

namespace quillon::pack {

constexpr int32_t kMagic = 1234321;
constexpr size_t kFirstDataOffset = 1896448;
constexpr size_t kDataOffsetStep = 10000;

// Settings as the settings block stores them; the defaults are the runner's.
struct SettingsRecord {
    bool start_fullscreen = false, interpolate_pixels = false, no_border = false;
    bool show_cursor = true;
    int32_t scaling = 100;
    bool allow_resize = false, stay_on_top = false;
    int32_t outside_colour = 16777215;
    bool set_resolution = false;
    int32_t colour_depth = 0, resolution = 0, frequency = 0;
    bool no_buttons = false, vsync = false, no_screensaver = true;
    bool key_f4 = true, key_f1 = true, key_esc = true, key_f5_f6 = true, key_f9 = true;
    bool close_as_esc = true;
    int32_t priority = 0;
    bool freeze_unfocused = false, show_progress_bar = true;
    // Complete BMP files; absent pictures are written with a false present flag.
    std::optional<Bytes> bar_back, bar_front, loading_image;
    bool loading_transparent = false;
    int32_t loading_alpha = 255;
    bool scale_progress_bar = true, display_errors = true, write_errors = false;
    bool abort_on_error = false, uninitialised_zero = false;
};

struct GameFile {
    int32_t header_version = 800;
    bool debug_mode = false;
    int32_t settings_version = 800;
    SettingsRecord settings;
    std::string library_name = "D3DX8.dll";
    Bytes library;  // carried unchanged; the runner saves it and loads nothing from it
    int32_t reserved = 0;
    int32_t game_id = 0;
    std::array<uint8_t, 16> game_guid{};
    // Every resource section, in file order, as the resource writer encodes them.
    Bytes sections;
};

// Writes the settings version and the compressed settings block.
void WriteSettings(ByteWriter& out, int32_t version, const SettingsRecord& settings);

// Scrambles plain main-block bytes with a random permutation table and random filler
// words, in the stored form (filler counts, table, fillers, length, data).
Bytes ScrambleMainBlock(const Bytes& plain, std::mt19937& random);

// The game data, from the magic number to the end of the main block.
Bytes WriteGameData(const GameFile& game, std::mt19937& random);

// The runner's bytes, zero padding up to the first allowed offset past them, then the data.
Bytes AppendToRunner(const Bytes& runner, const Bytes& data);

}  // namespace quillon::pack
