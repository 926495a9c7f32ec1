// Project folders: the manifest and its files become sections the readers load.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "Project_Reader.h"
#include "graphics/Picture_Files.h"
#include "resources/Resource_Fixture.h"
#include "resources/Resource_Sections.h"

namespace quillon {
namespace {

using testing::StreamOf;

// Each test writes its input files and a game.json into a fresh folder. ReadProject turns them
// into a GameFile, and ReadSections feeds its bytes to the real loaders, which fill the global
// resource lists that the checks then look at. The working directory is left alone, so file names
// in the manifest have to be resolved against dir_.
class ProjectFolder : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = std::filesystem::temp_directory_path() /
               (std::string("quillon_project_") + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // Files left by an interrupted run could stand in for ones that the test forgot to write.
        std::filesystem::remove_all(dir_);
        std::filesystem::create_directories(dir_);
    }
    void TearDown() override { std::filesystem::remove_all(dir_); }

    // Binary mode keeps line ends and sizes exactly as given. An existing file is replaced, which
    // lets one test write game.json many times.
    void Write(const std::string& name, const std::string& text) { std::ofstream(dir_ / name, std::ios::binary) << text; }

    // A w x h PNG whose pixel (x, y) is red x * 10, green y * 10, blue 5, alpha 0 in
    // column 0 and 255 elsewhere.
    void WritePng(const std::string& name, int w, int h) {
        std::vector<uint8_t> rgba;
        for (int y = 0; y < h; ++y) {
            for (int x = 0; x < w; ++x) {
                // Four bytes per pixel, row by row from the top. The colour values wrap once a
                // coordinate passes 25, since 26 * 10 no longer fits in a byte.
                for (uint8_t b : {uint8_t(x * 10), uint8_t(y * 10), uint8_t(5), uint8_t(x == 0 ? 0 : 255)}) rgba.push_back(b);
            }
        }
        test::WriteBytes((dir_ / name).string(), test::PngFile(w, h, rgba, true));
    }

    // A 2 x 1 24-bit BMP: blue then white.
    void WriteBmp(const std::string& name) {
        // The file size 62 is 54 bytes of headers plus 8 of pixels. Two pixels take 6 bytes, and
        // BMP rows are padded to a multiple of 4. Pixels are stored blue, green, red, so 255, 0, 0
        // is blue.
        const uint8_t bmp[] = {'B', 'M', 62, 0, 0, 0, 0, 0, 0, 0, 54, 0, 0, 0,   // file header
                               40, 0, 0, 0, 2, 0, 0, 0, 1, 0, 0, 0, 1, 0, 24, 0,  // info header
                               0, 0, 0, 0, 8, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                               255, 0, 0, 255, 255, 255, 0, 0};                   // pixels, row padded to 8
        std::ofstream(dir_ / name, std::ios::binary).write(reinterpret_cast<const char*>(bmp), sizeof bmp);
    }

    // All loaders share one stream, and each starts where the one before it stopped, so the calls
    // must follow the order in which the sections were written. The && chain stops at the first
    // failure, since the position means nothing after that. Rooms come after backgrounds, whose
    // sizes stretched layers need, and the room order comes after the rooms it refers to.
    void ReadSections(const pack::GameFile& game) {
        CStream s = StreamOf(game.sections);
        ASSERT_TRUE(LoadExtensionSection(s) && LoadTriggerSection(s) && LoadConstantSection(s) &&
                    LoadSoundSection(s) && LoadSpriteSection(s) && LoadBackgroundSection(s) &&
                    LoadPathSection(s) && LoadScriptSection(s) && LoadFontSection(s) &&
                    LoadTimeLineSection(s) && LoadObjectSection(s) && LoadRoomSection(s) &&
                    LoadIncludedFileSection(s) && LoadGameInformation(s) && LoadLibraryInitCode(s) &&
                    LoadRoomOrder(s));
        // Bytes left over would mean that the writer and the loaders disagree about a section even
        // though each load succeeded.
        EXPECT_EQ(s.Position(), s.Size());
    }

