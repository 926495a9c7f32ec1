/*
 * Assembles the game data in memory from a filled GameFile. WriteGameData puts the header,
 * settings and library straight into the output, but builds the main block apart, because
 * ScrambleMainBlock needs all its plain bytes at once. One random generator is passed through both
 * and supplies the filler and the table. AppendToRunner then places the finished data at an offset
 * the runner checks.
 */
#include "writer/Game_Writer.h"

#include <algorithm>
#include <numeric>
#include <stdexcept>

namespace quillon::pack {

namespace {
void WritePicture(ByteWriter& out, const std::optional<Bytes>& bmp) {
    // A false flag stands alone, with no length after it. A present picture is compressed here and
    // again as part of the settings block.
    out.boolean(bmp.has_value());
    if (bmp) out.compressed(*bmp);
}
}  // namespace

void WriteSettings(ByteWriter& out, int32_t version, const SettingsRecord& s) {
    // Fields are found by position alone, so adding, dropping or moving one shifts everything
    // after it. The version stays outside the compressed part.
    ByteWriter b;
    b.boolean(s.start_fullscreen);
    b.boolean(s.interpolate_pixels);
    b.boolean(s.no_border);
    b.boolean(s.show_cursor);
    b.int32(s.scaling);
    b.boolean(s.allow_resize);
    b.boolean(s.stay_on_top);
    b.int32(s.outside_colour);
    b.boolean(s.set_resolution);
    b.int32(s.colour_depth);
    b.int32(s.resolution);
    b.int32(s.frequency);
    b.boolean(s.no_buttons);
    b.boolean(s.vsync);
    b.boolean(s.no_screensaver);
    b.boolean(s.key_f4);
    b.boolean(s.key_f1);
    b.boolean(s.key_esc);
    b.boolean(s.key_f5_f6);
    b.boolean(s.key_f9);
    b.boolean(s.close_as_esc);
    b.int32(s.priority);
    b.boolean(s.freeze_unfocused);
    b.boolean(s.show_progress_bar);
    if (s.show_progress_bar) {  // the two bar pictures are absent otherwise, not empty
        WritePicture(b, s.bar_back);
        WritePicture(b, s.bar_front);
    }
    WritePicture(b, s.loading_image);
    b.boolean(s.loading_transparent);
    b.int32(s.loading_alpha);
    b.boolean(s.scale_progress_bar);
    b.boolean(s.display_errors);
    b.boolean(s.write_errors);
    b.boolean(s.abort_on_error);
    b.boolean(s.uninitialised_zero);
    out.int32(version);
    out.compressed(b.bytes());
}

Bytes ScrambleMainBlock(const Bytes& plain, std::mt19937& random) {
    std::array<uint8_t, 256> table;
    // The table must hold each value from 0 to 255 exactly once, or the substitution below could
    // not be inverted.
    std::iota(table.begin(), table.end(), 0);
    std::shuffle(table.begin(), table.end(), random);

    // Undo the reader's swap pass by running the same swaps in the opposite order.
    Bytes data = plain;
    const size_t n = data.size();
    for (size_t i = 0; i < n; ++i) {
        const size_t shift = table[i % 256];
        // When the shift would pass the start, the partner is byte 0: at i = 3 a shift of 2 swaps
        // with byte 1, a shift of 5 with byte 0.
        std::swap(data[i], data[i >= shift ? i - shift : 0]);
    }
    // Undo the reader's difference pass: each stored byte depends on the stored byte before it.
    for (size_t i = 1; i < n; ++i) {
        // Runs upwards so that data[i - 1] is already in stored form. Byte 0 is not substituted.
        // With plain bytes 5 and 7 after the swaps, the second is stored as table[7 + 5 + 1],
        // which is table[13].
        data[i] = table[(data[i] + data[i - 1] + i) & 255];
    }

    std::uniform_int_distribution<int32_t> fillerCount(0, 20);
    std::uniform_int_distribution<int32_t> word;
    const int32_t before = fillerCount(random);
    const int32_t after = fillerCount(random);
    ByteWriter out;
    // Both counts come before any filler, so a reader can work out where the table starts and
    // where the data length follows it.
    out.int32(before);
    out.int32(after);
    for (int32_t i = 0; i < before; ++i) out.int32(word(random));
    out.raw(table.data(), table.size());
    for (int32_t i = 0; i < after; ++i) out.int32(word(random));
    out.block(data);
    return out.take();
}

Bytes WriteGameData(const GameFile& game, std::mt19937& random) {
    ByteWriter out;
    out.int32(kMagic);
    out.int32(game.header_version);
    out.boolean(game.debug_mode);
    WriteSettings(out, game.settings_version, game.settings);
    out.string(game.library_name);
    out.compressed(game.library);

    ByteWriter main;
    std::uniform_int_distribution<int32_t> fillerCount(0, 20);
    std::uniform_int_distribution<int32_t> word;
    const int32_t filler = fillerCount(random);
    // This filler is inside the scrambled data and separate from the two runs around the table.
    // Its count lets a reader skip it.
    main.int32(filler);
    for (int32_t i = 0; i < filler; ++i) main.int32(word(random));
    main.int32(game.reserved);
    main.int32(game.game_id);
    main.raw(game.game_guid.data(), game.game_guid.size());
    main.raw(game.sections);
    // Written raw because the scrambled block already carries its own data length.
    out.raw(ScrambleMainBlock(main.bytes(), random));
    return out.take();
}

Bytes AppendToRunner(const Bytes& runner, const Bytes& data) {
    // The offset ends at or above the runner's size, so the resize only pads. An empty runner
    // gives 1896448 zero bytes; one of 1900000 bytes moves the data to 1906448, after 6448 zeros.
    size_t offset = kFirstDataOffset;
    while (offset < runner.size()) offset += kDataOffsetStep;
    Bytes out = runner;
    out.resize(offset, 0);
    out.insert(out.end(), data.begin(), data.end());
    return out;
}

}  // namespace quillon::pack
