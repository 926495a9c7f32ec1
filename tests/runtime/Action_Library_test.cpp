// The action library: drag-and-drop actions in whole games, family by family (motion,
// instances, questions, score, rooms, time, collisions and paths, sounds, drawing and text
// read back from the frame, the window, messages and high scores headless, the mouse),
// with their relative and `not` forms and arguments of the wrong kind.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "code/Code_Function.h"
#include "code/Variable_BuiltIn.h"
#include "debug/Code_Error.h"
#include "graphics/Frame_Probe.h"
#include "graphics/Graphics_D3D.h"
#include "graphics/Picture_Files.h"
#include "writer/Sound_Writer.h"
#include "runner/Option_Main.h"
#include "runner/Run_Score.h"
#include "runner/Runner_Splash.h"
#include "runtime/Game_Fixture.h"
#include "runtime/IO_Main.h"
#include "runtime/Room_Main.h"
#include "runtime/Run_Main.h"

namespace quillon {
namespace {

using pack::ActionRecord;
using test::CodeAction;
using test::CodeEvent;

// The arguments are script expressions, not values: "obj1" names a resource, "x == 0" is
// calculated by the running instance, and a string needs quotes of its own inside the C++ ones, as
// in "'abc'".
ActionRecord Act(const std::string& function, std::vector<std::string> arguments = {}) {
    return test::FunctionAction(function, std::move(arguments));
}

// The action is taken by value, so a temporary from Act can be altered and handed on without
// touching anything the caller keeps. Both flags are set together for the argument values to be
// taken as relative.
ActionRecord Rel(ActionRecord action) {
    action.use_relative = action.relative = true;
    return action;
}

// The same action as a question, answered by tracing "yes" or "no".
std::vector<ActionRecord> Ask(ActionRecord question, bool negated = false) {
    // The question flag makes the result of the action decide whether the next action runs; is_not
    // turns that result round, so a false answer with `not` traces "yes".
    question.question = true;
    question.is_not = negated;
    ActionRecord elseAction;
    elseAction.kind = 3;
    // The order carries the meaning: the question governs the action right after it, and the else
    // action governs the one after that. Exactly one of the two traces runs, so each question adds
    // one entry to the trace.
    return {question, CodeAction("trace('yes')"), elseAction, CodeAction("trace('no')")};
}

// Values given in one call come out as one entry, separated by spaces, while separate calls give
// entries that TraceText joins with " | ". T("x, y") twice can thus give "10 20 | 15 15".
ActionRecord T(const std::string& values) { return CodeAction("trace(" + values + ")"); }

// The parts are flattened in the order given, so the answers of several questions appear in the
// trace in that same order. A single action has to be wrapped in braces to count as a part. The
// elements of an initializer list are const, hence the copying.
std::vector<ActionRecord> Join(std::initializer_list<std::vector<ActionRecord>> parts) {
    std::vector<ActionRecord> all;
    for (const std::vector<ActionRecord>& part : parts) all.insert(all.end(), part.begin(), part.end());
    return all;
}

// Actions run by the one instance of obj0 (id 100001, at 0, 0) in its create event,
// and what they should leave: the trace, and the end of the last error ("" for none).
struct Case {
    // Printed with a failed expectation, which is the way to tell the cases of one test apart, as
    // they share the same lines of checking code.
    const char* name;
    std::vector<ActionRecord> actions;
    const char* trace;
    // Left at its default, this is a check too: ExpectError then demands that no error at all was
    // recorded.
    const char* error = "";
};

// Positions of the objects in the list that ActionGame hands to test::Game. Rooms and actions
// refer to objects by these numbers, so the list and the constants must keep the same order.
constexpr int32_t kActor = 0, kMade = 1, kCounted = 2;

// Builds a small game around a list of actions, starts it and compares the trace and the last
// error. Since the actions sit in a create event, they have run by the time Start returns, and
// most tests need no step. Derived fixtures supply other games and hide Check with a version of
// their own.
class ActionLibrary : public test::GameTest {
protected:
    // obj0 runs the actions; obj1 tells when it is created and destroyed, with its
    // position and motion; two instances of obj2 stand by; obj0 tells when lives or
    // health run out. Two rooms; the time line tl0 has a moment at step 3.
    pack::GameResources ActionGame(std::vector<ActionRecord> actions) {
        // The record is left at its default event type, which is the create event; the fixtures
        // that use a step or draw event set type to 3 or 8 instead.
        pack::ObjectEventRecord create;
        create.event.actions = std::move(actions);
        // The trace shows what the new instance sees while its create event runs. "made 1 2 3 90"
        // therefore proves that position and motion were set before the event, not after it.
        const auto made = test::Object(
            {CodeEvent(0, 0, "trace('made', x, y, speed, direction)"), CodeEvent(1, 0, "trace('gone', id)")});
        // These events make side effects visible: a trace of "destroyed 100001" between two others
        // shows that the destroy event ran inside the action, before the next action of the list.
        const auto actor = test::Object({create, CodeEvent(1, 0, "trace('destroyed', id)"),
                                         CodeEvent(7, 6, "trace('no lives')"), CodeEvent(7, 9, "trace('no health')")});
        // The first room holds three instances, one actor and two of obj2. That is the "3"
        // expected from instance_number(all) when a creation fails, and the 2 that the number
        // questions compare with.
        pack::GameResources game =
            test::Game({actor, made, test::Object({})}, {test::Room({kActor, kCounted, kCounted}), test::Room({})});
        // scr_args leaves argument2 and argument3 out of its trace, so the arguments 1 to 5 appear
        // as "1 2 5" after the id. scr_bad reads a variable that is not set, which makes an error
        // inside a script rather than in the action itself.
        game.scripts.slots = {
            pack::Named<pack::ScriptRecord>{"scr_args", {800, "trace(id, argument0, argument1, argument4); return 7"}},
            pack::Named<pack::ScriptRecord>{"scr_bad", {800, "return missing_variable"}}};
        pack::TimeLineRecord timeLine;
        pack::EventRecord moment;
        moment.actions = {CodeAction("trace('moment', timeline_position)")};
        // The key of the moment is the position 3, while its code traces the position at the time
        // it runs, so the two numbers may differ.
        timeLine.moments = {{3, moment}};
        game.time_lines.slots = {pack::Named<pack::TimeLineRecord>{"tl0", timeLine}};
        return game;
    }

    // The display of errors is turned off in the settings, and the tests read the recorded text
    // from Errors() instead. Cases that provoke an error on purpose can so run unattended.
    void StartQuietly(const pack::GameResources& game) {
        pack::SettingsRecord quiet;
        quiet.display_errors = false;
        Start(game, quiet);
    }

    // The last error ends with `expected`; none at all when `expected` is empty.
    static void ExpectError(const char* expected, const char* name) {
        // An empty string is the ending of any text, so ends_with alone would accept every error
        // when none is expected. That case is split off and compared exactly. For the others the
        // text before the ending is left out of the comparison and printed on failure.
        if (*expected) {
            EXPECT_TRUE(Errors().error_last.ends_with(expected)) << name << ": " << Errors().error_last;
        } else {
            EXPECT_EQ(Errors().error_last, "") << name;
        }
    }

