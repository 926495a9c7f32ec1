// Sprites and backgrounds added and replaced from picture files by the scripts of a
// running game: results, the names of new resources, the list shrinking back after a
// failed addition, and the messages for missing resources.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "debug/Code_Error.h"
#include "graphics/Picture_Files.h"
#include "runtime/Game_Fixture.h"

namespace quillon {
namespace {

// Gives each case a game of its own and a scratch folder with one small PNG in it. SetUp and
// TearDown are called by hand as well as by GoogleTest, because the table test restarts the game
// for every case. A case calls Run first and then reads TraceText and Errors.
class ResourceFiles : public test::GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        // Naming the folder after the running test keeps different tests that run at the same time
        // from deleting each other's files.
        dir_ = std::filesystem::temp_directory_path() /
               ("quillon_resource_files_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        std::filesystem::create_directories(dir_);
        // 12 x 5, grey above a white bottom row.
        std::vector<uint8_t> rgb(12 * 5 * 3, 90);
        // Row 4 starts at byte 4 * 12 * 3 = 144 of 180, so only the last 36 bytes, the bottom row,
        // turn white.
        std::fill(rgb.begin() + 4 * 12 * 3, rgb.end(), 255);
        test::WriteBytes((dir_ / "strip.png").string(), test::PngFile(12, 5, rgb, false));
    }
    void TearDown() override {
        // remove_all does not treat a folder that is already gone as an error, so a second call in
        // a row is no problem here.
        std::filesystem::remove_all(dir_);
        GameTest::TearDown();
    }
    // Runs `code` in the create event of a game with one sprite (spr0, 8 x 8) and one
    // background (bg0, 4 x 4); `strip` and `missing` name files.
    void Run(const std::string& code) {
        // The paths are pasted between single quotes in script code, so a temporary folder with a
        // single quote in its name would end the string early.
        const std::string prelude = "strip = '" + (dir_ / "strip.png").string() + "'; missing = '" +
                                    (dir_ / "missing.png").string() + "';";
        pack::GameResources game = test::Game({test::Object({test::CodeEvent(0, 0, prelude + code)})}, {test::Room({0})});
        // spr0 and bg0 take index 0 of their lists, which is why the first added resource is
        // expected at index 1.
        game.sprites.slots = {pack::Named<pack::SpriteRecord>{"spr0", test::SquareSprite(8, 0)}};
        pack::BackgroundRecord background;
        background.image.width = background.image.height = 4;
        background.image.pixels.assign(4 * 4 * 4, 0xFF);
        game.backgrounds.slots = {pack::Named<pack::BackgroundRecord>{"bg0", background}};
        pack::SettingsRecord quiet;
        quiet.display_errors = false;
        Start(game, quiet);
    }
    std::filesystem::path dir_;
};

TEST_F(ResourceFiles, AddAndReplaceFromPictureFiles) {
    struct Case { const char* name; std::string code; const char* trace; const char* error; };
    // The strip is 12 wide, so two subimages are 6 wide each. After a failed addition the next
    // sprite gets index 1 again, which shows that the list shrank. With background removal on, the
    // white bottom row drops out of the bounding box, whose bottom is then 3 instead of 4. A
    // failed replacement leaves a sprite as it was, but leaves a background existing with width 0.
    const Case cases[] = {
        {"sprite_add gives a new named sprite",
         "s = sprite_add(strip, 2, 0, 0, 1, 2); trace(s, sprite_get_name(s), sprite_get_number(s), "
         "sprite_get_width(s), sprite_get_xoffset(s), sprite_get_yoffset(s))",
         "1 __newsprite1 2 6 1 2", ""},
        {"a failed sprite_add leaves no slot behind",
         "trace(sprite_add(missing, 1, 0, 0, 0, 0), sprite_exists(1)); trace(sprite_add(strip, 1, 0, 0, 0, 0))",
         "-1 0 | 1", ""},
        {"remove background is on from 0.5",
         "s = sprite_add(strip, 1, 0.5, 0, 0, 0); trace(sprite_get_bbox_left(s), sprite_get_bbox_bottom(s));"
         "t = sprite_add(strip, 1, 0.4, 0, 0, 0); trace(sprite_get_bbox_left(t), sprite_get_bbox_bottom(t))",
         "0 3 | 0 4", ""},
        {"sprite_replace", "trace(sprite_replace(spr0, strip, 3, 0, 0, 0, 0), sprite_get_number(spr0))", "1 3", ""},
        {"sprite_replace from a missing file",
         "trace(sprite_replace(spr0, missing, 3, 0, 0, 0, 0), sprite_get_number(spr0), sprite_get_width(spr0))",
         "0 1 8", ""},
        {"sprite_replace of a missing sprite", "trace(sprite_replace(4, strip, 1, 0, 0, 0, 0))", "0",
         "Trying to replace non-existing sprite."},
        {"background_add", "b = background_add(strip, 0, 0); trace(b, background_get_name(b), background_get_width(b))",
         "1 __newbackground1 12", ""},
        {"a failed background_add", "trace(background_add(missing, 0, 0), background_exists(1))", "-1 0", ""},
        {"background_replace", "trace(background_replace(bg0, strip, 1, 1), background_get_height(bg0))", "1 5", ""},
        {"background_replace from a missing file empties it",
         "trace(background_replace(bg0, missing, 0, 0), background_exists(bg0), background_get_width(bg0))", "0 1 0",
         ""},
        {"background_replace of a missing background", "trace(background_replace(-1, strip, 0, 0))", "0",
         "Trying to replace non-existing background."},
    };
    for (const Case& c : cases) {
        // GoogleTest has already run SetUp before the body, so the first case sets up a second
        // time; later cases follow the TearDown at the end of the loop.
        SetUp();
        Run(c.code);
        EXPECT_EQ(TraceText(), c.trace) << c.name;
        // Only the end of the message is compared, so other text may stand before it. An empty
        // expectation demands that no error was recorded.
        if (*c.error) {
            EXPECT_TRUE(Errors().error_last.ends_with(c.error)) << c.name << ": " << Errors().error_last;
        } else {
            EXPECT_EQ(Errors().error_last, "") << c.name;
        }
        TearDown();
    }
}

}  // namespace
}  // namespace quillon