    std::filesystem::path dir_;
};

TEST_F(ProjectFolder, EveryKindOfResourceReachesTheReaders) {
    WritePng("hero0.png", 4, 3);
    WritePng("hero1.png", 4, 3);
    WriteBmp("sky.bmp");
    // Twelve characters, which is the data size checked below. The contents need not be a playable
    // sound for this test.
    Write("jump.wav", "RIFF....WAVE");
    Write("scr_double.gml", "return argument0 * 2;");
    Write("create.gml", "hp = 3;");
    Write("notes.txt", "included");
    Write("info.rtf", "{\\rtf1 Have fun}");
    // Resources refer to each other by name, and the checks below look for the indices that the
    // names become. The null entry keeps background slot 0 empty, the time line lists step 30
    // before step 10, and one instance gives its object as a number instead of a name.
    Write("game.json", R"({
      "game_id": 4242,
      "guid": "000102030405060708090a0b0c0d0e0f",
      "settings": {"scaling": 0, "key_esc": false, "show_progress_bar": false},
      "constants": [{"name": "MAX_HP", "value": "10"}],
      "triggers": [{"name": "low", "condition": "return hp < 2;", "moment": 2, "constant_name": "tr_low"}],
      "sounds": [{"name": "snd_jump", "file": "jump.wav", "kind": 0, "volume": 0.5}],
      "sprites": [{"name": "spr_hero", "images": ["hero0.png", "hero1.png"], "origin": [2, 1]}],
      "backgrounds": [null, {"name": "bg_sky", "image": "sky.bmp"}],
      "paths": [{"name": "path_loop", "closed": false, "points": [[0, 0], [30, 40, 50]]}],
      "scripts": [{"name": "scr_double", "file": "scr_double.gml"}],
      "fonts": [{"name": "fnt_ui", "font": "Courier New", "size": 10, "bold": true, "glyphs": [[65, 1, 2, 3, 4, 5, -1]]}],
      "time_lines": [{"name": "tl_wave", "moments": [{"step": 30, "actions": [{"code": "b = 2;"}]},
                                                     {"step": 10, "actions": [{"code": "a = 1;"}]}]}],
      "objects": [
        {"name": "obj_wall", "solid": true},
        {"name": "obj_hero", "sprite": "spr_hero", "parent": "obj_wall", "depth": -1,
         "events": [{"type": "create", "actions": [{"code_file": "create.gml"}]},
                    {"type": "collision", "number": "obj_wall", "actions": [{"code": "hspeed = 0;"}]},
                    {"type": "other", "number": 10, "actions": [{"function": "scr_double", "arguments": ["4"], "relative": true}]}]}
      ],
      "rooms": [{"name": "rm_first", "caption": "First", "width": 320, "speed": 60,
                 "creation_code": "global.t = 0;",
                 "backgrounds": [{"background": "bg_sky", "stretch": true}],
                 "instances": [{"object": "obj_hero", "x": 16, "y": 32, "creation_code": "hp = 5;"},
                               {"object": 0, "x": 64, "y": 32}],
                 "tiles": [{"background": "bg_sky", "x": 8, "y": 8, "width": 2, "height": 1, "depth": 10}]},
                {"name": "rm_second"}],
      "room_order": ["rm_second", "rm_first"],
      "included_files": [{"file": "notes.txt", "export": 1, "overwrite": true}],
      "game_information": {"caption": "About", "file": "info.rtf"},
      "library_init_code": ["global.lib = 1;"]
    })");

    const pack::GameFile game = pack::ReadProject(dir_);
    EXPECT_EQ(game.game_id, 4242);
    // The 32 digits become 16 bytes in the order written, so the last pair, 0f, ends up in byte
    // 15.
    EXPECT_EQ(game.game_guid[15], 15);
    EXPECT_EQ(game.settings.scaling, 0);
    EXPECT_FALSE(game.settings.key_esc);
    EXPECT_FALSE(game.settings.show_progress_bar);
    // The manifest does not mention this key, so it shows that a setting left out keeps its
    // default.
    EXPECT_TRUE(game.settings.key_f4);
    ReadSections(game);

    EXPECT_EQ(GameConstants()[0].value, "10");
    EXPECT_EQ(Triggers().Get(0)->constant_name, "tr_low");
    EXPECT_EQ(Sounds().Get(0)->extension, ".wav");
    EXPECT_EQ(Sounds().Get(0)->file_name, "jump.wav");
    EXPECT_EQ(Sounds().Get(0)->data->size(), 12u);
    EXPECT_EQ(Sounds().Get(0)->volume, 0.5);

    const CSprite* hero = Sprites().Get(0);
    ASSERT_EQ(hero->SubimageCount(), 2);
    EXPECT_EQ(hero->Width(), 4);
    EXPECT_EQ(hero->origin_x, 2);
    // Pixel (3, 2): blue 5, green 20, red 30, alpha 255.
    const uint8_t* p = &hero->subimages[1].pixels[(2 * 4 + 3) * 4];
    // The loaded sprite holds blue first, while WritePng hands over red first, so 30, which is x *
    // 10, is now the third byte.
    EXPECT_EQ(p[0], 5);
    EXPECT_EQ(p[1], 20);
    EXPECT_EQ(p[2], 30);
    EXPECT_EQ(p[3], 255);
    ASSERT_EQ(hero->masks.size(), 1u);  // precise, automatic box: column 0 is clear
    // Alpha is 0 in column 0 and 255 in columns 1 to 3, and the right edge is inclusive, so the
    // box runs from 1 to 3.
    EXPECT_EQ(hero->bbox_left, 1);
    EXPECT_EQ(hero->bbox_right, 3);
    EXPECT_FALSE(hero->masks[0].Bit(0, 0));
    EXPECT_TRUE(hero->masks[0].Bit(1, 0));