    // Runs each case in a game of its own, so neither motion, score nor instances pass from one
    // case to the next. Failures are reported with EXPECT, which lets the remaining cases go on.
    void Check(const std::vector<Case>& cases) {
        for (const Case& c : cases) {
            // The test framework has already called SetUp before the test body and will call
            // TearDown after it. The first case thus follows a second SetUp in a row and the last
            // one ends in a second TearDown, so both have to bear being repeated.
            SetUp();
            StartQuietly(ActionGame(c.actions));
            EXPECT_EQ(TraceText(), c.trace) << c.name;
            ExpectError(c.error, c.name);
            TearDown();
        }
    }
};

// Directions are degrees counterclockwise while y grows downwards, so 90 points up and gives a
// negative vspeed. Relative motion is added as a vector: 2 to the right and 5 to the left make 3
// to the left. Relative gravity differs: its direction and strength are added as plain numbers, so
// 90 and 90 give 180, and 1 and 2 give 3.
TEST_F(ActionLibrary, Motion) {
    // Wrapping adds or takes off the room's size, 640 by 480, and needs a movement outwards: -5
    // going left becomes 635, 650 going right becomes 10, but -5 going right stays. Moving towards
    // (40, 50) from (10, 10) covers 30 and 40 over a distance of 50, so speed 5 splits into 3 and
    // 4. The relative path position 0.5 + 0.75 is held at 1. A grid size of 0 leaves that
    // coordinate alone.
    Check({
        {"set motion", {Act("action_set_motion", {"180", "3"}), T("hspeed, vspeed, speed")}, "-3 0 3"},
        {"set motion relative adds a motion",
         {Act("action_set_motion", {"0", "2"}), Rel(Act("action_set_motion", {"180", "5"})), T("hspeed, direction")},
         "-3 180"},
        {"hspeed and vspeed",
         {Act("action_set_hspeed", {"4"}), Act("action_set_vspeed", {"-2"}), T("hspeed, vspeed")},
         "4 -2"},
        {"hspeed and vspeed relative",
         {Act("action_set_hspeed", {"4"}), Rel(Act("action_set_hspeed", {"1"})), Act("action_set_vspeed", {"2"}),
          Rel(Act("action_set_vspeed", {"-5"})), T("hspeed, vspeed")},
         "5 -3"},
        {"gravity and friction",
         {Act("action_set_gravity", {"90", "0.5"}), Act("action_set_friction", {"0.25"}),
          T("gravity_direction, gravity, friction")},
         "90 0.5 0.25"},
        {"gravity and friction relative",
         {Act("action_set_gravity", {"90", "1"}), Rel(Act("action_set_gravity", {"90", "2"})),
          Act("action_set_friction", {"1"}), Rel(Act("action_set_friction", {"2"})),
          T("gravity_direction, gravity, friction")},
         "180 3 3"},
        {"jump to a position, and relative to self",
         {Act("action_move_to", {"10", "20"}), T("x, y"), Rel(Act("action_move_to", {"5", "-5"})), T("x, y")},
         "10 20 | 15 15"},
        {"jump to the start",
         {Act("action_move_to", {"10", "20"}), Act("action_move_start"), T("x, y")},
         "0 0"},
        {"move towards a point, relative to self",
         {Act("action_move_to", {"10", "10"}), Act("action_move_point", {"40", "50", "5"}), T("hspeed, vspeed"),
          Rel(Act("action_move_point", {"0", "-8", "2"})), T("hspeed, vspeed")},
         "3 4 | 0 -2"},
        {"reverse directions",
         {Act("action_set_hspeed", {"3"}), Act("action_set_vspeed", {"-2"}), Act("action_reverse_xdir"),
          Act("action_reverse_ydir"), T("hspeed, vspeed")},
         "-3 2"},
        {"snap to a grid", {Act("action_move_to", {"13", "27"}), Act("action_snap", {"10", "0"}), T("x, y")}, "10 27"},
        {"wrap horizontally only when moving out",
         {Act("action_move_to", {"-5", "-5"}), Act("action_set_hspeed", {"-1"}), Act("action_wrap", {"0"}), T("x, y"),
          Act("action_move_to", {"650", "-5"}), Act("action_set_hspeed", {"1"}), Act("action_wrap", {"0"}), T("x"),
          Act("action_move_to", {"-5", "10"}), Act("action_wrap", {"0"}), T("x")},
         "635 -5 | 10 | -5"},
        {"wrap vertically and both ways",
         {Act("action_move_to", {"-5", "-5"}), Act("action_set_hspeed", {"-1"}), Act("action_set_vspeed", {"-1"}),
          Act("action_wrap", {"1"}), T("x, y"), Act("action_wrap", {"2"}), T("x, y")},
         "-5 475 | 635 475"},
        {"move: only the middle stops",
         {Act("action_set_motion", {"90", "3"}), Act("action_move", {"'000010000'", "6"}), T("speed, direction")},
         "0 0"},
        {"move: one direction, speed relative",
         {Act("action_set_motion", {"90", "3"}), Rel(Act("action_move", {"'000001000'", "2"})), T("speed, direction")},
         "5 0"},
        {"move: no direction changes nothing",
         {Act("action_set_motion", {"90", "3"}), Act("action_move", {"'000000000'", "6"}), T("speed, direction")},
         "3 90"},
        {"move: a string of the wrong length",
         {Act("action_set_motion", {"90", "3"}), Act("action_move", {"'10'", "6"}), T("speed, direction")},
         "3 90", "Wrong argument to action_move()."},
        {"move: a real for the directions",
         {Act("action_move", {"100000000", "6"}), T("speed")}, "0", "Wrong argument to action_move()."},
        {"path position clamped, speed and end",
         {Act("action_path_position", {"0.5"}), Rel(Act("action_path_position", {"0.75"})),
          Act("action_path_speed", {"2"}), Rel(Act("action_path_speed", {"3"})), Act("action_path_end"),
          T("path_position, path_speed, path_index")},
         "1 5 -1"},
    });
}

TEST_F(ActionLibrary, MoveChoosesEachAllowedPositionEquallyOften) {
    // Nine choices drawn 9000 times: each comes up about 1000 times.
    StartQuietly(ActionGame({CodeAction("for (d = 0; d < 9; d += 1) n[d] = 0;"
                                        "for (i = 0; i < 9000; i += 1) {"
                                        "  action_move('111111111', 4);"
                                        "  if (speed == 0) { n[8] += 1 } else { n[direction div 45] += 1 }"
                                        "}"
                                        "for (d = 0; d < 9; d += 1) trace(n[d])")}));
    // One trace call per counter gives nine entries. The assertion stops the test here if the code
    // failed half way, before the texts are read as numbers.
    ASSERT_EQ(Trace().size(), 9u) << TraceText();
    for (const std::string& count : Trace()) {
        // With 9000 draws and a chance of one in nine the mean is 1000 and the standard deviation
        // about 30. The limits lie 150 away, about five deviations, so a fair choice hardly ever
        // fails while a favoured position shows. Slot 8 counts the middle position, which stops
        // the instance; slots 0 to 7 come from the direction divided by 45.
        EXPECT_GT(std::stoi(count), 850) << TraceText();
        EXPECT_LT(std::stoi(count), 1150) << TraceText();
    }
}

// Changing keeps the instance: id 100001 answers with object_index 1 afterwards, and the events
// run as destroy for the old object, then create for the new one. Actions that follow a kill or a
// change in the same list still run, which is why a trace can count the instances after it.
TEST_F(ActionLibrary, InstancesAndSprites) {
    // Random creation passes over -1 and 99 and picks among the objects that exist, here obj1
    // alone, so the outcome is certain in spite of the chance. The mirror argument 3 turns both
    // scales negative and 2 just the vertical one. A sprite that does not exist leaves both
    // sprite_index and the scale as they were.
    Check({
        {"create at a position, and relative to self",
         {Act("action_move_to", {"100", "50"}), Act("action_create_object", {"obj1", "10", "20"}),
          Rel(Act("action_create_object", {"obj1", "10", "20"})), T("instance_number(obj1)")},
         "made 10 20 0 0 | made 110 70 0 0 | 2"},
        {"the create event already sees the motion",
         {Act("action_create_object_motion", {"obj1", "1", "2", "3", "90"})},
         "made 1 2 3 90"},
        {"create a non-existing object",
         {Act("action_create_object", {"17", "0", "0"}), T("instance_number(all)")}, "3",
         "Creating instance for non-existing object: 17"},
        {"random creation picks a valid object",
         {Act("action_create_object_random", {"-1", "obj1", "99", "-1", "5", "6"})}, "made 5 6 0 0"},
        {"random creation with no valid object does nothing",
         {Act("action_create_object_random", {"-1", "99", "-1", "-1", "5", "6"}), T("instance_number(all)")}, "3"},
        {"change with events",
         {Act("action_change_object", {"obj1", "1"}), T("instance_number(obj0), instance_number(obj1), (100001).object_index")},
         "destroyed 100001 | made 0 0 0 0 | 0 1 1"},
        {"change without events", {Act("action_change_object", {"obj1", "0"}), T("(100001).object_index")}, "1"},
        {"kill runs the destroy event",
         {Act("action_kill_object"), T("instance_number(obj0)")}, "destroyed 100001 | 0"},
        {"a non-existing sprite",
         {Act("action_set_sprite", {"3", "2"}), T("sprite_index, image_xscale")}, "-1 1",
         "Setting instance to non-existing sprite: 3"},
        {"transform with mirror both ways",
         {Act("action_sprite_transform", {"2", "3", "45", "3"}), T("image_xscale, image_yscale, image_angle")},
         "-2 -3 45"},
        {"transform mirrored vertically",
         {Act("action_sprite_transform", {"2", "3", "0", "2"}), T("image_xscale, image_yscale")}, "2 -3"},
        {"colour and alpha",
         {Act("action_sprite_color", {"255", "0.5"}), T("image_blend, image_alpha")}, "255 0.5"},
    });
}

TEST_F(ActionLibrary, DeletedObjectsAreReportedOrPassedOver) {
    pack::GameResources game = ActionGame({});
    // The slot stays in the list but is empty. Index 1 is thus within range and still names no
    // object, a different path from an index such as 17 that lies beyond the end.
    game.objects.slots[kMade].reset();
    struct ObjectCase {
        const char* name;
        ActionRecord action;
        const char* error;
    };
    const ObjectCase cases[] = {
        {"create", Act("action_create_object", {"1", "0", "0"}), "Creating instance for non-existing object: 1"},
        {"create with motion", Act("action_create_object_motion", {"1", "0", "0", "2", "90"}),
         "Creating instance for non-existing object: 1"},
        {"change", Act("action_change_object", {"1", "1"}), "Asking to change into non-existing object: 1"},
        {"random among deleted ones", Act("action_create_object_random", {"1", "1", "1", "1", "0", "0"}), ""},
    };
    // One game is used for all cases and just the actor's create event is exchanged, so the
    // emptied slot remains in force throughout.
    for (const ObjectCase& c : cases) {
        SetUp();
        pack::ObjectEventRecord create;
        // The trace comes after the action under test, so it also shows that the event carries on
        // once the error has been recorded.
        create.event.actions = {c.action, T("instance_number(all), object_index")};
        // The first event in the actor's list is the create event, because ActionGame puts it
        // there; a change of that order would overwrite another event here.
        game.objects.slots[kActor]->record.events[0] = create;
        StartQuietly(game);
        // Three instances and object_index 0 mean that nothing was created and that the actor did
        // not change into anything.
        EXPECT_EQ(TraceText(), "3 0") << c.name;
        ExpectError(c.error, c.name);
        TearDown();
    }
}

// The sprite needs three subimages because the actions select number 2, the last one. A scale of 0
// in action_set_sprite keeps the current scale, so 2 is traced again. A subimage of -1 in
// action_sprite_set keeps image_index at 2 while the speed still becomes 0.
TEST_F(ActionLibrary, SpritesThatExist) {
    pack::SpriteRecord sprite;
    pack::ImageRecord image;
    image.width = image.height = 4;
    // Four bytes for each of the 4 x 4 pixels, 64 in all, every channel at its maximum.
    image.pixels.assign(4 * 4 * 4, 0xFF);
    sprite.subimages = {image, image, image};
    pack::MaskRecord mask;
    mask.width = mask.height = 4;
    // The right and bottom edges are inclusive: a mask 4 wide that starts at 0 ends at 3. The bits
    // below take one entry per pixel, 16 in all, not packed.
    mask.right = mask.bottom = 3;
    mask.bits.assign(4 * 4, 1);
    // One mask for three subimages, so the images share it.
    sprite.masks = {mask};
    pack::GameResources game = ActionGame(
        {Act("action_set_sprite", {"spr", "2"}), T("sprite_index, image_xscale, image_yscale"),
         Act("action_set_sprite", {"spr", "0"}), T("image_xscale"), Act("action_sprite_set", {"spr", "2", "0.5"}),
         T("image_index, image_speed"), Act("action_sprite_set", {"spr", "-1", "0"}), T("image_index, image_speed")});
    game.sprites.slots = {pack::Named<pack::SpriteRecord>{"spr", sprite}};
    StartQuietly(game);
    EXPECT_EQ(TraceText(), "0 2 2 | 2 | 2 0.5 | 2 0");
}

// The last argument of the comparing questions selects the comparison: 0 for equal, 1 for smaller,
// 2 for larger. Strings are compared by character code, so 'B' (66) is not larger than 'a' (97). A
// string against a real records an error and counts as false, which `not` then turns into "yes".
TEST_F(ActionLibrary, Questions) {
    // Alignment is tested at (20, 9). A grid size of 0 skips that direction, so 10 and 0 ask about
    // x alone; 10 and 3 hold as 9 is a multiple of 3; 7 fails because 20 is not a multiple of 7. A
    // string is false as an expression even when it reads '1'.
    Check({
        {"number equal", Ask(Act("action_if_number", {"obj2", "2", "0"})), "yes"},
        {"number equal, not", Ask(Act("action_if_number", {"obj2", "2", "0"}), true), "no"},
        {"number smaller", Ask(Act("action_if_number", {"obj2", "3", "1"})), "yes"},
        {"number larger", Ask(Act("action_if_number", {"obj2", "2", "2"})), "no"},
        {"expression", Join({Ask(Act("action_if", {"x == 0"})), Ask(Act("action_if", {"x == 1"}))}), "yes | no"},
        {"expression, not", Ask(Act("action_if", {"x == 0"}), true), "no"},
        {"a string expression is false", Ask(Act("action_if", {"'1'"})), "no"},
        {"variable: reals",
         Join({Ask(Act("action_if_variable", {"x", "0", "0"})), Ask(Act("action_if_variable", {"x", "1", "1"})),
               Ask(Act("action_if_variable", {"x", "1", "2"}))}),
         "yes | yes | no"},
        {"variable: strings by character codes",
         Join({Ask(Act("action_if_variable", {"'abc'", "'abd'", "1"})),
               Ask(Act("action_if_variable", {"'B'", "'a'", "2"})),
               Ask(Act("action_if_variable", {"'same'", "'same'", "0"}))}),
         "yes | no | yes"},
        {"variable: not", Ask(Act("action_if_variable", {"x", "0", "0"}), true), "no"},
        {"variable: a string against a real", Ask(Act("action_if_variable", {"'0'", "0", "0"})), "no",
         "Cannot compare arguments."},
        {"variable: not still reports the mismatch", Ask(Act("action_if_variable", {"1", "'1'", "0"}), true), "yes",
         "Cannot compare arguments."},
        {"dice with one side or fewer is always true",
         Join({Ask(Act("action_if_dice", {"1"})), Ask(Act("action_if_dice", {"0"})),
               Ask(Act("action_if_dice", {"-3"})), Ask(Act("action_if_dice", {"1"}), true)}),
         "yes | yes | yes | no"},
        {"aligned to a grid",
         Join({{Act("action_move_to", {"20", "9"})}, Ask(Act("action_if_aligned", {"10", "0"})),
               Ask(Act("action_if_aligned", {"10", "3"})), Ask(Act("action_if_aligned", {"10", "3"}), true),
               Ask(Act("action_if_aligned", {"7", "0"}))}),
         "yes | yes | no | no"},
    });
}

TEST_F(ActionLibrary, DiceAreTrueOnceInSides) {
    StartQuietly(ActionGame({CodeAction("n = 0; m = 0;"
                                        "for (i = 0; i < 4000; i += 1) n += action_if_dice(4);"
                                        "for (i = 0; i < 100; i += 1) m += action_if_dice(power(10, 300));"
                                        "trace(n, m)")}));
    // A single trace call holds both counters, so there is one entry such as "1003 0".
    ASSERT_EQ(Trace().size(), 1u);
    const std::string counts = Trace()[0];
    // stoi reads the leading number and stops at the space, so the second counter does not disturb
    // it.
    const int quarter = std::stoi(counts);
    // 4000 rolls at one in four have a mean of 1000 and a standard deviation of about 27. The
    // margin of 120 is more than four deviations.
    EXPECT_GT(quarter, 880) << counts;
    EXPECT_LT(quarter, 1120) << counts;
    // With 10 to the power 300 sides a hit within a hundred rolls is practically impossible. A
    // count above 0 would mean that a number far beyond the integer range had turned into few
    // sides or a negative number.
    EXPECT_TRUE(counts.ends_with(" 0")) << counts;
}

// The events for lives and health run on the way from above zero to zero or below. One life less
// than 1 traces "no lives" at once, before the trace that follows the action; going on from 0 to
// -1 adds nothing. Health behaves alike.
TEST_F(ActionLibrary, ScoreLivesAndHealth) {
    // Health starts at 100 and keeps its fraction, so -0.5 relative gives exactly 99.5, a value
    // that binary fractions represent without error and that can be tested for equality. The `not`
    // forms here ask something false, such as a score of 5 being larger than 5, and so answer
    // "yes".
    Check({
        {"score is rounded, relative adds",
         {Act("action_set_score", {"10.4"}), Rel(Act("action_set_score", {"2.6"})), T("score")}, "13"},
        {"score questions",
         Join({{Act("action_set_score", {"5"})}, Ask(Act("action_if_score", {"5", "0"})),
               Ask(Act("action_if_score", {"6", "1"})), Ask(Act("action_if_score", {"5", "2"}), true)}),
         "yes | yes | yes"},
        {"losing the last life runs the event once",
         {Act("action_set_life", {"1"}), Rel(Act("action_set_life", {"-1"})), T("lives"),
          Rel(Act("action_set_life", {"-1"})), T("lives")},
         "no lives | 0 | -1"},
        {"lives questions",
         Join({{Act("action_set_life", {"3"})}, Ask(Act("action_if_life", {"3", "0"})),
               Ask(Act("action_if_life", {"2", "2"})), Ask(Act("action_if_life", {"2", "1"}), true)}),
         "yes | yes | yes"},
        {"health running out runs the event; below zero again does not",
         {Act("action_set_health", {"5"}), Rel(Act("action_set_health", {"-5"})), Rel(Act("action_set_health", {"-1"})),
          T("health")},
         "no health | -1"},
        {"health is not rounded",
         Join({{Rel(Act("action_set_health", {"-0.5"}))}, Ask(Act("action_if_health", {"99.5", "0"})),
               Ask(Act("action_if_health", {"99.5", "0"}), true)}),
         "yes | no"},
    });
}

// A relative alarm adds to a running one, giving 8 from 5 and 3, but one that is not running
// simply takes the new value 4 instead of adding to its idle value. Alarm number 12 is passed over
// without an error.
TEST_F(ActionLibrary, AlarmsTimeLinesAndScripts) {
    // The two ways of setting a time line differ: action_set_timeline rounds 2.6 to 3 and starts,
    // while action_timeline_set keeps 1.5 and has arguments for not starting and for looping.
    // Stopping also puts the position back to 0, pausing does not start or clear anything. The
    // time line speed keeps its fraction, 2 + 0.5 = 2.5.
    Check({
        {"alarm set, added relative, set relative when not running",
         {Act("action_set_alarm", {"5.4", "0"}), Rel(Act("action_set_alarm", {"3", "0"})),
          Rel(Act("action_set_alarm", {"4", "1"})), Act("action_set_alarm", {"7", "12"}), T("alarm[0], alarm[1]")},
         "8 4"},
        {"time line set, rounded, running",
         {Act("action_set_timeline", {"tl0", "2.6"}), T("timeline_index, timeline_position, timeline_running")},
         "0 3 1"},
        {"time line set without starting, looping",
         {Act("action_timeline_set", {"tl0", "1.5", "1", "1"}),
          T("timeline_position, timeline_running, timeline_loop"), Act("action_timeline_set", {"tl0", "0", "0", "0"}),
          T("timeline_running, timeline_loop")},
         "1.5 0 1 | 1 0"},
        {"time line start, pause, stop",
         {Act("action_set_timeline", {"tl0", "4"}), Act("action_timeline_pause"), T("timeline_running"),
          Act("action_timeline_start"), T("timeline_running"), Act("action_timeline_stop"),
          T("timeline_position, timeline_running")},
         "0 | 1 | 0 0"},
        {"time line position and speed, relative",
         {Act("action_set_timeline_position", {"2.4"}), Rel(Act("action_set_timeline_position", {"1.6"})),
          Act("action_set_timeline_speed", {"2"}), Rel(Act("action_set_timeline_speed", {"0.5"})),
          T("timeline_position, timeline_speed")},
         "4 2.5"},
        {"a script with five arguments, self unchanged",
         {Act("action_execute_script", {"scr_args", "1", "2", "3", "4", "5"})}, "100001 1 2 5"},
        {"a failing script is reported", {Act("action_execute_script", {"scr_bad"}), T("'after'")}, "after",
         "Unknown variable missing_variable"},
        {"an object with no parent inherits nothing", {Act("action_inherited"), T("'after'")}, "after"},
        {"obsolete actions do nothing",
         {Act("action_path_old", {"1", "2", "3"}), Act("action_fill_color", {"0"}), Act("action_highscore"),
          T("'after'")},
         "after"},
    });
}

// The time line starts at position 2 and moves on by 1 in each step. The moment at 3 runs in the
// step that goes from 3 to 4, after the position has been advanced, so the trace reads 4.
TEST_F(ActionLibrary, TimeLineStartedByAnActionRunsItsMoments) {
    StartQuietly(ActionGame({Act("action_set_timeline", {"tl0", "2"})}));
    // Three steps go past the moment, so a moment that ran twice would also show as a second
    // entry.
    ASSERT_TRUE(Steps(3));
    EXPECT_EQ(TraceText(), "moment 4");
}

TEST_F(ActionLibrary, InheritedRunsTheParentsEvent) {
    // The second argument of test::Object makes object 0 the parent. The room holds the child
    // alone, so the id 100001 in the parent's trace shows that the inherited event runs for the
    // child instance. Its remaining actions go on afterwards.
    pack::ObjectEventRecord childCreate;
    childCreate.event.actions = {T("'child'"), Act("action_inherited"), T("'child again'")};
    StartQuietly(test::Game({test::Object({CodeEvent(0, 0, "trace('parent', id)")}), test::Object({childCreate}, 0)},
                            {test::Room({1})}));
    EXPECT_EQ(TraceText(), "child | parent 100001 | child again");
}

TEST_F(ActionLibrary, SleepAnswersAtOnceWhenStepsAreNotPaced) {
    // Ten minutes asked for: a headless run that waited would not finish.
    StartQuietly(ActionGame({Act("action_sleep", {"600000", "1"}), T("'awake'")}));
    EXPECT_EQ(TraceText(), "awake");
}

// The actions run in the step event of obj0, alone in room1 of two or three rooms (the
// game starts in room0, which moves on to room1 at once the first time); the change they ask for is
// carried out after the step.
class ActionRooms : public ActionLibrary {
protected:
    // Needs at least two rooms, as the first two entries of the list are filled in below; any
    // further rooms stay empty. The actions run once, in the single step taken here, and ended_
    // tells the test whether the game went on.
    void Go(std::vector<ActionRecord> actions, int32_t rooms = 3) {
        pack::ObjectEventRecord step;
        step.type = 3;
        step.event.actions = std::move(actions);
        std::vector<pack::RoomRecord> list(static_cast<size_t>(rooms), test::Room({}));
        // The first room holds the object that moves on and the second one the actor, so room1 has
        // a room before it in each game, and one after it when there are three.
        list[0] = test::Room({1});
        list[1] = test::Room({0});
        pack::SettingsRecord quiet;
        quiet.display_errors = false;
        // The score serves as a mark that the first visit is over. Without it an action that goes
        // back to room0 would be sent on to room1 again, and the test of the previous room could
        // not find the game in room 0.
        Start(test::Game({test::Object({step}), test::Object({CodeEvent(0, 0, "if (score == 0) { score = 1; room_goto(room1) }")})}, list), quiet);
        // The move to room1 is complete when Start returns, so the step below is the first one in
        // which the actor's actions run.
        EXPECT_EQ(CurrentRoomIndex(), 1);
        // Steps returns false once the game has ended, as after a room change that cannot be made.
        ended_ = !Steps(1);
    }
    bool ended_ = false;
};

// The starting point is room1 of three, so next leads to 2, previous to 0 and current back to 1.
// The differing transition numbers show that each action passes on its own argument.
TEST_F(ActionRooms, ChangesCarryTheirTransition) {
    struct RoomCase {
        const char* name;
        ActionRecord action;
        int32_t room, transition;
    };
    // With the unknown number 999 the room still changes; LastTransition reads 0 and no error is
    // recorded.
    const RoomCase cases[] = {
        {"another room", Act("action_another_room", {"room2", "5"}), 2, 5},
        {"next room", Act("action_next_room", {"3"}), 2, 3},
        {"previous room", Act("action_previous_room", {"4"}), 0, 4},
        {"current room", Act("action_current_room", {"21"}), 1, 21},
        {"an unknown transition plays none", Act("action_another_room", {"room2", "999"}), 2, 0},
    };
    for (const RoomCase& c : cases) {
        SetUp();
        Go({c.action});
        EXPECT_FALSE(ended_) << c.name;
        EXPECT_EQ(CurrentRoomIndex(), c.room) << c.name;
        EXPECT_EQ(LastTransition(), c.transition) << c.name;
        EXPECT_EQ(Errors().error_last, "") << c.name;
        TearDown();
    }
}

// The same three questions are put in two games. In the middle of three rooms both neighbours
// exist; with two rooms room1 is the last, so the answer about the next room and its `not` form
// change places.
TEST_F(ActionRooms, QuestionsOnTheRoomOrder) {
    const std::vector<ActionRecord> ask = Join({Ask(Act("action_if_previous_room")), Ask(Act("action_if_next_room")),
                                                Ask(Act("action_if_next_room"), true)});
    Go(ask);
    EXPECT_EQ(TraceText(), "yes | yes | no");
    // The first game is taken down by hand here, since the framework's own SetUp and TearDown
    // enclose the test as a whole and not each game.
    TearDown();
    SetUp();
    Go(ask, 2);
    EXPECT_EQ(TraceText(), "yes | no | yes");
}

// A change to a room that cannot be entered is fatal, unlike the creation of an object that does
// not exist: the step reports the end of the game besides the message.
TEST_F(ActionRooms, MissingRoomsEndTheGameWithTheirMessage) {
    struct RoomCase {
        const char* name;
        ActionRecord action;
        int32_t rooms;
        const char* error;
    };
    // Number 7 lies beyond the three rooms. The second case uses two rooms so that room1, where
    // the action runs, is the last in the order.
    const RoomCase cases[] = {
        {"a room that does not exist", Act("action_another_room", {"7", "0"}), 3, "Unexisting room number: 7"},
        {"next after the last", Act("action_next_room", {"0"}), 2, "Moving to next room after the last room."},
    };
    for (const RoomCase& c : cases) {
        SetUp();
        Go({c.action}, c.rooms);
        EXPECT_TRUE(ended_) << c.name;
        ExpectError(c.error, c.name);
        TearDown();
    }
}

TEST_F(ActionRooms, DeletedRoomIsReported) {
    pack::ObjectEventRecord step;
    step.type = 3;
    step.event.actions = {Act("action_another_room", {"1", "0"})};
    pack::GameResources game = test::Game({test::Object({step})}, {test::Room({0}), test::Room({})});
    // The emptied slot leaves index 1 within range, so the number alone does not show that the
    // room is gone. The room order is cut down to match, since it would otherwise still list the
    // deleted room.
    game.rooms.slots[1].reset();
    game.room_order = {0};
    pack::SettingsRecord quiet;
    quiet.display_errors = false;
    Start(game, quiet);
    // The game has started normally in room 0; it is the change asked for in this step that ends
    // it.
    EXPECT_FALSE(Steps(1));
    EXPECT_TRUE(Errors().error_last.ends_with("Unexisting room number: 1")) << Errors().error_last;
}

TEST_F(ActionLibrary, GameControl) {
    StartQuietly(ActionGame({Act("action_end_game")}));
    // Ending is a request: Start returns as usual, and it is the next step that reports the end.
    EXPECT_FALSE(Steps(1));
    TearDown();

    SetUp();
    // The restart is carried out once the first room has started; the new game asks again.
    StartQuietly(ActionGame({T("'start'"), Act("action_restart_game")}));
    EXPECT_EQ(TraceText(), "start | start");
    // What is still pending is the second game's own request. Had Start gone on to carry out that
    // one too, each new game would have asked again and Start would not have returned.
    EXPECT_EQ(Control().pending, kChangeRestart);
}

TEST_F(ActionLibrary, SaveAndLoadTheGame) {
    // The path is put between single quotes in the actions below, because the argument is read as
    // a script expression.
    const std::string file = (std::filesystem::temp_directory_path() / "quillon_action_save.sav").string();
    // A file left by an earlier run would make the check for its existence meaningless.
    std::filesystem::remove(file);
    pack::GameResources game = ActionGame({Act("action_set_score", {"5"}), Act("action_save_game", {"'" + file + "'"}),
                                           Act("action_set_score", {"9"}), Act("action_load_game", {"'" + file + "'"})});
    StartQuietly(game);
    EXPECT_TRUE(std::filesystem::exists(file));
    // The score was 5 when saved and 9 when the load was asked for, so 5 shows that the saved
    // state replaced the later one.
    EXPECT_EQ(GameState().score, 5);
    std::filesystem::remove(file);
}

// Collisions and paths: obj0 (8 x 8, at 0, 0) runs the actions in its create event; a
// solid obj1 stands at (32, 0) and a non-solid obj2 at (0, 32), both 8 x 8; path0 runs
// from (50, 50) to (150, 50).
class ActionCollisions : public ActionLibrary {
protected:
    // Hides the version of ActionLibrary, so the tests of this fixture get a game with sprites and
    // a path. The handling of cases and the comparison are the same.
    void Check(const std::vector<Case>& cases) {
        for (const Case& c : cases) {
            SetUp();
            pack::ObjectEventRecord create;
            create.event.actions = c.actions;
            pack::ObjectRecord actor = test::Object({create}), wall = test::Object({CodeEvent(1, 0, "trace('wall gone')")}),
                               other = test::Object({});
            // All three objects share one sprite, which gives them their 8 x 8 size; the collision
            // questions need such a shape to find an overlap.
            actor.sprite = wall.sprite = other.sprite = 0;
            wall.solid = true;
            // The order of this list decides which instance is placed below: entry 0 is the wall,
            // moved to x 32, and entry 1 the non-solid one, moved to y 32. The actor, the last
            // entry, stays at (0, 0).
            pack::RoomRecord room = test::Room({kWall, kOther, kActor});
            room.instances[0].x = 32;
            room.instances[1].y = 32;
            pack::GameResources game = test::Game({actor, wall, other}, {room});
            game.sprites.slots = {pack::Named<pack::SpriteRecord>{"spr", test::SquareSprite(8, 0)}};
            pack::PathRecord path;
            path.closed = false;
            path.points = {{50, 50, 100}, {150, 50, 100}};
            game.paths.slots = {pack::Named<pack::PathRecord>{"path0", path}};
            StartQuietly(game);
            EXPECT_EQ(TraceText(), c.trace) << c.name;
            ExpectError(c.error, c.name);
            TearDown();
        }
    }
    // These hide the constants of the same kind outside the class. Object 1 is the wall here and
    // object 2 the non-solid one, so obj1 and obj2 in the actions have other roles than in
    // ActionGame.
    static constexpr int32_t kActor = 0, kWall = 1, kOther = 2;
};

// The actor is 8 wide, so at x 24 it covers 24 to 31 and just touches the wall that begins at 32,
// while at 28 it reaches 35 and overlaps. The same numbers hold downwards for the non-solid
// instance at y 32, which counts when the last argument is 1.
TEST_F(ActionCollisions, PlaceQuestions) {
    // Relative places are added to the actor's own: from x 10, 18 leads to 28 and a collision, and
    // -10 leads to 0, which is free. From y 20, 8 leads to 28 and meets obj2, while -8 leads to
    // 12, where the actor ends at 19.
    Check({
        {"empty of solids", Join({Ask(Act("action_if_empty", {"24", "0", "0"})), Ask(Act("action_if_empty", {"28", "0", "0"}))}),
         "yes | no"},
        {"empty, not", Ask(Act("action_if_empty", {"24", "0", "0"}), true), "no"},
        {"empty of all counts the non-solid",
         Join({Ask(Act("action_if_empty", {"0", "28", "0"})), Ask(Act("action_if_empty", {"0", "28", "1"}))}),
         "yes | no"},
        {"empty relative to self",
         Join({{Act("action_move_to", {"10", "0"})}, Ask(Rel(Act("action_if_empty", {"18", "0", "0"}))),
               Ask(Rel(Act("action_if_empty", {"-10", "0", "0"})))}),
         "no | yes"},
        {"collision is the opposite",
         Join({Ask(Act("action_if_collision", {"28", "0", "0"})), Ask(Act("action_if_collision", {"0", "28", "0"})),
               Ask(Act("action_if_collision", {"0", "28", "1"})), Ask(Act("action_if_collision", {"28", "0", "0"}), true)}),
         "yes | no | yes | no"},
        {"meeting an object",
         Join({Ask(Act("action_if_object", {"obj2", "0", "28"})), Ask(Act("action_if_object", {"obj1", "0", "28"})),
               Ask(Act("action_if_object", {"obj2", "0", "28"}), true)}),
         "yes | no | no"},
        {"meeting an object relative to self",
         Join({{Act("action_move_to", {"0", "20"})}, Ask(Rel(Act("action_if_object", {"obj2", "0", "8"}))),
               Ask(Rel(Act("action_if_object", {"obj2", "0", "-8"})))}),
         "yes | no"},
    });
}

// A maximum of -1 means no limit, so contact stops at 24, the wall's 32 less the actor's width of
// 8. Downwards x is rounded before it is traced, because the cosine of 270 degrees is not exactly
// zero in floating point and leaves a tiny remainder.
TEST_F(ActionCollisions, ContactBounceAndDestroyAtAPosition) {
    // A bounce looks at the place the movement leads to: 22 + 4 is 26, where the actor would reach
    // into the wall, so hspeed turns to -4. The point (3, 40) lies just below obj2, which ends at
    // y 39, so nothing is destroyed. Relative to x 30, the point (34, 2) is inside the wall, whose
    // destroy event runs before the count.
    Check({
        {"contact with solids stops before the wall",
         {Act("action_move_contact", {"0", "-1", "0"}), T("x, y")}, "24 0"},
        {"contact with solids passes the non-solid",
         {Act("action_move_contact", {"270", "50", "0"}), T("round(x), y")}, "0 50"},
        {"contact with all stops at the non-solid",
         {Act("action_move_contact", {"270", "-1", "1"}), T("round(x), y")}, "0 24"},
        {"contact goes at most the maximum", {Act("action_move_contact", {"0", "5", "0"}), T("x")}, "5"},
        {"bounce off solids",
         {Act("action_move_to", {"22", "0"}), Act("action_set_hspeed", {"4"}), Act("action_bounce", {"0", "0"}),
          T("hspeed")},
         "-4"},
        {"bounce off all, and not off a non-solid when only solids count",
         {Act("action_move_to", {"0", "22"}), Act("action_set_vspeed", {"4"}), Act("action_bounce", {"0", "0"}),
          T("vspeed"), Act("action_bounce", {"1", "1"}), T("vspeed")},
         "4 | -4"},
        {"destroy at a position, and relative to self",
         {Act("action_kill_position", {"3", "40"}), T("instance_number(obj2)"), Act("action_move_to", {"30", "0"}),
          Rel(Act("action_kill_position", {"4", "2"})), T("instance_number(obj1)")},
         "1 | wall gone | 0"},
    });
}

// A relative path leaves the actor where it is, at (10, 20), while an absolute one puts it on the
// first point, (50, 50), as soon as it starts. The later steps are relative to the place reached
// before, so 3 up from (4, 100) gives (4, 97).
TEST_F(ActionCollisions, PathsAndSteps) {
    // A step of 8 from y 20 would put the actor at 28 to 35, over the non-solid instance at 32. It
    // stays at 20 when any instance counts and goes to 28 when just solids do. For the random
    // place no position can be predicted, so the trace holds four conditions that are true
    // wherever it lands.
    Check({
        {"a path, relative to where self is",
         {Act("action_move_to", {"10", "20"}), Act("action_path", {"path0", "4", "0", "0"}),
          T("path_index, path_speed, x, y")},
         "0 4 10 20"},
        {"an absolute path starts at its first point",
         {Act("action_path", {"path0", "2", "0", "1"}), T("path_index, path_speed, x, y")}, "0 2 50 50"},
        {"a linear step towards a point, and relative to self",
         {Act("action_move_to", {"0", "100"}), Act("action_linear_step", {"20", "100", "4", "0"}), T("x, y"),
          Rel(Act("action_linear_step", {"0", "-20", "3", "0"})), T("x, y")},
         "4 100 | 4 97"},
        {"a linear step stopping at any instance",
         {Act("action_move_to", {"0", "20"}), Act("action_linear_step", {"0", "60", "8", "1"}), T("y"),
          Act("action_linear_step", {"0", "60", "8", "0"}), T("y")},
         "20 | 28"},
        {"a potential step, and relative to self",
         {Act("action_move_to", {"0", "100"}), Act("action_potential_step", {"20", "100", "4", "0"}), T("x, y"),
          Rel(Act("action_potential_step", {"20", "0", "2", "0"})), T("x, y")},
         "4 100 | 6 100"},
        {"a random place on a grid",
         {Act("action_move_random", {"16", "8"}), T("x mod 16 == 0, y mod 8 == 0, x < room_width, y < room_height")},
         "1 1 1 1"},
    });
}

// The first action starts a path that exists, so there is something to lose: the second one, with
// number 7, leaves path_index at -1 rather than 0, and no error is recorded.
TEST_F(ActionCollisions, APathThatDoesNotExistIsNotFollowed) {
    Check({{"a deleted path",
            {Act("action_path", {"path0", "2", "0", "0"}), Act("action_path", {"7", "2", "0", "0"}), T("path_index")},
            "-1"}});
}

// Sounds: snd0 is a short tone, played on the headless output.
class ActionSounds : public ActionLibrary {
protected:
    // Hides the version of ActionLibrary in order to add the sound. Each case begins with a new
    // game, so a sound looped by one case is not still playing in the next.
    void Check(const std::vector<Case>& cases) {
        for (const Case& c : cases) {
            SetUp();
            pack::GameResources game = ActionGame(c.actions);
            pack::SoundRecord sound;
            sound.extension = ".wav";
            sound.data = pack::SquareWav(0.5, 0.25);
            game.sounds.slots = {pack::Named<pack::SoundRecord>{"snd0", sound}};
            StartQuietly(game);
            EXPECT_EQ(TraceText(), c.trace) << c.name;
            ExpectError(c.error, c.name);
            TearDown();
        }
    }
};

TEST_F(ActionSounds, PlayStopAndAsk) {
    const std::string wav = (std::filesystem::temp_directory_path() / "quillon_action_sound.wav").string();
    {
        const std::vector<uint8_t> data = pack::SquareWav(0.1, 0.5);
        // The stream is a temporary that is destroyed at the end of this statement, which writes
        // out and closes the file before a game opens it. Binary mode keeps the bytes unchanged.
        std::ofstream(wav, std::ios::binary).write(reinterpret_cast<const char*>(data.data()), std::streamsize(data.size()));
    }
    // Asking whether a sound plays is silent about one that does not exist, while playing,
    // stopping and replacing it are errors with their own messages. A replacement from a file that
    // is not there records its error and keeps the old sound, which the last case proves by
    // playing it.
    Check({
        {"not playing before", Join({Ask(Act("action_if_sound", {"snd0"})), Ask(Act("action_if_sound", {"snd0"}), true)}),
         "no | yes"},
        {"played", Join({{Act("action_sound", {"snd0", "0"})}, Ask(Act("action_if_sound", {"snd0"}))}), "yes"},
        {"looped", Join({{Act("action_sound", {"snd0", "1"})}, Ask(Act("action_if_sound", {"snd0"}))}), "yes"},
        {"played, not", Join({{Act("action_sound", {"snd0", "0"})}, Ask(Act("action_if_sound", {"snd0"}), true)}), "no"},
        {"stopped",
         Join({{Act("action_sound", {"snd0", "1"}), Act("action_end_sound", {"snd0"})},
               Ask(Act("action_if_sound", {"snd0"}))}),
         "no"},
        {"a sound that does not exist is not playing, silently", Ask(Act("action_if_sound", {"3"})), "no"},
        {"playing one that does not exist", {Act("action_sound", {"3", "0"})}, "", "Trying to play non-existing sound."},
        {"stopping one that does not exist", {Act("action_end_sound", {"-1"})}, "",
         "Trying to stop non-existing sound."},
        {"replaced from a file",
         {Act("action_replace_sound", {"snd0", "'" + wav + "'"}), T("sound_exists(snd0), sound_get_kind(snd0)")},
         "1 0"},
        {"replacing one that does not exist", {Act("action_replace_sound", {"4", "'" + wav + "'"})}, "",
         "Trying to replace non-existing resource."},
        {"replacing from a missing file",
         Join({{Act("action_replace_sound", {"snd0", "'" + wav + ".missing'"})},
               {Act("action_sound", {"snd0", "0"})}, Ask(Act("action_if_sound", {"snd0"}))}),
         "yes", "File does not exist."},
    });
    std::filesystem::remove(wav);
}

// CD audio: Linux has no drive, so no disc is ever present or playing, and the actions
// that drive it do nothing, without an error.
TEST_F(ActionLibrary, CdActionsFindNoDisc) {
    // The question about playing is put twice, first plainly after play, pause and resume, then
    // with `not` after stop. Both answers say that nothing plays, so a question that ignored `not`
    // would be noticed.
    Check({
        {"no disc is present", Join({Ask(Act("action_cd_present")), Ask(Act("action_cd_present"), true)}), "no | yes"},
        {"nothing plays, even when asked to",
         Join({{Act("action_cd_play", {"1", "3"}), Act("action_cd_pause"), Act("action_cd_resume")},
               Ask(Act("action_cd_playing")), {Act("action_cd_stop")}, Ask(Act("action_cd_playing"), true)}),
         "no | yes"},
    });
}

// Sprites and backgrounds replaced from files: spr0 is an 8 x 8 square with its origin
// at (2, 2), bg0 a 4 x 4 image.
class ActionResources : public ActionLibrary {
protected:
    // Adds a folder for the files the cases read, named after the running test so that two tests
    // do not share one. It is made once per test and not once per case.
    void SetUp() override {
        ActionLibrary::SetUp();
        dir_ = std::filesystem::temp_directory_path() /
               ("quillon_action_replace_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        std::filesystem::create_directories(dir_);
    }
    void TearDown() override {
        // The folder goes with everything that Write put into it, so the tests do not remove their
        // files one by one.
        std::filesystem::remove_all(dir_);
        ActionLibrary::TearDown();
    }
    // The file's name as a quoted script string.
    std::string Write(const std::string& name, const pack::Bytes& bytes) {
        const std::filesystem::path path = dir_ / name;
        // The temporary stream closes at the end of the statement, so the file is complete when
        // its name is returned.
        std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
        return "'" + path.string() + "'";
    }
    void Check(const std::vector<Case>& cases) {
        for (const Case& c : cases) {
            // The base version is named explicitly here and at the end of the loop. The files are
            // written before Check is called, and this class's own TearDown would delete them
            // after the first case.
            ActionLibrary::SetUp();
            pack::GameResources game = ActionGame(c.actions);
            game.sprites.slots = {pack::Named<pack::SpriteRecord>{"spr0", test::SquareSprite(8, 2)}};
            pack::BackgroundRecord background;
            background.image.width = background.image.height = 4;
            // Four bytes per pixel for an image 4 by 4.
            background.image.pixels.assign(4 * 4 * 4, 0xFF);
            game.backgrounds.slots = {pack::Named<pack::BackgroundRecord>{"bg0", background}};
            StartQuietly(game);
            EXPECT_EQ(TraceText(), c.trace) << c.name;
            ExpectError(c.error, c.name);
            ActionLibrary::TearDown();
        }
    }
    std::filesystem::path dir_;
};

// The expected texts follow the order in `sizes`: number of images, width, height and x origin.
// The strip of 12 x 5 cut into 3 gives images of 4 x 5 and keeps the sprite's origin of 2, whereas
// the stored sprite brings its own origin of 1.
TEST_F(ActionResources, ReplaceSpritesAndBackgroundsFromPicturesAndStoredFiles) {
    // Three bytes per pixel, 12 wide and 5 high. The width divides evenly by the 3 images that are
    // asked for.
    std::vector<uint8_t> rgb(12 * 5 * 3, 90);
    const std::string strip = Write("strip.png", test::PngFile(12, 5, rgb, false));
    const std::string gif = Write("one.gif", test::GifFile(3, 2, {1, 2, 3}, {{0, 0, 3, 2, {0, 0, 0, 0, 0, 0}}}));
    pack::StoredSpriteRecord stored;
    stored.origin_x = 1;
    // The stored images hold four bytes per pixel, 2 x 3 x 4 here, unlike the three of the picture
    // above.
    stored.subimages = {{800, 2, 3, pack::Bytes(2 * 3 * 4, 255)}};
    const std::string qlspr = Write("stored.QLSPR", pack::WriteStoredSprite(stored));
    const std::string qlbck = Write("stored.qlbck", pack::WriteStoredBackground({800, 6, 7, pack::Bytes(6 * 7 * 4, 255)}));
    const std::string sizes = "sprite_get_number(spr0), sprite_get_width(spr0), sprite_get_height(spr0), "
                              "sprite_get_xoffset(spr0)";
    const std::string backgroundSize = "background_get_width(bg0), background_get_height(bg0)";
    // The failures differ in what they leave. An unknown number or a file that is not there
    // records an error and the sprite stays 8 x 8 with its origin of 2. A file that exists but
    // holds no picture records none, and the sprite is left with 0 images. The GIF's own single
    // frame outweighs the count of 3.
    Check({
        {"a strip of images, about the sprite's own origin",
         {Act("action_replace_sprite", {"spr0", strip, "3"}), T(sizes)}, "3 4 5 2"},
        {"a GIF, whatever the count", {Act("action_replace_sprite", {"spr0", gif, "3"}), T(sizes)}, "1 3 2 2"},
        {"a stored sprite, its extension in any case", {Act("action_replace_sprite", {"spr0", qlspr, "3"}), T(sizes)},
         "1 2 3 1"},
        {"a background from a picture", {Act("action_replace_background", {"bg0", strip}), T(backgroundSize)}, "12 5"},
        {"a stored background", {Act("action_replace_background", {"bg0", qlbck}), T(backgroundSize)}, "6 7"},
        {"a sprite that does not exist", {Act("action_replace_sprite", {"3", strip, "1"}), T(sizes)}, "1 8 8 2",
         "Trying to replace non-existing resource."},
        {"a background that does not exist", {Act("action_replace_background", {"-1", strip})}, "",
         "Trying to replace non-existing resource."},
        {"a missing picture leaves the sprite",
         {Act("action_replace_sprite", {"spr0", "'" + (dir_ / "missing.png").string() + "'", "1"}), T(sizes)},
         "1 8 8 2", "File does not exist."},
        {"a missing stored background leaves it",
         {Act("action_replace_background", {"bg0", "'" + (dir_ / "missing.qlbck").string() + "'"}), T(backgroundSize)},
         "4 4", "File does not exist."},
        {"a file that is not a picture: nothing to report, and the strip is gone",
         {Act("action_replace_sprite", {"spr0", Write("text.png", {'h', 'i'}), "1"}), T("sprite_get_number(spr0)")},
         "0"},
    });
}

// Drawing: obj0 (at 32, 32) runs the actions in its draw event in a 64 x 64 room of
// silver; the frame is read back after one step. spr is a white 8 x 8 square, bg a lime
// 4 x 4 one.
class ActionDrawing : public ActionLibrary {
protected:
    // Builds the game, starts it and takes one step, so the frame is ready to be read when the
    // call returns. The `create` code runs before the first drawing and is the place to set lives,
    // health or replaced images.
    void Draw(std::vector<ActionRecord> actions, const std::string& create = "") {
        pack::ObjectEventRecord draw;
        draw.type = 8;
        draw.event.actions = std::move(actions);
        pack::RoomRecord room = test::Room({0});
        room.width = room.height = 64;
        // Away from the corner, so that relative and absolute places cannot be mistaken for each
        // other: a relative 0 lands on 32.
        room.instances[0].x = room.instances[0].y = 32;
        pack::GameResources game = test::Game({test::Object({draw, CodeEvent(0, 0, create)})}, {room});
        game.sprites.slots = {pack::Named<pack::SpriteRecord>{"spr", test::SquareSprite(8, 0)}};
        pack::BackgroundRecord background;
        background.image.width = background.image.height = 4;
        // Sixteen pixels of four bytes, with green and the last byte full. Red and blue are equal,
        // so the colour is lime whichever of the two comes first in memory.
        for (int i = 0; i < 16; ++i) background.image.pixels.insert(background.image.pixels.end(), {0, 0xFF, 0, 0xFF});
        game.backgrounds.slots = {pack::Named<pack::BackgroundRecord>{"bg", background}};
        StartQuietly(game);
        // A failed assertion in a helper leaves the helper and not the test, so the pixel checks
        // after the call would still run and fail in turn.
        ASSERT_TRUE(Steps(1));
    }
};

using test::FramePixel, test::FromScript, test::kRed, test::kLime, test::kBlue, test::kWhite, test::kBlack;
// What a pixel shows where the actions have drawn nothing; the tests use it to prove that a shape
// is hollow or ends where it should.
constexpr test::Rgb kSilver{192, 192, 192};

TEST_F(ActionDrawing, ShapesFilledAndOutlinedAtAbsoluteAndRelativePlaces) {
    // The last argument is 1 for a filled shape and 0 for an outline. With the instance at (32,
    // 32) the first ellipse covers 32 to 63 both ways, with its middle at (48, 48), and the second
    // covers x 0 to 31, so (16, 32) is the top of its edge.
    Draw({Act("action_color", {"c_red"}), Act("action_draw_rectangle", {"0", "0", "15", "15", "1"}),
          Act("action_draw_rectangle", {"16", "0", "31", "15", "0"}), Act("action_color", {"c_blue"}),
          Rel(Act("action_draw_ellipse", {"0", "0", "31", "31", "1"})),
          Rel(Act("action_draw_ellipse", {"-32", "0", "-1", "31", "0"}))});
    EXPECT_EQ(FramePixel(8, 8), kRed);
    EXPECT_EQ(FramePixel(24, 8), kSilver);  // only the outline
    EXPECT_EQ(FramePixel(16, 8), kRed);
    EXPECT_EQ(FramePixel(48, 48), kBlue);  // the filled ellipse, relative to (32, 32)
    EXPECT_EQ(FramePixel(16, 48), kSilver);  // the outlined one is hollow
    EXPECT_EQ(FramePixel(16, 32), kBlue);    // its top edge
}

TEST_F(ActionDrawing, GradientsLinesAndArrows) {
    Draw({Act("action_draw_gradient_hor", {"0", "0", "63", "15", "c_red", "c_blue"}),
          Act("action_draw_gradient_vert", {"0", "16", "15", "63", "c_red", "c_blue"}),
          Rel(Act("action_draw_ellipse_gradient", {"0", "0", "31", "31", "c_lime", "c_blue"})),
          Act("action_color", {"c_black"}), Act("action_draw_line", {"20", "20", "20", "40"}),
          Act("action_draw_arrow", {"24", "30", "31", "30", "4"})});
    // The corners are compared with limits near the pure colours, not with the colours themselves,
    // since a pixel at the edge of a gradient may already hold a small share of the other colour.
    const test::Rgb left = FramePixel(0, 8), right = FramePixel(63, 8), top = FramePixel(8, 16), bottom = FramePixel(8, 63);
    EXPECT_GT(left.r, 240) << left;
    EXPECT_LT(left.b, 15) << left;
    EXPECT_GT(right.b, 240) << right;
    EXPECT_LT(right.r, 15) << right;
    EXPECT_EQ(FramePixel(8, 8), FramePixel(8, 12));  // the horizontal one is the same down a column
    EXPECT_GT(top.r, 240) << top;
    EXPECT_GT(bottom.b, 240) << bottom;
    EXPECT_EQ(FramePixel(8, 30), FramePixel(12, 30));  // the vertical one along a row
    const test::Rgb centre = FramePixel(48, 48);
    EXPECT_GT(centre.g, 200) << centre;  // the first colour in the middle
    // The line runs down x 20 from 20 to 40 and the arrow along y 30 from 24 to 31. The pixel at x
    // 22 lies between the two and must still show the room.
    EXPECT_EQ(FramePixel(20, 30), kBlack);
    EXPECT_EQ(FramePixel(28, 30), kBlack);
    EXPECT_EQ(FramePixel(22, 30), kSilver);
}

TEST_F(ActionDrawing, SpritesBackgroundsAndLifeImages) {
    Draw({Act("action_draw_sprite", {"spr", "0", "0", "0"}), Rel(Act("action_draw_sprite", {"spr", "8", "8", "-1"})),
          Act("action_draw_background", {"bg", "16", "0", "0"}), Act("action_draw_life_images", {"0", "56", "spr"})},
         "lives = 2");
    // The sprite covers 0 to 7, so 4 is inside and 10 outside. The relative one begins at 32 + 8 =
    // 40 and ends at 47, which takes in (44, 44). The background of 4 pixels at x 16 ends at 19,
    // so 21 shows whether it was repeated.
    EXPECT_EQ(FramePixel(4, 4), kWhite);
    EXPECT_EQ(FramePixel(10, 4), kSilver);
    EXPECT_EQ(FramePixel(44, 44), kWhite);  // relative to (32, 32)
    EXPECT_EQ(FramePixel(17, 1), kLime);
    EXPECT_EQ(FramePixel(21, 1), kSilver);  // not tiled
    EXPECT_EQ(FramePixel(4, 60), kWhite);
    EXPECT_EQ(FramePixel(12, 60), kWhite);
    // Each life takes the sprite's width of 8: the images cover 0 to 7 and 8 to 15, and a third
    // would cover 16 to 23.
    EXPECT_EQ(FramePixel(20, 60), kSilver);  // two lives, two images
}

// A replaced sprite or background is drawn with its new pictures at once.
TEST_F(ActionDrawing, ReplacedImagesAreDrawn) {
    // A 16 x 8 strip, red then blue: two subimages. A 4 x 4 picture of blue.
    std::vector<uint8_t> strip, plain;
    for (int i = 0; i < 16 * 8; ++i) {
        // The remainder is the column within a row of 16, so columns 0 to 7 are red and 8 to 15
        // blue in every row.
        const bool red = i % 16 < 8;
        strip.insert(strip.end(), {uint8_t(red ? 255 : 0), 0, uint8_t(red ? 0 : 255)});
    }
    for (int i = 0; i < 16; ++i) plain.insert(plain.end(), {0, 0, 255});
    const std::filesystem::path dir = std::filesystem::temp_directory_path() / "quillon_action_replaced_images";
    std::filesystem::create_directories(dir);
    test::WriteBytes((dir / "strip.png").string(), test::PngFile(16, 8, strip, false));
    test::WriteBytes((dir / "plain.png").string(), test::PngFile(4, 4, plain, false));
    // The second image is drawn on the left and the first on the right, the reverse of their order
    // in the file. Had the strip been drawn as one picture, or not been cut, the colours would be
    // the other way round.
    Draw({Act("action_draw_sprite", {"spr", "0", "0", "1"}), Act("action_draw_sprite", {"spr", "8", "0", "0"}),
          Act("action_draw_background", {"bg", "16", "0", "0"})},
         "action_replace_sprite(spr, '" + (dir / "strip.png").string() + "', 2);"
         "action_replace_background(bg, '" + (dir / "plain.png").string() + "')");
    // The pictures were read while the create event ran inside Draw, so the files are no longer
    // needed when the pixels are checked.
    std::filesystem::remove_all(dir);
    EXPECT_EQ(FramePixel(4, 4), kBlue);
    EXPECT_EQ(FramePixel(12, 4), kRed);
    EXPECT_EQ(FramePixel(17, 1), kBlue);
    EXPECT_EQ(FramePixel(21, 1), kSilver);
}

TEST_F(ActionDrawing, TiledBackgroundCoversTheRoom) {
    Draw({Act("action_draw_background", {"bg", "2", "2", "1"})});
    // The tiles are laid out from (2, 2), so (0, 0) is covered just when the tiling also goes back
    // to the left and upwards. The far corner and a point between test the rest.
    for (const auto& [x, y] : {std::pair{0, 0}, {63, 63}, {30, 50}}) EXPECT_EQ(FramePixel(x, y), kLime) << x << " " << y;
}

TEST_F(ActionDrawing, NonExistingImagesAreReportedAndNothingIsDrawn) {
    struct ImageCase {
        const char* name;
        ActionRecord action;
        const char* error;
    };
    const ImageCase cases[] = {
        {"sprite", Act("action_draw_sprite", {"5", "0", "0", "0"}), "Trying to draw a non-existing sprite."},
        {"background", Act("action_draw_background", {"5", "0", "0", "1"}), "Trying to draw a non-existing background."},
        {"life images", Act("action_draw_life_images", {"0", "0", "5"}), "Trying to draw a non-existing sprite."},
    };
    for (const ImageCase& c : cases) {
        SetUp();
        Draw({c.action});
        // The point (2, 2) lies inside the area that each of the three actions was asked to draw
        // on, so the room's colour there means that nothing was drawn.
        EXPECT_EQ(FramePixel(2, 2), kSilver) << c.name;
        ExpectError(c.error, c.name);
        TearDown();
    }
}

TEST_F(ActionDrawing, HealthBarShowsHealthWithTheMenuColours) {
    struct BarCase {
        // The two menu numbers are kept as text because they become arguments of the action,
        // whereas health is set by script code and the colours are compared here.
        const char* name;
        double health;
        const char* back;
        const char* bar;
        test::Rgb filled, empty;
    };
    // The bar spans x 0..63 at y 0..15; its middle row is read at x 8 (filled part) and
    // x 56 (empty part).
    const BarCase cases[] = {
        {"full, red to green", 100, "1", "0", kLime, kLime},
        {"a quarter on blue, single red", 25, "14", "12", kRed, kBlue},
        {"half on no back, black to white", 50, "0", "1", FromScript(0x7F7F7F), kSilver},
        {"empty on white", 0, "4", "3", kWhite, kWhite},
        {"menus out of range: no back, red to green", 100, "17", "18", kLime, kLime},
    };
    // At a health of 25 the bar fills about x 0 to 15, so x 8 is in the filled part and x 56 is
    // not. At 100 both points are filled and show the same colour; at 0 both show the back.
    // Without a back the room's silver remains.
    for (const BarCase& c : cases) {
        SetUp();
        Draw({Act("action_draw_health", {"0", "0", "63", "15", c.back, c.bar})}, "health = " + std::to_string(c.health));
        const test::Rgb filled = FramePixel(8, 8), empty = FramePixel(56, 8);
        // The differences of the three channels are added up and may reach 6, which allows for
        // rounding where the colour is mixed, as in the grey halfway between black and white. The
        // empty part is a plain colour and is compared exactly.
        EXPECT_LE(std::abs(filled.r - c.filled.r) + std::abs(filled.g - c.filled.g) + std::abs(filled.b - c.filled.b), 6)
            << c.name << " " << filled;
        EXPECT_EQ(empty, c.empty) << c.name;
        TearDown();
    }
}

TEST_F(ActionDrawing, HealthBarIsRelative) {
    Draw({Rel(Act("action_draw_health", {"0", "0", "15", "7", "11", "0"}))}, "health = 100");
    // Relative to (32, 32) the bar covers x 32 to 47 and y 32 to 39. The first point is in its
    // middle, the next on its left edge, and y 44 is below it.
    EXPECT_EQ(FramePixel(40, 36), kLime);
    EXPECT_EQ(FramePixel(32, 36), kBlack);  // the border
    EXPECT_EQ(FramePixel(40, 44), kSilver);
}

// Text: obj0 (at 40, 0) runs the actions in its draw event in a 160 x 96 room of silver,
// then code that draws the text the action should have drawn 48 pixels lower with
// draw_text and traces its width and height. The action's text must be there, pixel
// for pixel, and nothing else in the upper half.
class ActionText : public ActionLibrary {
protected:
    // The upper half is for the action's text and the lower for the expected one. The shift
    // between them is kHalf, so the literal 50 in some expected code is the action's y of 2 plus
    // 48.
    static constexpr int kWidth = 160, kHalf = 48;

