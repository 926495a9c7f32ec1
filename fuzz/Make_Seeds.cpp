// quillon-fuzz-seeds OUT_DIR: writes the seed corpus of every fuzz target into
// OUT_DIR/<target>/, made with the writer library, the project reader and the runner's
// own writers (saved games, data-structure strings), so no seed comes from elsewhere.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include "Fuzz_Support.h"
#include "Project_Reader.h"
#include "platform/Platform_Png.h"
#include "runtime/Room_Main.h"
#include "runtime/Run_Main.h"
#include "writer/Byte_Writer.h"
#include "writer/Resource_Writer.h"

namespace fs = std::filesystem;
using namespace quillon;

namespace {

// Truncates an existing file, so a repeated run replaces its seeds instead of adding to them.
void WriteSeed(const fs::path& folder, const std::string& name, std::string_view bytes) {
    fs::create_directories(folder);
    std::ofstream file(folder / name, std::ios::binary | std::ios::trunc);
    file.write(bytes.data(), std::streamsize(bytes.size()));
}

void WriteSeed(const fs::path& folder, const std::string& name, const pack::Bytes& bytes) {
    // Only views the bytes as characters. The explicit length keeps zero bytes from ending the
    // seed early.
    WriteSeed(folder, name, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

void GameFileSeeds(const fs::path& out) {
    pack::GameFile empty;
    empty.sections = pack::WriteSections(pack::EmptyGame());
    WriteSeed(out, "empty", fuzz::GameData(empty));
    WriteSeed(out, "sandbox", fuzz::SandboxGameData());
    WriteSeed(out, "hello", fuzz::GameData(pack::ReadProject(QUILLON_SOURCE_DIR "/examples/hello")));
}

// Plays the sandbox game afresh for each moment, saves it and copies the save out under the
// moment's name. Any failure throws and ends the program through main.
void SavedGameSeeds(const fs::path& out) {
    const pack::Bytes& game = fuzz::SandboxGameData();
    // Needed because copy_file does not create the folder it copies into.
    fs::create_directories(out);
    struct Moment { const char* name; int steps; int room; };
    // A room of -1 leaves the game where it is. The last entry takes two steps and then calls
    // GotoRoom(1).
    for (const Moment& m : {Moment{"start", 0, -1}, Moment{"later", 5, -1}, Moment{"second_room", 2, 1}}) {
        if (!fuzz::StartGameData(game.data(), game.size())) throw std::runtime_error("the sandbox game does not start");
        for (int i = 0; i < m.steps; ++i) {
            DoStep();
            HandlePendingChange();
        }
        if (m.room >= 0) GotoRoom(m.room);
        // The relative name falls in the sandbox's working directory, and each moment overwrites
        // the file of the one before.
        if (!SaveGame("seed.sav")) throw std::runtime_error("cannot save the sandbox game");
        fuzz::EndRun();
        // Without overwrite_existing, a second run into the same OUT_DIR would throw here.
        fs::copy_file("seed.sav", out / m.name, fs::copy_options::overwrite_existing);
    }
}

// Fills one structure of each kind through the built-in functions, then stores what its write
// function returns. The values mix numbers and strings, including an empty string and a very large
// number.
void DataStructureSeeds(const fs::path& out) {
    using fuzz::Call;
    const std::vector<RValue> values = {1.0, RValue("text"), -2.5, RValue(""), 1e300};
    const char* kinds[] = {"stack", "queue", "list", "map", "priority", "grid"};
    for (uint8_t k = 0; k < std::size(kinds); ++k) {
        const std::string kind = kinds[k];
        // The grid is the one kind whose create function is given arguments here, a size of 3 by
        // 2.
        const RValue id = kind == "grid" ? Call("ds_grid_create", {3.0, 2.0}) : Call("ds_" + kind + "_create", {});
        for (size_t i = 0; i < values.size(); ++i) {
            const RValue& v = values[i];
            if (kind == "stack") Call("ds_stack_push", {id, v});
            if (kind == "queue") Call("ds_queue_enqueue", {id, v});
            if (kind == "list") Call("ds_list_add", {id, v});
            if (kind == "map") Call("ds_map_add", {id, RValue("key" + std::to_string(i)), v});
            if (kind == "priority") Call("ds_priority_add", {id, v, double(i)});
            // The five values land in (0,0), (1,1), (2,0), (0,1) and (1,0), so none overwrites
            // another and (2,1) is never set.
            if (kind == "grid") Call("ds_grid_set", {id, double(i % 3), double(i % 2), v});
        }
        // Makes a string of its own, because the RValue that Call returns lasts only until the end
        // of this statement.
        const std::string text(Call("ds_" + kind + "_write", {id}).text());
        // The first byte is the position in kinds, from 0 for stack to 5 for grid, and the written
        // text follows. Reordering kinds therefore changes the seeds.
        WriteSeed(out, kind, std::string(1, char(k)) + text);
        Call("ds_" + kind + "_destroy", {id});
    }
}

// Between them these scripts use both quote styles, declarations, two-index arrays, with, switch,
// hexadecimal and bitwise operators, exit, return and both comment forms.
const char* const kCode[] = {
    "x = 1",
    "var a, b; a = 3; b = a * 2 + 1; if (a < b) { c = 'yes' } else c = \"no\"",
    "global.n += 1; with (obj_mover) { hp -= 1; if (hp <= 0) instance_destroy() }",
    "list[3, 2] = 5; s = string(list[3, 2]) + chr(65); t = string_copy(s, 1, 2)",
    "switch (floor(random(3))) { case 0: a = 1; break; case 1: a = 2; break; default: a = 3 }",
    "a = $FF | 4 & ~2 ^ 1; b = 7 div 2 mod 3; c = !(a == b) && a != 0 || b xor a",
    "if (instance_exists(obj_follower)) { other.x = obj_follower.x; exit } return 5",
    "{ n = ds_list_create(); ds_list_add(n, 1, 'two'); m = ds_list_find_value(n, 1) }",
    "s = string_repeat('ab', 3) + string_upper('q'); string_length(s) // comment\n/* block */ x = 0",
    "dir = point_direction(0, 0, x, y); len = lengthdir_x(10, dir); x = max(1, min(5, len))",
};

// Seeds are named by position, code0 to code9, so a script inserted in the middle of the list
// renames those after it.
void CodeSeeds(const fs::path& compile, const fs::path& execute) {
    int n = 0;
    for (const char* code : kCode) {
        WriteSeed(compile, "code" + std::to_string(n), std::string_view(code));
        WriteSeed(execute, "code" + std::to_string(n), std::string_view(code));
        ++n;
    }
    WriteSeed(compile, "loop", std::string_view("for (i = 0; i < 10; i += 1) { repeat (2) { do x += 1 until x > 3 } }"
                                                 " while (false) {}"));
}

void IniSeeds(const fs::path& out) {
    // Covers Windows line ends, a decimal comma, a blank line between sections and spaces around
    // the equals sign.
    WriteSeed(out, "plain", std::string_view("[section]\r\nkey=value\r\nnumber=12,5\r\n\r\n[other]\r\nx = -1e3\r\n"));
    WriteSeed(out, "unix", std::string_view("; comment\n[section]\nkey = spaced value \nnumber=-.5E2\n[new]\n"));
    // Collects malformed lines: a key before any section, an unclosed bracket, an empty section
    // name, a value without a key and a key without a value.
    WriteSeed(out, "odd", std::string_view("key=outside\n[unclosed\n[]\n=novalue\n[section]\nkey\n"));
}

// Pictures of each kind: a Windows bitmap and a PNG from the runner's own writers, and
// a two-frame GIF with a transparent colour written byte by byte.
void PictureSeeds(const fs::path& out) {
    std::vector<uint8_t> rgba(3 * 2 * 4);
    // The product wraps at 256, so byte 7 becomes 259 - 256 = 3 and the pixels get varied values,
    // the fourth byte included.
    for (size_t i = 0; i < rgba.size(); ++i) rgba[i] = uint8_t(i * 37);
    WriteSeed(out, "png", *platform::EncodePng(3, 2, rgba));
    pack::ByteWriter bmp;
    bmp.raw("BM", 2);
    // The total file size, 62: a 14-byte file header, a 40-byte information header and two pixels
    // of 4 bytes. A change to the picture's size has to be carried into this sum.
    bmp.int32(14 + 40 + 8);
    bmp.int32(0);
    // The offset of the pixels, which directly follow the two headers.
    bmp.int32(14 + 40);
    bmp.int32(40);
    bmp.int32(2);
    bmp.int32(1);
    bmp.raw(pack::Bytes{1, 0, 32, 0});
    // Fills up the information header: 16 bytes are written so far, and six zeros of 4 bytes bring
    // it to the 40 it declares.
    for (int i = 0; i < 6; ++i) bmp.int32(0);
    bmp.raw(pack::Bytes{0, 0, 255, 255, 255, 0, 0, 128});
    WriteSeed(out, "bmp", bmp.bytes());
    // The block lengths are written out among the data, so adding or removing a byte means
    // adjusting the length in front of it.
    const pack::Bytes gif = {
        'G', 'I', 'F', '8', '9', 'a', 2, 0, 1, 0, 0x80, 0, 0, 255, 0, 0, 0, 0, 255,  // screen, 2 colours
        0x21, 0xF9, 4, 0x05, 0, 0, 1, 0,                                               // keep, transparent 1
        0x2C, 0, 0, 0, 0, 1, 0, 1, 0, 0, 2, 2, 0x44, 0x01, 0,                         // frame 1 x 1
        0x21, 0xF9, 4, 0x08, 0, 0, 0, 0,                                               // restore background
        0x2C, 1, 0, 0, 0, 1, 0, 1, 0, 0x40, 2, 2, 0x44, 0x01, 0,                      // interlaced frame 1 x 1
        0x3B};
    WriteSeed(out, "gif", gif);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fputs("usage: quillon-fuzz-seeds OUT_DIR\n", stderr);
        return 2;
    }
    // Has to be resolved before Sandbox changes the working directory. Otherwise a relative
    // OUT_DIR would end up in the scratch folder and be deleted at exit.
    const fs::path out = fs::absolute(argv[1]);
    fuzz::Sandbox();  // changes the working directory
    // The first exception skips the remaining targets, but seeds already written stay in OUT_DIR.
    try {
        GameFileSeeds(out / "game_file");
        SavedGameSeeds(out / "saved_game");
        DataStructureSeeds(out / "ds_read");
        CodeSeeds(out / "compile", out / "execute_string");
        IniSeeds(out / "ini");
        PictureSeeds(out / "picture");
    } catch (const std::exception& e) {
        std::fprintf(stderr, "quillon-fuzz-seeds: %s\n", e.what());
        return 1;
    }
    return 0;
}