    // The null entry leaves a gap and does not move bg_sky down to index 0.
    EXPECT_FALSE(Backgrounds().Exists(0));
    const CBackground* sky = Backgrounds().Get(1);
    ASSERT_NE(sky, nullptr);
    EXPECT_EQ(sky->image.width, 2);
    EXPECT_EQ(sky->image.pixels[0], 255);  // blue
    EXPECT_EQ(sky->image.pixels[4 + 1], 255);  // white's green
    // The first point gives no speed and gets 100. Only the second one sets its own.
    EXPECT_EQ(Paths().Get(0)->Points()[0].speed, 100);
    // The path is open, so only the segment from (0, 0) to (30, 40) counts: the square root of 900
    // + 1600 is 50.
    EXPECT_EQ(Paths().Get(0)->Length(), 50);
    EXPECT_EQ(Scripts().Get(0)->source, "return argument0 * 2;");
    EXPECT_EQ(Fonts().Get(0)->name, "Courier New");
    // The first number of a glyph entry is the character code, here 65, and the last is the
    // offset.
    EXPECT_EQ(Fonts().Get(0)->glyphs[65].offset, -1);
    // Named without a sheet: rendered from the system font, the given glyphs on top.
    const CFont& font = *Fonts().Get(0);
    EXPECT_GT(font.sheet_width, 0);
    // The sheet holds one byte per pixel.
    EXPECT_EQ(font.sheet.size(), size_t(font.sheet_width) * size_t(font.sheet_height));
    EXPECT_EQ(font.glyphs['B'].shift, font.glyphs['i'].shift) << "Courier New stands in as a fixed-width font";
    // Equal shifts alone would also pass if nothing had been rendered and both were 0.
    EXPECT_GT(font.glyphs['B'].shift, 0);
    EXPECT_EQ(TimeLines().Get(0)->moments[0].step, 10);  // moments in ascending order

    const CObject* obj = Objects().Get(1);
    // Both references were names in the manifest. Sprite spr_hero and object obj_wall are the
    // first of their lists, hence 0.
    EXPECT_EQ(obj->sprite_index, 0);
    EXPECT_EQ(obj->parent_index, 0);
    // Code from a file and code written in the manifest both end up as the first argument text of
    // the action.
    EXPECT_EQ(obj->GetEvent(ev_create, 0)->actions[0].argument_texts[0], "hp = 3;");
    // A collision event is numbered by the other object, so the name obj_wall becomes event number
    // 0.
    EXPECT_EQ(obj->GetEvent(ev_collision, 0)->actions[0].argument_texts[0], "hspeed = 0;");
    const CAction& call = obj->GetEvent(ev_other, 10)->actions[0];
    // The manifest names the script scr_double, which has index 0 in the script list. In the
    // action it is stored as function index 100000.
    EXPECT_EQ(call.function_index, 100000);
    EXPECT_EQ(call.argument_texts[0], "4");
    // The single key "relative" sets both flags.
    EXPECT_TRUE(call.use_relative);
    EXPECT_TRUE(call.relative);

    const CRoom* room = Rooms().Get(0);
    EXPECT_EQ(room->caption, "First");
    EXPECT_EQ(room->width, 320);
    EXPECT_EQ(room->speed, 60);
    EXPECT_EQ(room->creation_code, "global.t = 0;");
    // bg_sky has index 1 because the null entry before it takes up 0.
    EXPECT_EQ(room->backgrounds[0].background_index, 1);
    EXPECT_EQ(room->backgrounds[0].xscale, 160);  // 320 / 2
    ASSERT_EQ(room->instances.size(), 2u);
    // The manifest gives no ids, so the project reader hands them out in order, starting at 100001
    // for instances and 10000001 for tiles.
    EXPECT_EQ(room->instances[0].id, 100001);
    EXPECT_EQ(room->instances[1].id, 100002);
    EXPECT_EQ(room->instances[0].creation_code, "hp = 5;");
    EXPECT_EQ(room->tiles[0].id, 10000001);
    // The counters stop at the last id handed out: two instances give 100002 and one tile gives
    // 10000001.
    EXPECT_EQ(IdCounters().last_instance_id, 100002);
    EXPECT_EQ(IdCounters().last_tile_id, 10000001);
    // rm_second is room 1 and rm_first is room 0, so the order by name becomes 1, 0.
    EXPECT_EQ(RoomOrder(), (std::vector<int32_t>{1, 0}));
    EXPECT_EQ(IncludedFiles()[0]->file_name, "notes.txt");
    EXPECT_EQ(IncludedFiles()[0]->export_kind, 1);
    EXPECT_TRUE(IncludedFiles()[0]->overwrite);
    EXPECT_EQ(GameInformation().caption, "About");
    EXPECT_EQ(GameInformation().text, "{\\rtf1 Have fun}");
    EXPECT_EQ(LibraryInitCode()[0], "global.lib = 1;");
}