    // `expected` is script code, not the text itself. It must draw the reference in the lower half
    // and then trace the size as its last trace, since that is the entry TracedSize reads.
    void Draw(std::vector<ActionRecord> actions, const std::string& expected, const std::string& create = "") {
        pack::ObjectEventRecord draw;
        draw.type = 8;
        draw.event.actions = std::move(actions);
        // Added to the same draw event, so the colour and font set by the actions hold for the
        // reference as well. Alignment holds too, which is why code that positions its text by
        // hand sets it back to the left first.
        draw.event.actions.push_back(CodeAction(expected));
        pack::RoomRecord room = test::Room({0});
        room.width = kWidth;
        room.height = 2 * kHalf;
        room.instances[0].x = 40;
        StartQuietly(test::Game({test::Object({draw, CodeEvent(0, 0, create)})}, {room}));
        ASSERT_TRUE(Steps(1));
    }

    // The width and height the expected code traced last.
    std::pair<int, int> TracedSize() {
        // An empty trace gives a width of 0, which the assertion in ExpectText turns into a
        // failure, instead of reading the last entry of an empty list.
        if (Trace().empty()) return {0, 0};
        std::istringstream size(Trace().back());
        int width = 0, height = 0;
        size >> width >> height;
        return {width, height};
    }

    // The action's text at (left, top) is the expected one drawn 48 lower: the same
    // pixels, some of them not the room's; the rest of the upper half is the room's.
    void ExpectText(const char* name, int left, int top) {
        SCOPED_TRACE(name);
        const auto [width, height] = TracedSize();
        ASSERT_GT(width, 0);
        TBitmap32 frame;
        // The whole room is captured once, so both halves come from the same frame.
        ASSERT_TRUE(CaptureScreen(0, 0, kWidth, 2 * kHalf, frame));
        // Three counters over the upper half: pixels of text inside the box, pixels of any kind
        // outside it, and pixels that differ from their partner 48 rows lower.
        int drawn = 0, stray = 0, different = 0;
        for (int y = 0; y < kHalf; ++y) {
            for (int x = 0; x < kWidth; ++x) {
                const test::Rgb pixel = test::ImagePixel(frame, x, y);
                // The box is one pixel wider on each side than the traced size, for letters that
                // reach slightly beyond it. With left 4 and a width of 20 it covers x 3 to 24.
                const bool inside = x >= left - 1 && x <= left + width && y >= top - 1 && y <= top + height;
                if (!inside) {
                    // The comparison counts as 1 when the pixel is not the room's silver.
                    stray += pixel != kSilver;
                    continue;
                }
                drawn += pixel != kSilver;
                different += pixel != test::ImagePixel(frame, x, y + kHalf);
            }
        }
        // Needed beside the check for differences: if neither text were drawn, the two halves
        // would be equal and the test would pass with nothing shown.
        EXPECT_GT(drawn, 0);
        EXPECT_EQ(different, 0);
        EXPECT_EQ(stray, 0);
    }
};

// The instance stands at x 40, so the relative -30 gives 10. A hash breaks the line in the action
// just as in draw_text. A real is written with two decimals, 2.5 as 2.50.
TEST_F(ActionText, TextAtAbsoluteAndRelativePlaces) {
    const struct {
        const char* name;
        ActionRecord action;
        const char* expected;
        int left, top;
    } cases[] = {
        {"plain text with a line break", Act("action_draw_text", {"'Ab#cd'", "4", "2"}), "'Ab#cd'", 4, 2},
        {"relative to self", Rel(Act("action_draw_text", {"'Hello'", "-30", "4"})), "'Hello'", 10, 4},
        {"a real is drawn as text", Act("action_draw_text", {"2.5", "4", "2"}), "'2.50'", 4, 2},
    };
    for (const auto& c : cases) {
        SetUp();
        // The reference is placed at the same x and kHalf lower. The size is measured by the same
        // code with the font that drew it, so no font sizes are written into the test.
        Draw({Act("action_color", {"c_black"}), c.action},
             std::string("draw_text(") + std::to_string(c.left) + ", " + std::to_string(c.top + kHalf) + ", " +
                 c.expected + "); trace(string_width(" + c.expected + "), string_height(" + c.expected + "))");
        ExpectText(c.name, c.left, c.top);
        TearDown();
    }
}

TEST_F(ActionText, TransformedText) {
    // string_width takes no account of the scale, so the traced size is doubled by hand to match
    // the box of the enlarged text.
    Draw({Act("action_color", {"c_black"}), Act("action_draw_text_transformed", {"'Ab'", "4", "2", "2", "2", "0"})},
         "draw_text_transformed(4, 50, 'Ab', 2, 2, 0); trace(2 * string_width('Ab'), 2 * string_height('Ab'))");
    ExpectText("twice as large", 4, 2);
    TearDown();
    SetUp();
    // Turned upside down about the pen, the text lies up and to the left of it.
    Draw({Act("action_color", {"c_black"}),
          Rel(Act("action_draw_text_transformed", {"'Ab'", "40", "30", "1", "1", "180"}))},
         "draw_text_transformed(80, 78, 'Ab', 1, 1, 180); trace(string_width('Ab'), string_height('Ab'))");
    // After half a turn the pen is at the lower right of the text. The pen is at (40 + 40, 30), so
    // the box begins one width to the left and one height above; the reference uses 78, which is
    // 30 + 48.
    const auto [width, height] = TracedSize();
    ExpectText("turned, relative to self", 80 - width, 30 - height);
}

// Captions are put straight before the value. Whole numbers are drawn without decimals and others
// with two, so 1 / 3 gives 0.33 and -2.5 gives -2.50. From x 40, the relative -36 leads to 4 and
// -30 to 10.
TEST_F(ActionText, ScoreLivesAndVariablesWithTheirCaptions) {
    const struct {
        const char* name;
        ActionRecord action;
        const char* expected;
        int left;
    } cases[] = {
        {"score after its caption", Act("action_draw_score", {"4", "2", "'Score: '"}), "'Score: 1234'", 4},
        {"score relative", Rel(Act("action_draw_score", {"-36", "2", "''"})), "'1234'", 4},
        {"lives after their caption", Act("action_draw_life", {"4", "2", "'Lives: '"}), "'Lives: -3'", 4},
        {"a string variable unchanged", Act("action_draw_variable", {"'x=' + string(7)", "4", "2"}), "'x=7'", 4},
        {"a whole real as an integer", Act("action_draw_variable", {"5", "4", "2"}), "'5'", 4},
        {"another real with two decimals", Act("action_draw_variable", {"1 / 3", "4", "2"}), "'0.33'", 4},
        {"a variable relative", Rel(Act("action_draw_variable", {"-2.5", "-30", "2"})), "'-2.50'", 10},
    };
    for (const auto& c : cases) {
        SetUp();
        // The last argument sets score and lives in the create event, before the draw event reads
        // them. A negative number of lives is drawn as it is.
        Draw({Act("action_color", {"c_black"}), c.action},
             std::string("draw_text(") + std::to_string(c.left) + ", 50, " + c.expected + "); trace(string_width(" +
                 c.expected + "), string_height(" + c.expected + "))",
             "score = 1234; lives = -3");
        ExpectText(c.name, c.left, 2);
        TearDown();
    }
}

TEST_F(ActionText, FontAndAlignment) {
    // A font of the game's, right-aligned: the text ends at the pen.
    Draw({Act("action_font", {"f", "2"}), Act("action_color", {"c_black"}), Act("action_draw_text", {"'WW'", "100", "2"})},
         "draw_set_halign(fa_left); draw_text(100 - string_width('WW'), 50, 'WW');"
         "trace(string_width('WW') > small); trace(string_width('WW'), string_height('WW'))",
         "small = string_width('WW'); f = font_add('Arial', 24, true, false, 32, 127)");
    // The comparison with `small` and the size are two entries; without both, reading the first
    // one below would fail.
    ASSERT_GE(Trace().size(), 2u);
    // `small` was measured in the create event, before any font was chosen. A wider text now shows
    // that the action's font is in use, which a comparison of the two halves cannot show, as both
    // would have the same wrong font.
    EXPECT_EQ(Trace()[0], "1") << "the action's font measures the text";
    ExpectText("right-aligned in the game's font", 100 - TracedSize().first, 2);
    TearDown();
    SetUp();
    // A font that does not exist is the default one; centred text is centred on the pen.
    Draw({Act("action_font", {"57", "1"}), Act("action_color", {"c_black"}), Act("action_draw_text", {"'Hi'", "80", "2"})},
         "draw_set_halign(fa_left); draw_text(80 - string_width('Hi') / 2, 50, 'Hi');"
         "trace(string_width('Hi'), string_height('Hi'))");
    // Half of an odd width is cut down to a whole number here, while the script keeps the
    // fraction. The pixel of margin in ExpectText takes up the difference.
    ExpectText("centred in the default font", 80 - TracedSize().first / 2, 2);
}

// Messages, questions and the high-score table headless: each prints its text to
// standard error, takes the answer of Escape, and leaves no input behind.
TEST_F(ActionLibrary, MessagesAndQuestionsPrintAndTakeTheAnswerOfEscape) {
    // Both values are set to something that is not empty, so that clearing them can be seen.
    // Afterwards the trace is " 0": an empty string, the separating space and the key code 0.
    const std::string typed = "keyboard_string = 'typed'; keyboard_lastkey = 65";
    const struct {
        const char* name;
        std::vector<ActionRecord> actions;
        const char* trace;
        const char* printed;
    } cases[] = {
        {"a message, a hash breaking its line",
         {CodeAction(typed), Act("action_message", {"'Game#over'"}), T("keyboard_string, keyboard_lastkey")}, " 0",
         "Game\nover\n"},
        {"a real as a message", {Act("action_message", {"2.5"})}, "", "2.50\n"},
        {"a question is answered no",
         Join({{CodeAction(typed)}, Ask(Act("action_if_question", {"'Again?'"})), {T("keyboard_string, keyboard_lastkey")}}),
         "no |  0", "Again?\n"},
        {"a question, not", Ask(Act("action_if_question", {"'Quit?'"}), true), "yes", "Quit?\n"},
    };
    for (const auto& c : cases) {
        SetUp();
        // The capture has to begin before the game starts, because the actions print from the
        // create event while Start is running.
        testing::internal::CaptureStderr();
        StartQuietly(ActionGame(c.actions));
        // Reading the text also ends the capture, so each case starts its own and sees its own
        // output alone.
        EXPECT_EQ(testing::internal::GetCapturedStderr(), c.printed) << c.name;
        EXPECT_EQ(TraceText(), c.trace) << c.name;
        TearDown();
    }
}

TEST_F(ActionLibrary, HighScoresShownWithTheActionsSettingsAndCleared) {
    testing::internal::CaptureStderr();
    StartQuietly(ActionGame(
        {Act("action_highscore_clear"), CodeAction("highscore_add('ann', 50); score = 70; keyboard_string = 'typed'"),
         Act("action_highscore_show", {"-1", "0", "c_lime", "c_blue", R"('"Courier New, Bold",14,255,1,0,1,0')"}),
         T("highscore_value(1), highscore_name(1) == '', highscore_value(2), keyboard_string == ''"),
         Act("action_highscore_clear"), T("highscore_value(1), highscore_name(2)")}));
    const std::string printed = testing::internal::GetCapturedStderr();
    // The current score of 70 was entered above the 50 with an empty name, and the typed text is
    // gone, which gives "70 1 50 1". After clearing, the value is 0 and the name is the
    // placeholder <nobody>.
    EXPECT_EQ(TraceText(), "70 1 50 1 | 0 <nobody>");
    // The two lines of the table are searched for instead of comparing the whole output. The space
    // for a name is there in the first line as well, although that name is empty.
    EXPECT_NE(printed.find("1.   70\n2. ann  50\n"), std::string::npos) << printed;
    const RScoreSettings& settings = ScoreSettings();
    EXPECT_EQ(settings.font_name, "Courier New, Bold");
    EXPECT_EQ(settings.font_size, 14);
    // The four flags at the end of the font text are worth 1, 2, 4 and 8. Here the first and third
    // are set, so the style is 5.
    EXPECT_EQ(settings.font_style, 1 + 4);
    EXPECT_FALSE(settings.border);
    // Script colours keep red in the lowest byte and blue in the highest, so c_lime is 0x00FF00
    // and c_blue is 0xFF0000.
    EXPECT_EQ(settings.new_colour, 0x00FF00);
    EXPECT_EQ(settings.other_colour, 0xFF0000);
    EXPECT_EQ(settings.background, -1);
}

// The game information, splashes and web pages headless: each prints one line and
// counts as closed at once, the failures report their errors, and the input that was
// there before is gone afterwards.
TEST_F(ActionLibrary, InformationSplashesAndWebPagesPrintTheirLineHeadless) {
    const std::filesystem::path folder = std::filesystem::temp_directory_path() / "quillon-action-splash";
    std::filesystem::create_directories(folder);
    const std::string text = (folder / "intro.rtf").string();
    std::ofstream(text) << "{\\rtf1 Welcome}";
    // A case that checks the input begins with this code and ends with a trace of the condition
    // `left`, which makes three actions. The others consist of the action alone.
    const std::string typed = "keyboard_string = 'typed'";
    const std::string left = "keyboard_string == ''";
    const struct {
        const char* name;
        std::vector<ActionRecord> actions;
        std::string printed;
        const char* error;
        bool secure = false;
    } cases[] = {
        {"information", {CodeAction(typed), Act("action_show_info"), T(left)}, "Game information: Game Information\n", ""},
        {"a text splash", {CodeAction(typed), Act("action_splash_text", {"'" + text + "'"}), T(left)},
         "Splash text: " + text + "\n", ""},
        {"a missing text", {Act("action_splash_text", {"'gone.rtf'"})}, "", "Text file not found."},
        {"a missing image", {Act("action_splash_image", {"'gone.png'"})}, "", "Image file not found."},
        {"a missing video", {Act("action_splash_video", {"'gone.avi'", "1"})}, "",
         "Video file not found (or name too long)."},
        {"a missing video, full screen", {Act("action_show_video", {"'gone.avi'", "1", "0"})}, "",
         "Video file not found (or name too long)."},
        {"a web page in the splash", {Act("action_splash_web", {"'https://example.com/'", "0"})},
         "Web page: https://example.com/\n", ""},
        {"a web page in the browser", {Act("action_splash_web", {"'https://example.com/b'", "1"})},
         "Web page: https://example.com/b\n", ""},
        {"a web page", {Act("action_webpage", {"'https://example.com/c'"})}, "Web page: https://example.com/c\n", ""},
        {"a web page in secure mode", {Act("action_webpage", {"'https://example.com/'"})}, "",
         "In secure mode you cannot open webpages.", true},
        {"a splash web page in the browser in secure mode", {Act("action_splash_web", {"'https://example.com/'", "1"})},
         "", "In secure mode you cannot open webpages.", true},
    };
    for (const auto& c : cases) {
        SetUp();
        // Set for each case, also when it is false, so that no case depends on the one before. It
        // has to be in place before the start, as the actions run during it.
        SecureMode() = c.secure;
        testing::internal::CaptureStderr();
        StartQuietly(ActionGame(c.actions));
        EXPECT_EQ(testing::internal::GetCapturedStderr(), c.printed) << c.name;
        ExpectError(c.error, c.name);
        // The number of actions marks the cases that trace whether the input was cleared, so a new
        // case with more than two actions has to end with that trace too.
        if (c.actions.size() > 2) {
            EXPECT_EQ(TraceText(), "1") << c.name << ": the input is cleared";
        }
        TearDown();
    }
    std::filesystem::remove_all(folder);
}

// The second argument chooses the window: 0 for the game's own, 1 for a separate one, 2 for the
// full screen. In the three that follow, 0 allows a way of closing and 1 forbids it, so the
// expected values are the reverse of the arguments.
TEST_F(ActionLibrary, SplashSettingsChooseTheWindowAndTheWaysToClose) {
    const struct {
        const char* arguments[5];
        bool main, full_screen, close_button, stop_key, stop_mouse;
    } cases[] = {
        {{"'Intro'", "0", "0", "0", "0"}, true, false, true, true, true},
        {{"'Intro'", "1", "1", "0", "1"}, false, false, false, true, false},
        {{"'Intro'", "2", "0", "1", "0"}, false, true, true, false, true},
    };
    // Between them the cases give each of the last three arguments both values, in differing
    // combinations, so two settings that had been exchanged would show.
    for (const auto& c : cases) {
        SetUp();
        StartQuietly(ActionGame({Act("action_splash_settings", {c.arguments[0], c.arguments[1], c.arguments[2],
                                                                c.arguments[3], c.arguments[4]})}));
        const RSplashSettings& settings = SplashSettings();
        const std::string name = std::string("window ") + c.arguments[1];
        EXPECT_EQ(settings.caption, "Intro") << name;
        EXPECT_EQ(settings.main, c.main) << name;
        EXPECT_EQ(settings.full_screen, c.full_screen) << name;
        EXPECT_EQ(settings.close_button, c.close_button) << name;
        EXPECT_EQ(settings.stop_key, c.stop_key) << name;
        EXPECT_EQ(settings.stop_mouse, c.stop_mouse) << name;
        TearDown();
    }
}

// The text holds name, size, a field that does not affect the values checked here, and up to four
// flags worth 1, 2, 4 and 8, so all four give 15. A name in double quotes may hold doubled quotes,
// which become single ones, and blanks around a field are dropped. A size that is not a number
// becomes 12, and the word true does not count as a set flag.
TEST_F(ActionLibrary, HighScoreFontsOfEveryShape) {
    const struct {
        const char* font;
        const char* name;
        int32_t size, style;
    } cases[] = {
        {"Arial,10,0,0,1,0,0", "Arial", 10, 2},
        {"Times New Roman,8,0,1,1,1,1", "Times New Roman", 8, 15},
        {R"( "say ""hi""" , 9 ,0, 1)", "say \"hi\"", 9, 1},
        {"Arial,big,0,true", "Arial", 12, 0},
        {"", "", 12, 0},
    };
    for (const auto& c : cases) {
        SetUp();
        testing::internal::CaptureStderr();
        // The second argument is 1, so the border is on in each case, the opposite of the test
        // before. The font text is put in single quotes, which lets it contain double ones.
        StartQuietly(ActionGame({Act("action_highscore_show", {"-1", "1", "0", "0", std::string("'") + c.font + "'"})}));
        // The printed table is thrown away; it is captured to keep it out of the test's own
        // output.
        testing::internal::GetCapturedStderr();
        EXPECT_EQ(ScoreSettings().font_name, c.name) << c.font;
        EXPECT_EQ(ScoreSettings().font_size, c.size) << c.font;
        EXPECT_EQ(ScoreSettings().font_style, c.style) << c.font;
        EXPECT_TRUE(ScoreSettings().border) << c.font;
        TearDown();
    }
}

// The mouse question in a step, asked for each button, then for no button, then for the
// left button with `not`, as buttons go down and up between steps.
TEST_F(ActionLibrary, MouseButtonsHeldOrPressedSinceTheLastStep) {
    pack::ObjectEventRecord step;
    step.type = 3;
    // Each step traces five answers in this order: button 1, 2, 3, no button, and not button 1.
    // The question for no button looks at what is held now, so a click that is over by the time of
    // the step answers "yes" for button 2 and for no button alike.
    step.event.actions = Join({Ask(Act("action_if_mouse", {"1"})), Ask(Act("action_if_mouse", {"2"})),
                               Ask(Act("action_if_mouse", {"3"})), Ask(Act("action_if_mouse", {"0"})),
                               Ask(Act("action_if_mouse", {"1"}), true)});
    StartQuietly(test::Game({test::Object({step})}, {test::Room({0})}));
    using Kind = platform::InputEvent::Kind;
    const struct {
        const char* name;
        std::vector<platform::InputEvent> events;
        const char* trace;
    } steps[] = {
        {"nothing held", {}, "no | no | no | yes | yes"},
        {"left goes down", {{Kind::ButtonDown, 1}}, "yes | no | no | no | no"},
        {"left still held", {}, "yes | no | no | no | no"},
        {"left up", {{Kind::ButtonUp, 1}}, "no | no | no | yes | yes"},
        {"right clicked between steps", {{Kind::ButtonDown, 2}, {Kind::ButtonUp, 2}}, "no | yes | no | yes | yes"},
        {"middle and left held", {{Kind::ButtonDown, 3}, {Kind::ButtonDown, 1}}, "yes | no | yes | no | no"},
    };
    // The rows share one running game and depend on their order: a button that goes down in one
    // row stays down until a later row lets it up.
    for (const auto& s : steps) {
        // Emptied before each step, so that the comparison sees the answers of this step and not
        // those of earlier rows.
        Trace().clear();
        // The events are handed over before the step, as if they had arrived since the last one.
        for (const platform::InputEvent& event : s.events) HandleInputEvent(event);
        ASSERT_TRUE(Steps(1));
        EXPECT_EQ(TraceText(), s.trace) << s.name;
    }
}

// The captions end in a space and the trace puts another between values, hence the double spaces
// in the expected text. A value is shown when its number is 1; 2, 0.4 and -1 all count as no.
TEST_F(ActionLibrary, CaptionCursorAndFullScreen) {
    // The cursor number 3 is stored although there is no such sprite, and hiding the system cursor
    // reads back as -1. For the full screen 2 switches it on and 1 off; 0 and 7 both toggle, the
    // one from off to on and the other back.
    Check({
        {"caption settings",
         {Act("action_set_caption", {"0", "'Points: '", "1", "'Ships: '", "1", "'Shield: '"}),
          T("show_score, caption_score, show_lives, caption_lives, show_health, caption_health")},
         "0 Points:  1 Ships:  1 Shield: "},
        {"only 1 shows a value",
         {Act("action_set_caption", {"2", "''", "0.4", "''", "-1", "''"}), T("show_score, show_lives, show_health")},
         "0 0 0"},
        {"a cursor sprite, the system cursor hidden and shown",
         {Act("action_set_cursor", {"3", "0"}), T("cursor_sprite, window_get_cursor()"),
          Act("action_set_cursor", {"-1", "1"}), T("cursor_sprite, window_get_cursor() == cr_default")},
         "3 -1 | -1 1"},
        {"full screen, window, toggle",
         {Act("action_fullscreen", {"2"}), T("window_get_fullscreen()"), Act("action_fullscreen", {"1"}),
          T("window_get_fullscreen()"), Act("action_fullscreen", {"0"}), T("window_get_fullscreen()"),
          Act("action_fullscreen", {"7"}), T("window_get_fullscreen()")},
         "1 | 0 | 1 | 0"},
    });
}

TEST_F(ActionDrawing, SnapshotSavesTheScreen) {
    const std::string file = (std::filesystem::temp_directory_path() / "quillon_action_snapshot.png").string();
    // Removing an older picture first makes sure that the one found afterwards was written in this
    // run.
    std::filesystem::remove(file);
    Draw({Act("action_color", {"c_red"}), Act("action_draw_rectangle", {"0", "0", "63", "63", "1"}),
          Act("action_snapshot", {"'" + file + "'"})});
    ASSERT_TRUE(std::filesystem::exists(file));
    // The signature of a PNG file is 8 bytes long, so a larger file holds more than that.
    EXPECT_GT(std::filesystem::file_size(file), 8u);
    std::ifstream in(file, std::ios::binary);
    char signature[4] = {};
    in.read(signature, 4);
    // The first byte of the signature is not a letter, so the comparison begins at the second one.
    // The array starts out as zeros, so a read that fails gives a mismatch and not chance
    // contents.
    EXPECT_EQ(std::string(signature + 1, 3), "PNG");
    std::filesystem::remove(file);
}

// Every registered action called with arguments of the wrong kind and with extreme
// numbers: each reports or ignores them, and the game goes on.
TEST_F(ActionLibrary, ArgumentsOfTheWrongKindNeverBreakTheGame) {
    // One text and two numbers far beyond the integer range, one of each sign. They stay
    // expressions until the game's own code calculates them, so the whole way from the call to the
    // action is tested.
    for (const char* argument : {"'text'", "power(10, 300)", "-power(10, 300)"}) {
        std::string code;
        // The calls are made from the table of registered functions, so an action that is added
        // there is tested without a change here.
        for (const RFunction& function : BuiltinFunctions()) {
            const std::string name = function.name;
            // Saving, loading and snapshots write and read files of those names.
            if (!name.starts_with("action_") || name == "action_save_game" || name == "action_load_game" ||
                name == "action_snapshot") {
                continue;
            }
            code += name + "(";
            // A negative count of parameters is treated as 0, so such a function is called without
            // arguments. The same argument is repeated for each parameter otherwise.
            for (int i = 0; i < std::max(function.argc, 0); ++i) code += std::string(i ? ", " : "") + argument;
            code += ");\n";
        }
        SetUp();
        pack::ObjectEventRecord step;
        step.type = 3;
        // Any instance other than the first leaves at once, so new ones that the calls may bring
        // about do not repeat them or add a second "through". The trace stands last and is reached
        // when each call before it has come back.
        step.event.actions = {CodeAction("if (id != 100001) exit;\n" + code + "trace('through')")};
        pack::SettingsRecord quiet;
        quiet.display_errors = false;
        Start(test::Game({test::Object({step})}, {test::Room({0})}), quiet);
        // The result is not checked: the calls include action_end_game, after which a step rightly
        // reports the end of the game.
        Steps(1);
        EXPECT_EQ(TraceText(), "through") << argument;
        TearDown();
    }
}

}  // namespace
}  // namespace quillon
