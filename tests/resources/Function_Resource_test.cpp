// The read-only resource functions, called through the registry on a loaded game.
#include <gtest/gtest.h>

#include "app/Builtin_Tables.h"
#include "code/Code_Function.h"
#include "resources/Resource_Fixture.h"
#include "resources/Resource_Sections.h"
#include "writer/Resource_Writer.h"

namespace quillon {
namespace {

using testing::StreamOf;

// Finds a built-in by its exact name and calls its handler directly with null for the first two
// parameters, so it suits only functions that need neither. A wrong argument count is reported but
// the call still happens, and the vector must not hold more than kMaxArguments values. An unknown
// name fails the test and yields a default RValue.
RValue Call(std::string_view name, std::vector<RValue> arguments) {
    // This runs at each call, so RegisterBuiltins has to bear being repeated.
    RegisterBuiltins();
    for (const RFunction& f : BuiltinFunctions()) {
        if (f.name != name) continue;
        EXPECT_EQ(f.argc, int(arguments.size())) << name;
        RValue args[kMaxArguments];
        for (size_t i = 0; i < arguments.size(); ++i) args[i] = arguments[i];
        RValue result;
        f.handler(nullptr, nullptr, int(arguments.size()), args, result);
        return result;
    }
    ADD_FAILURE() << "no built-in function " << name;
    return RValue();
}

// Meant for one call per list: on an empty list the resource lands at index 1. A second call would
// leave another hole at 2 and put its resource at 3.
template <class R>
void Add(pack::WrappedSection<R>& section, std::string name, R record) {
    section.slots.push_back(std::nullopt);  // index 0 is always an empty slot
    section.slots.push_back(pack::Named<R>{std::move(name), std::move(record)});
}

// One resource of every kind at index 1, index 0 empty.
class ResourceFunctions : public ::testing::Test {
protected:
    // Builds the game as records, writes it with WriteSections and loads it back, so the getters
    // run on data that went through the file format. Width and height, and the four sides of the
    // mask's box, differ so that a getter that mixes them up is noticed.
    void SetUp() override {
        pack::GameResources game = pack::EmptyGame();
        pack::SpriteRecord sprite;
        sprite.origin_x = 3;
        sprite.origin_y = 4;
        // The image has 8 * 6 pixels of four bytes each. Using it twice makes sprite_get_number
        // return 2 although the sprite has one mask.
        pack::ImageRecord image{800, 8, 6, pack::Bytes(8 * 6 * 4, 255)};
        sprite.subimages = {image, image};
        pack::MaskRecord mask;
        mask.width = 8;
        mask.height = 6;
        mask.left = 1;
        mask.top = 2;
        mask.right = 5;
        mask.bottom = 4;
        // 48 is 8 * 6, one entry per pixel. All are set although the box spans only columns 1 to 5
        // and rows 2 to 4, so the bbox getters must return the stored sides.
        mask.bits.assign(48, 1);
        sprite.masks = {mask};
        Add(game.sprites, "spr_a", sprite);
        Add(game.backgrounds, "bg_a", pack::BackgroundRecord{710, {800, 5, 7, pack::Bytes(5 * 7 * 4, 1)}});
        pack::SoundRecord sound;
        sound.kind = 2;
        sound.preload = false;
        Add(game.sounds, "snd_a", sound);
        pack::FontRecord font;
        font.name = "Courier";
        font.size = 9;
        font.italic = true;
        font.first = 40;
        font.last = 90;
        Add(game.fonts, "fnt_a", font);
        pack::PathRecord path;
        path.kind = 0;
        path.closed = false;
        path.precision = 6;
        // Each point is x, y and speed. The path is straight, open and 100 long, so at position
        // 0.25 x is 25 and the speed is 50 + 0.25 * 100 = 75.
        path.points = {{0, 0, 50}, {100, 0, 150}};
        Add(game.paths, "path_a", path);
        Add(game.scripts, "scr_a", pack::ScriptRecord{800, "return 7;"});
        Add(game.time_lines, "tl_a", pack::TimeLineRecord{});
        pack::ObjectRecord parent, child;
        child.sprite = 1;
        child.depth = -5;
        // No sprite has index 2, so object_get_mask has to give the stored number without asking
        // whether it exists.
        child.mask = 2;
        child.parent = 1;
        child.solid = true;
        child.persistent = true;
        Add(game.objects, "obj_parent", parent);
        // Add would put another empty slot first, so the child is pushed directly and gets index
        // 2, right after the parent at 1 that it names.
        game.objects.slots.push_back(pack::Named<pack::ObjectRecord>{"obj_child", child});
        // The empty game's room moves from index 0 to 1, so room_order has to name 1.
        game.rooms.slots.insert(game.rooms.slots.begin(), std::nullopt);
        game.room_order = {1};

        CStream s = StreamOf(pack::WriteSections(game));
        // The loaders share one stream and each goes on where the one before stopped, so they must
        // be called in the order in which the sections were written. The chain stops at the first
        // that fails, and a failed ASSERT in SetUp keeps the test body from running.
        ASSERT_TRUE(LoadExtensionSection(s) && LoadTriggerSection(s) && LoadConstantSection(s) &&
                    LoadSoundSection(s) && LoadSpriteSection(s) && LoadBackgroundSection(s) &&
                    LoadPathSection(s) && LoadScriptSection(s) && LoadFontSection(s) &&
                    LoadTimeLineSection(s) && LoadObjectSection(s) && LoadRoomSection(s) &&
                    LoadIncludedFileSection(s) && LoadGameInformation(s) && LoadLibraryInitCode(s) &&
                    LoadRoomOrder(s));
    }
};

TEST_F(ResourceFunctions, ExistsAndNamesOfEveryKind) {
    const char* kinds[] = {"sprite", "background", "sound", "font", "path", "script", "timeline", "object", "room"};
    const char* names[] = {"spr_a", "bg_a", "snd_a", "fnt_a", "path_a", "scr_a", "tl_a", "obj_parent", "room0"};
    // Entry k of kinds belongs to entry k of names. Index 1 exists in every kind, 0 is the empty
    // slot and 99 lies past the end.
    for (size_t k = 0; k < std::size(kinds); ++k) {
        const std::string kind = kinds[k];
        EXPECT_EQ(Call(kind + "_exists", {1.0}).real(), 1) << kind;
        EXPECT_EQ(Call(kind + "_exists", {0.0}).real(), 0) << kind;
        // Indexes are rounded to the nearest whole number, so 1.4 finds 1. Rounding halves up
        // would turn the 0.5 below into 1 and find the resource.
        EXPECT_EQ(Call(kind + "_exists", {1.4}).real(), 1) << kind;
        EXPECT_EQ(Call(kind + "_exists", {0.5}).real(), 0) << kind;  // rounds to 0
        EXPECT_EQ(Call(kind + "_exists", {-1.0}).real(), 0) << kind;
        EXPECT_EQ(Call(kind + "_get_name", {1.0}).text(), names[k]) << kind;
        EXPECT_EQ(Call(kind + "_name", {1.0}).text(), names[k]) << kind;
        EXPECT_EQ(Call(kind + "_get_name", {0.0}).text(), "<undefined>") << kind;
        EXPECT_EQ(Call(kind + "_name", {99.0}).text(), "<undefined>") << kind;
    }
}

TEST_F(ResourceFunctions, Getters) {
    struct Case {
        const char* function;
        std::vector<RValue> arguments;
        double expected;
    };
    // Some rows test edges. Points 99 and -1 do not exist and give speed 1 and coordinate 0, and
    // position 7 is held at the path's end, x = 100. An object is not its own ancestor, asking
    // about a missing object gives -1, and so does the parent of an object without one.
    const Case cases[] = {
        {"sprite_get_number", {1.0}, 2},       {"sprite_get_width", {1.0}, 8},
        {"sprite_get_height", {1.0}, 6},       {"sprite_get_xoffset", {1.0}, 3},
        {"sprite_get_yoffset", {1.0}, 4},      {"sprite_get_bbox_left", {1.0}, 1},
        {"sprite_get_bbox_top", {1.0}, 2},     {"sprite_get_bbox_right", {1.0}, 5},
        {"sprite_get_bbox_bottom", {1.0}, 4},  {"background_get_width", {1.0}, 5},
        {"background_get_height", {1.0}, 7},   {"sound_get_kind", {1.0}, 2},
        {"sound_get_preload", {1.0}, 0},       {"font_get_size", {1.0}, 9},
        {"font_get_bold", {1.0}, 0},           {"font_get_italic", {1.0}, 1},
        {"font_get_first", {1.0}, 40},         {"font_get_last", {1.0}, 90},
        {"path_get_length", {1.0}, 100},       {"path_get_kind", {1.0}, 0},
        {"path_get_closed", {1.0}, 0},         {"path_get_precision", {1.0}, 6},
        {"path_get_number", {1.0}, 2},         {"path_get_point_x", {1.0, 1.0}, 100},
        {"path_get_point_y", {1.0, 1.0}, 0},   {"path_get_point_speed", {1.0, 1.0}, 150},
        {"path_get_point_speed", {1.0, 99.0}, 1}, {"path_get_point_x", {1.0, -1.0}, 0},
        {"path_get_x", {1.0, 0.25}, 25},       {"path_get_y", {1.0, 0.25}, 0},
        {"path_get_speed", {1.0, 0.25}, 75},   {"path_get_x", {1.0, 7.0}, 100},
        {"object_get_sprite", {2.0}, 1},       {"object_get_depth", {2.0}, -5},
        {"object_get_mask", {2.0}, 2},         {"object_get_parent", {2.0}, 1},
        {"object_get_parent", {1.0}, -1},      {"object_get_solid", {2.0}, 1},
        {"object_get_visible", {2.0}, 1},      {"object_get_persistent", {2.0}, 1},
        {"object_is_ancestor", {2.0, 1.0}, 1}, {"object_is_ancestor", {1.0, 2.0}, 0},
        {"object_is_ancestor", {2.0, 2.0}, 0}, {"object_is_ancestor", {0.0, 1.0}, -1},
    };
    for (const Case& c : cases) EXPECT_EQ(Call(c.function, c.arguments).real(), c.expected) << c.function;

    EXPECT_EQ(Call("font_get_fontname", {1.0}).text(), "Courier");
    EXPECT_EQ(Call("script_get_text", {1.0}).text(), "return 7;");
}

// Every number getter gives -1 and every text getter the empty string for a missing
// resource.
TEST_F(ResourceFunctions, GettersOfMissingResources) {
    const char* numbers[] = {"sprite_get_number", "sprite_get_width", "sprite_get_height", "sprite_get_xoffset",
                             "sprite_get_yoffset", "sprite_get_bbox_left", "sprite_get_bbox_right",
                             "sprite_get_bbox_top", "sprite_get_bbox_bottom", "background_get_width",
                             "background_get_height", "sound_get_kind", "sound_get_preload", "font_get_size",
                             "font_get_bold", "font_get_italic", "font_get_first", "font_get_last",
                             "path_get_length", "path_get_kind", "path_get_closed", "path_get_precision",
                             "path_get_number", "object_get_sprite", "object_get_depth", "object_get_mask",
                             "object_get_parent", "object_get_solid", "object_get_visible",
                             "object_get_persistent"};
    // Index 0 lies inside each list but its slot is empty, so a mere range check in a getter would
    // not be enough.
    for (const char* f : numbers) EXPECT_EQ(Call(f, {0.0}).real(), -1) << f;
    // These take two arguments and so need a loop of their own. Index 5 lies past the end of the
    // path list, and the -1 for a missing path differs from the 0 or 1 that a missing point gives.
    for (const char* f : {"path_get_point_x", "path_get_point_y", "path_get_point_speed", "path_get_x",
                          "path_get_y", "path_get_speed"}) {
        EXPECT_EQ(Call(f, {5.0, 0.0}).real(), -1) << f;
    }
    for (const char* f : {"font_get_fontname", "script_get_text"}) {
        const RValue result = Call(f, {0.0});
        // The result has to be a text, not the -1 that the number getters give.
        EXPECT_TRUE(result.isString()) << f;
        EXPECT_EQ(result.text(), "") << f;
    }
}

}  // namespace
}  // namespace quillon
