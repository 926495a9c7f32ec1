// Saved games: a game saved and loaded again is the same game; a damaged, foreign or
// other-version file is reported and the running game goes on unchanged.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "code/Code_Variable.h"
#include "code/Variable_BuiltIn.h"
#include "code/Variable_Class.h"
#include "debug/Code_Error.h"
#include "resources/Room_Main.h"
#include "runner/Option_Main.h"
#include "runtime/Game_Fixture.h"
#include "runtime/Instance_Class.h"
#include "runtime/Room_Main.h"
#include "runtime/Run_Main.h"
#include "support/Run_Program.h"

namespace quillon {
namespace {

using test::CodeEvent;

std::vector<uint8_t> FileBytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class SavedGames : public test::GameTest {
protected:
    test::ScratchFolder folder_;
    std::filesystem::path file_ = folder_.path() / "save1.sav";

    // Object 0 counts steps in a global and moves; it saves the game in step 3 and,
    // from step 6 on, goes to room 1 whose object 1 asks to load in step 8.
    pack::GameResources CountingGame() {
        pack::GameResources game = test::Game(
            {test::Object({CodeEvent(0, 0, "hp = 5; words[2, 3] = 'two three'; alarm[4] = 50; direction = 90; speed = 1.5"),
                           CodeEvent(3, 0,
                                     "x += 1; global.count += 1; if (global.count == 3) game_save(global.file); "
                                     "if (global.count == 6) room_goto(room1)"),
                           CodeEvent(7, 4, "trace('room start', room)")}),
             test::Object({CodeEvent(3, 0, "global.count += 1; if (global.count == 8) game_load(global.file)")})},
            {test::Room({0}), test::Room({1})});
        game.library_init_code = {"global.count = 0; global.file = '" + file_.string() + "'"};
        return game;
    }
};

TEST_F(SavedGames, LoadingRestoresInstancesVariablesGlobalsRoomAndStepCounter) {
    Start(CountingGame());
    ASSERT_TRUE(Steps(7));
    ASSERT_TRUE(std::filesystem::exists(file_));
    EXPECT_EQ(CurrentRoomIndex(), 1);
    const std::vector<uint8_t> saved = FileBytes(file_);
    const int32_t idsBefore = IdCounters().last_instance_id;

    ASSERT_TRUE(Steps(1));  // room 1 asks to load; the load happens after the step
    EXPECT_EQ(CurrentRoomIndex(), 0);
    EXPECT_EQ(Control().step_count, 2);  // saved during the third step
    ASSERT_EQ(RoomInstances().size(), 1u);
    const CInstance& first = *RoomInstances()[0];
    EXPECT_EQ(first.id, 100001);
    EXPECT_EQ(first.x, 3);
    EXPECT_EQ(first.alarm[4], 50);  // no alarm event: it does not count down
    RValue words;
    ASSERT_TRUE(first.core.locals.GetValue(VariableId("words"), 2 * 32000 + 3, words));
    EXPECT_EQ(words.textCopy(), "two three");
    EXPECT_EQ(IdCounters().last_instance_id, idsBefore);
    // No room start or end events run on loading.
    EXPECT_EQ(TraceText(), "room start 0");

    // Saving the loaded game again writes the same bytes.
    const std::filesystem::path again = folder_.path() / "again.sav";
    ASSERT_TRUE(SaveGame(again.string()));
    EXPECT_EQ(FileBytes(again), saved);

    // And the loaded game runs on from where it was saved.
    ASSERT_TRUE(Steps(1));
    RValue count;
    ASSERT_TRUE(GetGlobal(VariableId("count"), 0, count));
    EXPECT_EQ(count.real(), 4);
}

TEST_F(SavedGames, ABadFileIsReportedAndTheGameGoesOn) {
    Start(CountingGame());
    ASSERT_TRUE(Steps(3));
    const std::vector<uint8_t> good = FileBytes(file_);
    ASSERT_GT(good.size(), 200u);

    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
        std::string message;
    } cases[] = {
        {"truncated", std::vector<uint8_t>(good.begin(), good.begin() + std::ptrdiff_t(good.size() / 2)),
         "Failed to load game from file " + file_.string()},
        {"cut inside the header", std::vector<uint8_t>(good.begin(), good.begin() + 6),
         "Failed to load game from file " + file_.string()},
        {"the current room missing", [&] {
             std::vector<uint8_t> bytes = good;
             bytes[8] = 9;  // current room index 9: no such slot
             return bytes;
         }(),
         "Failed to load game from file " + file_.string()},
        {"another version", [&] {
             std::vector<uint8_t> bytes = good;
             bytes[0] = 0x1D;  // 541
             return bytes;
         }(),
         "Cannot load game saved with other version."},
        {"another game", [&] {
             std::vector<uint8_t> bytes = good;
             bytes[4] ^= 1;
             return bytes;
         }(),
         "This is a save file for a different game!"},
    };
    for (const Case& c : cases) {
        test::WriteFile(file_, c.bytes);
        Errors() = ErrorState{};
        EXPECT_FALSE(LoadGame(file_.string())) << c.name;
        EXPECT_TRUE(Errors().error_last.ends_with(c.message)) << c.name << ": " << Errors().error_last;
        EXPECT_EQ(CurrentRoomIndex(), 0) << c.name;
        RValue count;
        ASSERT_TRUE(GetGlobal(VariableId("count"), 0, count)) << c.name;
        EXPECT_EQ(count.real(), 3) << c.name;
        EXPECT_EQ(RoomInstances().size(), 1u) << c.name;
    }
    // A missing file loads nothing and says nothing.
    Errors() = ErrorState{};
    EXPECT_FALSE(LoadGame((folder_.path() / "none.sav").string()));
    EXPECT_FALSE(Errors().error_occurred);
    ASSERT_TRUE(Steps(1));
    EXPECT_EQ(RoomInstances()[0]->x, 4);
}

TEST_F(SavedGames, RefusedAndFailedSavesAreReported) {
    Start(CountingGame());
    SecureMode() = true;
    EXPECT_FALSE(SaveGame(file_.string()));
    EXPECT_TRUE(Errors().error_last.ends_with("In secure mode you cannot save game to file " + file_.string()));
    EXPECT_FALSE(SaveGame("C:x.sav"));
    EXPECT_TRUE(Errors().error_last.ends_with("In secure mode you cannot save game to file C:x.sav"));
    EXPECT_FALSE(std::filesystem::exists("C:x.sav"));
    SecureMode() = false;
    const std::filesystem::path missing = folder_.path() / "no folder" / "x.sav";
    EXPECT_FALSE(SaveGame(missing.string()));
    EXPECT_TRUE(Errors().error_last.ends_with("Failed to save game to file " + missing.string()));
    EXPECT_TRUE(folder_.empty());
}

}  // namespace
}  // namespace quillon
