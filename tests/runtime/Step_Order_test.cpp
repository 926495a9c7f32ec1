// The order of events: which event of which instance runs when, inside a step and
// around room changes.
#include <gtest/gtest.h>

#include "code/Variable_BuiltIn.h"
#include "runtime/Game_Fixture.h"
#include "runtime/Instance_Class.h"
#include "runtime/Room_Main.h"
#include "runtime/Run_Main.h"

namespace quillon {
namespace {

using test::CodeEvent;
using test::Game;
using test::Object;
using test::Room;

// Event types and numbers as the game file stores them.
constexpr int32_t kCreate = 0, kDestroy = 1, kAlarm = 2, kStep = 3, kKeyboard = 5, kOther = 7, kKeyPress = 9,
                  kKeyRelease = 10;
// Step event numbers; the normal step between these two is number 0 and is written as a plain 0 in
// the tests.
constexpr int32_t kBegin = 1, kEnd = 2;
// Event numbers within kOther. They overlap with the step numbers above, so a number means
// something only together with its event type.
constexpr int32_t kOutside = 0, kBoundary = 1, kGameStart = 2, kGameEnd = 3, kRoomStart = 4, kRoomEnd = 5,
                  kAnimationEnd = 7;

// Adds nothing to the base fixture but a name for the tests. The events call trace, and TraceText
// joins the entries with " | " and the values inside an entry with spaces, so one string
// comparison checks both the order and the absence of further events.
class StepOrder : public test::GameTest {};

TEST_F(StepOrder, PhasesRunInTheirFixedOrder) {
    // The events are listed roughly in the order they are expected to run, and each traces its own
    // name. x and hspeed are chosen so that one move takes the instance out of the room.
    pack::GameResources game = Game(
        {Object({
            CodeEvent(kCreate, 0, "trace('create'); alarm[0] = 1; alarm[1] = 0; alarm[2] = 2; x = 10; hspeed = -20"),
            CodeEvent(kStep, kBegin, "global.n += 1; trace('begin', global.n)"),
            CodeEvent(kAlarm, 0, "trace('alarm0')"),
            CodeEvent(kAlarm, 1, "trace('alarm1')"),
            CodeEvent(kAlarm, 2, "trace('alarm2')"),
            CodeEvent(kKeyboard, 0, "trace('no key')"),
            CodeEvent(kKeyPress, 0, "trace('no key pressed')"),
            CodeEvent(kKeyRelease, 0, "trace('no key released')"),
            CodeEvent(kStep, 0, "trace('step', x)"),
            CodeEvent(kOther, kOutside, "trace('outside', x); hspeed = 0"),
            CodeEvent(kOther, kBoundary, "trace('boundary')"),
            CodeEvent(kStep, kEnd, "trace('end')"),
            CodeEvent(kOther, kAnimationEnd, "trace('animation end', image_index)"),
        })},
        {Room({0})});
    // Library code runs before any instance exists, so the counter is there when the first begin
    // step event adds to it.
    game.library_init_code = {"global.n = 0"};
    Start(game);
    EXPECT_EQ(TraceText(), "create");
    // Start has already run the create event; clearing leaves only what the step itself traces.
    Trace().clear();
    ASSERT_TRUE(Steps(1));
    // Without a sprite the animation end runs every step (nothing to wrap by). The
    // alarm set to 1 fires in the very next step; the one set to 0 never fires.
    EXPECT_EQ(TraceText(),
              "begin 1 | alarm0 | no key | no key pressed | no key released | step 10 | outside -10 | boundary | end | "
              "animation end 1");
    Trace().clear();
    ASSERT_TRUE(Steps(2));
    // alarm[2] was set to 2, goes to 1 in the first step and fires in the second, then stays
    // silent. The outside event set hspeed to 0, so x remains -10, yet outside and boundary are
    // raised again in each step.
    EXPECT_EQ(TraceText(),
              "begin 2 | alarm2 | no key | no key pressed | no key released | step -10 | outside -10 | boundary | "
              "end | animation end 2 | begin 3 | no key | no key pressed | no key released | step -10 | "
              "outside -10 | boundary | end | animation end 3");
    EXPECT_EQ(Control().step_count, 3);
}

TEST_F(StepOrder, AnInstanceCreatedInAStepEventGetsItsCreateEventAtOnceButNoStepThatStep) {
    // global.made lets only the first step create an instance; otherwise each step event would add
    // another.
    pack::GameResources game = Game(
        {Object({
            CodeEvent(kCreate, 0, "trace('create', id)"),
            CodeEvent(kStep, 0,
                      "trace('step', id); if (global.made == 0) { global.made = 1; instance_create(0, 0, obj0); "
                      "trace('created') }"),
        })},
        {Room({0})});
    game.library_init_code = {"global.made = 0"};
    Start(game);
    ASSERT_TRUE(Steps(2));
    // The create event of 100002 is traced before 'created', so it runs inside the instance_create
    // call. Its first step event comes one step later, after that of 100001.
    EXPECT_EQ(TraceText(), "create 100001 | step 100001 | create 100002 | created | step 100001 | step 100002");
}

TEST_F(StepOrder, RoomGotoStopsTheActionListAndTheStepThenChangesRoom) {
    pack::ObjectRecord first = Object({CodeEvent(kOther, kRoomEnd, "trace('room end', id)")});
    pack::ObjectEventRecord step = CodeEvent(kStep, 0, "trace('first'); room_goto(room1)");
    // The second action has to be added before the push_back below, which stores a copy of the
    // event.
    step.event.actions.push_back(test::CodeAction("trace('second')"));
    first.events.push_back(step);
    pack::GameResources game = Game(
        {first,
         Object({CodeEvent(kStep, 0, "trace('other step')"), CodeEvent(kStep, kEnd, "trace('end step')")}),
         Object({CodeEvent(kOther, kRoomStart, "trace('room1 start', room)")})},
        {Room({0, 1}), Room({2})});
    Start(game);
    ASSERT_TRUE(Steps(1));
    // Missing from the trace are the second action of the same event, the step event of the other
    // instance and the end step event. The room change itself takes place within the same Steps
    // call.
    EXPECT_EQ(TraceText(), "first | room end 100001 | room1 start 1");
    EXPECT_EQ(CurrentRoomIndex(), 1);
}

TEST_F(StepOrder, TimeLineMomentsAtZeroAndFiveRunInStepsOneAndSix) {
    // global.n is raised in the begin step event and so tells the moments which step they run in.
    pack::GameResources game = Game({Object({
                                         CodeEvent(kCreate, 0, "timeline_index = tl0; timeline_running = true"),
                                         CodeEvent(kStep, kBegin, "global.n += 1"),
                                     })},
                                    {Room({0})});
    pack::TimeLineRecord timeLine;
    for (int32_t moment : {0, 5}) {
        pack::EventRecord actions;
        // Each moment traces its position, the step, and what the event variables hold while a
        // time line runs: event_type is 100000, which traces as 1, and event_number is the
        // position.
        actions.actions = {test::CodeAction("trace('moment', " + std::to_string(moment) +
                                            ", global.n, event_object, event_type == 100000, event_number)")};
        timeLine.moments.emplace_back(moment, actions);
    }
    // The slot's name is what the create code refers to as tl0.
    game.time_lines.slots = {pack::Named<pack::TimeLineRecord>{"tl0", timeLine}};
    game.library_init_code = {"global.n = 0"};
    Start(game);
    ASSERT_TRUE(Steps(8));
    // A moment at position p runs in step p + 1. Since global.n is already 1 at moment 0, the time
    // line comes after the begin step event. Eight steps are run to show that nothing more follows
    // the last moment.
    EXPECT_EQ(TraceText(), "moment 0 1 0 1 0 | moment 5 6 0 1 5");
}

TEST_F(StepOrder, ParentEventsAreInheritedAndEventInheritedRunsTheParents) {
    // The second argument of Object is the parent's index. Object 1 replaces the step event and
    // calls the parent's from it; object 2 defines nothing and inherits both events.
    pack::GameResources game = Game(
        {Object({CodeEvent(kCreate, 0, "trace('parent create', object_index)"),
                 CodeEvent(kStep, 0, "trace('parent step', object_index, event_object)")}),
         Object({CodeEvent(kStep, 0, "trace('child step', event_object); event_inherited(); trace(event_object)")}, 0),
         Object({}, 0)},
        {Room({1, 2})});
    Start(game);
    ASSERT_TRUE(Steps(1));
    // In inherited code object_index stays that of the instance while event_object names the
    // object owning the event, hence "parent step 1 0". The single 1 shows that event_object is
    // set back to the child after event_inherited returns.
    EXPECT_EQ(TraceText(),
              "parent create 1 | parent create 2 | child step 1 | parent step 1 0 | 1 | parent step 2 0");
}

TEST_F(StepOrder, WithAllInstanceDestroyVisitsEachLiveInstanceOnce) {
    // The instance running the loop, 100002, is the middle one, so it destroys itself before the
    // last one is visited and its code must still go on.
    pack::GameResources game = Game(
        {Object({CodeEvent(kDestroy, 0, "trace('destroy', id)")}),
         Object({CodeEvent(kStep, 0, "with (all) instance_destroy(); trace(instance_number(all), instance_count)"),
                 CodeEvent(kDestroy, 0, "trace('destroy', id)")})},
        {Room({0, 1, 0})});
    Start(game);
    ASSERT_TRUE(Steps(1));
    // After the loop instance_number(all) no longer counts the destroyed instances, giving 0, but
    // instance_count still gives 3. They leave the room's list by the end of the step, as the next
    // check shows.
    EXPECT_EQ(TraceText(), "destroy 100001 | destroy 100002 | destroy 100003 | 0 3");
    EXPECT_TRUE(RoomInstances().empty());
}

TEST_F(StepOrder, PersistentRoomsKeepTheirStateBetweenVisits) {
    pack::RoomRecord persistent = Room({0});
    persistent.persistent = true;
    pack::GameResources game = Game(
        {Object({CodeEvent(kCreate, 0, "n = 0; alarm[0] = 2; trace('create')"),
                 CodeEvent(kStep, 0, "n += 1"),
                 CodeEvent(kAlarm, 0, "room_goto(room1)"),
                 CodeEvent(kOther, kRoomStart, "trace('start', n)")}),
         Object({CodeEvent(kCreate, 0, "trace('room1'); alarm[0] = 1"), CodeEvent(kAlarm, 0, "room_goto(room0)")})},
        {persistent, Room({1})});
    game.rooms.slots[0]->record.creation_code = "trace('room code')";
    Start(game);
    // Step 1 makes n 1. In step 2 the alarm changes the room before the step event, so n stays 1.
    // Step 3 returns to the first room, which traces "start 1", and step 4 runs there without
    // starting the used-up alarm again.
    ASSERT_TRUE(Steps(4));
    // No create event and no room creation code on the second visit; room start again.
    EXPECT_EQ(TraceText(), "create | room code | start 0 | room1 | start 1");
    EXPECT_EQ(RoomInstances().size(), 1u);
}

TEST_F(StepOrder, RestartingANonPersistentRoomRebuildsIt) {
    // Globals survive the restart, so global.once keeps the rebuilt room from restarting again in
    // the second step.
    pack::GameResources game = Game({Object({CodeEvent(kCreate, 0, "trace('create', id)"),
                                             CodeEvent(kStep, 0, "if (global.once == 0) { global.once = 1; room_restart() }")})},
                                    {Room({0})});
    game.library_init_code = {"global.once = 0"};
    Start(game);
    ASSERT_TRUE(Steps(2));
    // The rebuilt instance has the same id because it comes from the room's record rather than
    // from a new number.
    EXPECT_EQ(TraceText(), "create 100001 | create 100001");
}

TEST_F(StepOrder, EnteringTheFirstRoomRunsCodesAndEventsInOrder) {
    pack::GameResources game = Game({Object({CodeEvent(kCreate, 0, "trace('create', v)"),
                                             CodeEvent(kOther, kGameStart, "trace('game start')"),
                                             CodeEvent(kOther, kRoomStart, "trace('room start')"),
                                             CodeEvent(kOther, kRoomEnd, "trace('room end')"),
                                             CodeEvent(kOther, kGameEnd, "trace('game end')")})},
                                    {Room({0})});
    // The create event reads v, which only this code sets, so the order is checked by value as
    // well as by the trace.
    game.rooms.slots[0]->record.instances[0].creation_code = "v = 'set'; trace('instance code')";
    game.rooms.slots[0]->record.creation_code = "trace('room code')";
    game.library_init_code = {"trace('library')"};
    Start(game);
    // Ending the game raises the room end event before the game end event.
    EndGame();
    EXPECT_EQ(TraceText(),
              "library | instance code | create set | game start | room code | room start | room end | game end");
}

TEST_F(StepOrder, GameRestartEndsAndStartsTheGameInTheFirstRoom) {
    pack::GameResources game = Game({Object({CodeEvent(kOther, kGameStart, "trace('game start', room)"),
                                             CodeEvent(kOther, kGameEnd, "trace('game end')"),
                                             CodeEvent(kStep, 0, "if (room == room1) game_restart() else room_goto_next()")})},
                                    {Room({0}), Room({0})});
    // Gives the second room's instance an id of its own; two rooms made by the helper would
    // otherwise both use 100001.
    game.rooms.slots[1]->record.instances[0].id = 100002;
    Start(game);
    ASSERT_TRUE(Steps(2));
    // Step 1 moves on to the second room without another game start event. Step 2 restarts there,
    // and the last entry shows room 0 again.
    EXPECT_EQ(TraceText(), "game start 0 | game end | game start 0");
}

TEST_F(StepOrder, PersistentInstancesAreCarriedAndReplaceTheSameIdInTheNextRoom) {
    pack::ObjectRecord traveller = Object({CodeEvent(kCreate, 0, "trace('create', id)"),
                                           CodeEvent(kDestroy, 0, "trace('destroy', id)"),
                                           CodeEvent(kStep, 0, "n += 1; if (room == room0) room_goto(room1) else trace('n', n)")});
    traveller.persistent = true;
    pack::GameResources game = Game({traveller}, {Room({0}), Room({0})});
    // Only the first room's instance gets a value for n, so a correct n in the second room proves
    // that the carried instance is the one left.
    game.rooms.slots[0]->record.instances[0].creation_code = "n = 10";
    Start(game);
    ASSERT_TRUE(Steps(2));
    // The room-1 instance of the same id gives way without its destroy event; the
    // carried one keeps its variables.
    EXPECT_EQ(TraceText(), "create 100001 | n 12");
    ASSERT_EQ(RoomInstances().size(), 1u);
    EXPECT_EQ(RoomInstances()[0]->id, 100001);
}

TEST_F(StepOrder, AnimationWrapsAtTheSubimageCountAndNegativeSpeedNeverWraps) {
    // There is no sprite, so a normal speed would raise the animation end event in every step;
    // here only the negative speed prevents it.
    pack::GameResources game = Game({Object({CodeEvent(kCreate, 0, "image_speed = -0.5"),
                                             CodeEvent(kOther, kAnimationEnd, "trace('end')")})},
                                    {Room({0})});
    Start(game);
    ASSERT_TRUE(Steps(3));
    EXPECT_EQ(TraceText(), "");
    // Three steps of -0.5 add up without being wrapped or held at 0.
    EXPECT_EQ(RoomInstances()[0]->image_index, -1.5);
}

TEST_F(StepOrder, FrictionAndGravityChangeTheSpeedBeforeTheMove) {
    pack::GameResources game =
        Game({Object({CodeEvent(kCreate, 0, "x = 100; hspeed = 3; friction = 1"),
                      CodeEvent(kStep, kEnd, "trace('friction', x, hspeed)")}),
              Object({CodeEvent(kCreate, 0, "y = 100; gravity = 2"),
                      CodeEvent(kStep, kEnd, "trace('gravity', y, vspeed, direction)")})},
             {Room({0, 1})});
    Start(game);
    ASSERT_TRUE(Steps(3));
    // Friction takes hspeed from 3 to 2 before the first move, giving x = 102 rather than 103, and
    // it stops at 0 in the third step. Gravity makes vspeed 2, 4 and 6, so y goes 102, 106, 112;
    // direction 270 is downwards. The entries alternate because the end step event runs for both
    // instances before the next step begins.
    EXPECT_EQ(TraceText(),
              "friction 102 2 | gravity 102 2 270 | friction 103 1 | gravity 106 4 270 | friction 103 0 | "
              "gravity 112 6 270");
}

}  // namespace
}  // namespace quillon