TEST_F(ProjectFolder, BadProjectsAreReportedWithTheEntryAtFault) {
    // The two pictures differ only in width, 2 against 3, for the case of a sprite whose images do
    // not match.
    WritePng("a.png", 2, 2);
    WritePng("b.png", 3, 2);
    // Begins with the correct eight signature bytes of a PNG, so the file looks like a picture at
    // first and fails only on what follows.
    Write("bad.png", "\x89PNG\r\n\x1a\nnot really");
    struct Case {
        const char* manifest;
        const char* message;
    };
    // Manifests that test something else still list a room, since a game without one is a fault of
    // its own and could be reported in place of the intended one. The expected text gives the path
    // to the entry, with list positions counted from 0.
    const Case cases[] = {
        {"{", "game.json: not valid JSON"},
        {"[]", "the manifest must be a JSON object"},
        {R"({"rooms": []})", "rooms: a game needs at least one room"},
        {R"({"rooms": [{"name": "r", "instances": [{"object": "ghost"}]}]})",
         "rooms[0].instances[0].object: no resource named 'ghost'"},
        {R"({"sprites": [{"name": "s", "images": ["missing.png"]}], "rooms": [{}]})",
         "sprites[0].images[0]: cannot read 'missing.png'"},
        {R"({"sprites": [{"name": "s", "images": ["bad.png"]}], "rooms": [{}]})", "is not a readable PNG picture"},
        {R"({"sprites": [{"name": "s", "images": ["a.png", "b.png"]}], "rooms": [{}]})",
         "sprites[0].images[1]: differs in size"},
        {R"({"objects": [{"name": "o", "events": [{"type": "explode"}]}], "rooms": [{}]})",
         "objects[0].events[0].type: unknown event type"},
        {R"({"rooms": [{"width": "wide"}]})", "rooms[0].width: has the wrong type"},
        {R"({"guid": "xyz", "rooms": [{}]})", "guid: must be 32 hexadecimal digits"},
        {R"({"settings": {"loading_image": "a.png"}, "rooms": [{}]})", "settings.loading_image: must be a BMP file"},
        {R"({"room_order": ["nowhere"], "rooms": [{"name": "r"}]})", "room_order[0].room: no resource named"},
        // A misspelt key would otherwise leave its field at the default unnoticed.
        {R"({"rooms": [{"background_color": 255}]})", "rooms[0].background_color: unknown key"},
        {R"({"rooms": [{"views": [{"view_w": 320}]}]})", "rooms[0].views[0].view_w: unknown key"},
        {R"({"settings": {"fullscreen": true}, "rooms": [{}]})", "settings.fullscreen: unknown key"},
        {R"({"game_info": {}, "rooms": [{}]})", "game_info: unknown key"},
        {R"({"objects": [{"name": "o", "events": [{"type": "step", "actions": [{"cod": "x = 1;"}]}]}], "rooms": [{}]})",
         "objects[0].events[0].actions[0].cod: unknown key"},
        {R"({"rooms": [{"instances": [3]}]})", "rooms[0].instances[0]: must be an object"},
    };
    // All cases share the folder. Only game.json is replaced, and the pictures written above stay
    // in place.
    for (const Case& c : cases) {
        Write("game.json", c.manifest);
        // Only std::runtime_error counts as a proper report. An exception of another type is not
        // caught here and fails the test.
        try {
            pack::ReadProject(dir_);
            // Reached only if ReadProject did not throw. The failure is not fatal, so the
            // remaining cases still run.
            ADD_FAILURE() << "accepted: " << c.manifest;
        } catch (const std::runtime_error& e) {
            // Looks for the expected text anywhere in the message, so the wording around it may
            // change.
            EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
        }
    }
    // The manifest of the last case is still there and has to go before the missing one can be
    // tested.
    std::filesystem::remove(dir_ / "game.json");
    EXPECT_THROW(pack::ReadProject(dir_), std::runtime_error);
}

}  // namespace
}  // namespace quillon
