// Room order, transitions and the main loop's pace.
#include <gtest/gtest.h>

#include <chrono>

#include "code/Variable_BuiltIn.h"
#include "platform/Platform.h"
#include "runtime/Game_Fixture.h"
#include "runtime/Room_Main.h"
#include "runtime/Run_Main.h"

namespace quillon {
namespace {

using test::CodeEvent;

class RoomChanges : public test::GameTest {};

TEST_F(RoomChanges, NeighboursFollowTheRoomOrder) {
    pack::GameResources game =
        test::Game({test::Object({CodeEvent(0, 0,
                                            "trace(room, room_first, room_last, room_previous(0), room_next(0), "
                                            "room_previous(2), room_next(1), room_next(7), room_previous(-1))")})},
                   {test::Room({}), test::Room({}), test::Room({0})});
    // Rooms are played in the order 2, 0, 1, so the game starts in room 2, where the tracing
    // object stands. Room 0 has neighbours 2 and 1; the first room has no previous one and the
    // last no next one, which gives -1, as do the unknown rooms 7 and -1.
    game.room_order = {2, 0, 1};
    Start(game);
    EXPECT_EQ(TraceText(), "2 2 1 2 1 -1 -1 -1 -1");
}

TEST_F(RoomChanges, TransitionsAreDefinedRecordedAndReset) {
    pack::GameResources game = test::Game(
        {test::Object({CodeEvent(0, 0,
                                 "transition_define(30, 'scr_frame'); transition_define(31, 'no_such_function'); "
                                 "transition_define(0, 'scr_frame'); transition_steps = -4; "
                                 "trace(transition_exists(1), transition_exists(21), transition_exists(22), "
                                 "transition_exists(30), transition_exists(31), transition_exists(0), "
                                 "transition_steps); transition_kind = 30; room_goto(room1)")}),
         test::Object({CodeEvent(0, 0, "trace('room1', transition_kind)")})},
        {test::Room({0}), test::Room({1})});
    // The script must exist before Start, because the create event defines the transition during
    // it. Kind 31 names no script and stays undefined, kind 0 cannot be defined, and the -4 steps
    // become 1.
    game.scripts.slots = {pack::Named<pack::ScriptRecord>{"scr_frame", {800, ""}}};
    Start(game);
    // The kind applies to the change and is reset once the new room has started.
    EXPECT_EQ(TraceText(), "1 1 0 1 0 0 1 | room1 30");
    EXPECT_EQ(CurrentRoomIndex(), 1);
    // The kind used for the change is still recorded after the variable itself has gone back to 0.
    EXPECT_EQ(LastTransition(), 30);
    EXPECT_EQ(GameState().transition_kind, 0);
}

TEST_F(RoomChanges, ARoomSpeedBelowOneBecomesOneInTheRoomItself) {
    pack::GameResources game =
        test::Game({test::Object({CodeEvent(3, 2, "trace(room_speed)")})}, {test::Room({0})});
    game.rooms.slots[0]->record.speed = 0;
    ASSERT_TRUE(Load(game));
    // Limits the run to two steps; without it RunGame would go on. The first step still sees speed
    // 0 and the second sees the corrected 1.
    Control().max_steps = 2;
    RunGame();
    EXPECT_EQ(TraceText(), "0 | 1");
    EXPECT_FALSE(Control().running);
    EXPECT_EQ(CurrentRoom(), nullptr);  // the game has ended
}

TEST_F(RoomChanges, WithAWindowStepsKeepTheRoomSpeed) {
    pack::GameResources game = test::Game({test::Object({})}, {test::Room({0})});
    game.rooms.slots[0]->record.speed = 25;  // 40 ms a step
    ASSERT_TRUE(Load(game));
    platform::ChooseBackend(false);
    Control().max_steps = 4;
    const auto start = std::chrono::steady_clock::now();
    RunGame();
    const auto elapsed = std::chrono::steady_clock::now() - start;
    // Restored before the check, so that the tests after this one run headless again even if it
    // fails.
    platform::ChooseBackend(true);
    // Each step waits for the rest of its period: at least three full periods pass
    // before the fourth step ends the game.
    EXPECT_GE(elapsed, std::chrono::milliseconds(120));
}

TEST(MainLoopClock, WaitBlocksAtLeastTheTimeAskedAndNothingForZero) {
    const int64_t before = LoopClock();
    Wait(0);
    Wait(-5);
    const int64_t afterNothing = LoopClock();
    // Only a lower bound is checked, since the system may wake the thread late.
    Wait(3000);
    const int64_t afterWait = LoopClock();
    EXPECT_GE(afterNothing, before);
    EXPECT_GE(afterWait - afterNothing, 3000);
}

}  // namespace
}  // namespace quillon
