// Game control functions: finding, counting, creating, changing, destroying and
// deactivating instances, simple motion and distances; the collision questions and the
// moves made by them; the step planners and grids.
#include <gtest/gtest.h>

#include "debug/Code_Error.h"

#include "runtime/Game_Fixture.h"

namespace quillon {
namespace {

using test::CodeEvent;

// Code run by the caller and the trace it should leave.
struct Case {
    // Runs in the caller's create event, so self is instance 100004 of obj2 unless a with block
    // changes it.
    const char* code;
    const char* trace;
};

class Functions : public test::GameTest {
protected:
    // Each case gets a freshly loaded game, because the cases move, destroy and create instances
    // and rely on the ids starting at the same value.
    void Check(std::initializer_list<Case> cases) {
        for (const Case& c : cases) {
            SetUp();
            EXPECT_EQ(Run(c.code), c.trace) << c.code;
            TearDown();
        }
    }

    // Runs `code` in the create event of the last instance of a room holding obj0 at
    // (10, 10) and (100, 10), obj1 (a child of obj0) at (50, 50), all three with the
    // 16 x 16 sprite, and the caller, an obj2 without sprite at (0, 0). obj0 traces
    // its create and destroy events, which obj1 inherits.
    std::string Run(const std::string& code) {
        // The place in the list gives the index: parent is obj0, child is obj1 and the caller is
        // obj2. The placed ids run from 100001 to 100004 in the room's order.
        pack::ObjectRecord parent = test::Object({CodeEvent(0, 0, "trace('create', id, object_index)"),
                                                  CodeEvent(1, 0, "trace('destroy', id, object_index)")});
        pack::ObjectRecord child = test::Object({}, 0);
        parent.sprite = child.sprite = 0;
        pack::GameResources game = test::Game({parent, child, test::Object({CodeEvent(0, 0, code)})},
            {test::Room({0, 0, 1, 2})});
        auto& placed = game.rooms.slots[0]->record.instances;
        placed[0].x = placed[0].y = 10;
        placed[1].x = 100;
        placed[1].y = 10;
        placed[2].x = placed[2].y = 50;
        // Size 16 with origin 8 makes the box run from x - 8 to x + 7, so an instance at 10 covers
        // 2 to 17. The expected distances and contact positions rest on this.
        game.sprites.slots = {pack::Named<pack::SpriteRecord>{"spr", test::SquareSprite(16, 8)}};
        pack::SettingsRecord quiet;
        quiet.display_errors = false;
        // Start alone runs the code, since the caller's create event fires while the room starts;
        // no step is taken.
        Start(game, quiet);
        // The placed instances' own create events come first; the cases look at the rest.
        std::string trace = TraceText();
        const std::string placedCreates = "create 100001 0 | create 100002 0 | create 100003 1";
        EXPECT_TRUE(trace.starts_with(placedCreates)) << trace;
        // The extra 3 is the separator after the prefix: 51 characters and 3 more are cut. When
        // the code traced nothing, the result is empty.
        trace.erase(0, std::min(trace.size(), placedCreates.size() + 3));
        return trace;
    }
};

// An object stands for its children too: obj0 covers 100001, 100002 and the obj1 instance 100003,
// hence the count 3. Indexes start at 0, and -4 means none. The nearest of all may be the caller
// itself, but asking for self finds nothing. Asking from (200000, 0) finds nothing either, though
// 100002 is only about 199900 away, so the search has a distance limit.
TEST_F(Functions, FindingAndCounting) {
    Check({
        {"trace(instance_find(obj0, 0), instance_find(obj0, 2), instance_find(obj0, 3))", "100001 100003 -4"},
        {"trace(instance_find(obj2, 1), instance_find(100002, 0), instance_find(100002, 1), instance_find(all, 3))",
         "-4 100002 -4 100004"},
        {"trace(instance_number(obj0), instance_number(obj1), instance_number(all), instance_number(self))",
         "3 1 4 1"},
        {"with (100001) instance_destroy(); trace(instance_number(all), instance_exists(100001), instance_exists(obj0))",
         "destroy 100001 0 | 3 0 1"},
        {"trace(instance_exists(self), instance_exists(other), instance_exists(99), instance_exists(100999))",
         "1 1 0 0"},
        {"trace(instance_nearest(90, 10, obj0), instance_nearest(0, 0, all), instance_nearest(0, 0, self))",
         "100002 100004 -4"},
        {"trace(instance_furthest(0, 0, obj0), instance_furthest(0, 0, 100001))", "100002 -4"},
        {"trace(instance_nearest(200000, 0, all))", "-4"},
    });
}

// The placed instances use ids up to 100004, so a new one gets 100005. A copy takes over variables
// and position but not the id, and its argument decides whether the create event runs. A change
// with events runs destroy as obj0, then create as obj1, and keeps the id and v; obj0 still counts
// 3, because obj1 is its child. An unknown object or sprite leaves the instance as it was.
TEST_F(Functions, CreatingCopyingChangingAndDestroying) {
    Check({
        {"n = instance_create(5, 6, obj0); trace(n, n.x, n.y, instance_number(obj0))", "create 100005 0 | 100005 5 6 4"},
        {"trace(instance_create(0, 0, 9), instance_number(all))", "0 4"},
        {"with (100001) { v = 7; other.n = instance_copy(true) } trace(n.v, n.x, n.id)",
         "create 100005 0 | 7 10 100005"},
        {"with (100001) other.n = instance_copy(false); trace(n, instance_number(obj0))", "100005 4"},
        {"with (100001) { v = 3; instance_change(obj1, true) } "
         "trace(instance_number(obj0), (100001).object_index, (100001).v)",
         "destroy 100001 0 | create 100001 1 | 3 1 3"},
        {"with (100001) instance_change(obj1, false); trace(instance_number(obj1))", "2"},
        {"instance_change(12, true); trace(object_index)", "2"},
        {"with (obj0) instance_destroy(); trace(instance_number(obj0), instance_number(all))",
         "destroy 100001 0 | destroy 100002 0 | destroy 100003 1 | 0 1"},
        {"instance_sprite(0); trace(sprite_index, bbox_left); instance_sprite(3); trace(sprite_index)", "0 -8 | 0"},
    });
}

// Ids end at the largest int32 rather than wrapping into negative designators.
TEST_F(Functions, InstanceIdsStopAtTheLimitWithAMessage) {
    pack::GameResources game = test::Game(
        {test::Object({}),
         test::Object({CodeEvent(0, 0,
                                 "a = instance_create(0, 0, obj0); b = instance_create(0, 0, obj0);"
                                 "c = instance_copy(false); instance_change(obj0, false);"
                                 "trace(a, b, c, instance_number(obj0), id)")})},
        {test::Room({1})});
    // Leaves one id: a gets 2147483647, then b and c get 0. Changing the caller needs no new id,
    // so it stays 100001, and obj0 counts 2: a and the caller.
    game.last_instance_id = 2147483646;
    pack::SettingsRecord quiet;
    quiet.display_errors = false;
    Start(game, quiet);
    EXPECT_EQ(TraceText(), "2147483647 0 0 2 100001");
    EXPECT_TRUE(Errors().error_last.ends_with("Cannot create instance: no instance id is left.")) << Errors().error_last;
}

// Messages are matched at their end, because a header naming the place of the error comes first.
// The game has a single room, so both its next and its previous room are missing.
TEST_F(Functions, NonExistingObjectsAndSpritesAreReported) {
    struct Case {
        const char* code;
        const char* message;
    } cases[] = {
        {"instance_create(0, 0, 9)", "Creating instance for non-existing object: 9"},
        {"instance_change(12, true)", "Asking to change into non-existing object: 12"},
        {"instance_sprite(3)", "Setting instance to non-existing sprite: 3"},
        {"room_goto(7)", "Unexisting room number: 7"},
        {"room_goto_next()", "Moving to next room after the last room."},
        {"room_goto_previous()", "Moving to previous room before the first room."},
    };
    for (const Case& c : cases) {
        SetUp();
        Run(c.code);
        EXPECT_TRUE(Errors().error_last.ends_with(c.message)) << c.code << ": " << Errors().error_last;
        TearDown();
    }
}

// Activated instances go to the end of the list, so 100002, once second, comes back as
// instance_id[3]. The region from 0 to 60 holds 100001, 100003 and the caller; the last argument
// true spares the caller, which leaves two. With the inside argument false, 100002 alone goes.
// After instance_deactivate_all(false) the caller is inactive too, yet its running code carries
// on.
TEST_F(Functions, DeactivatedInstancesTakePartInNothingUntilActivated) {
    Check({
        {"instance_deactivate_object(obj1); trace(instance_number(obj0), instance_exists(100003)); "
         "with (all) trace(id); instance_activate_object(obj0); trace(instance_id[3])",
         "2 0 | 100001 | 100002 | 100004 | 100003"},
        {"instance_deactivate_all(true); trace(instance_count, id); instance_activate_all(); trace(instance_count)",
         "1 100004 | 4"},
        {"instance_deactivate_region(0, 0, 60, 60, true, true); trace(instance_count, instance_id[0])", "2 100002"},
        {"instance_deactivate_region(0, 0, 60, 60, false, false); trace(instance_count, instance_id[0])", "3 100001"},
        {"instance_deactivate_all(false); instance_activate_region(40, 40, 20, 20, true); trace(instance_id[0])",
         "100003"},
        {"instance_deactivate_object(100002); instance_activate_object(100002); trace(instance_id[3])", "100002"},
    });
}

// Wrapping adds or takes the room's size plus twice the margin: 700 - (640 + 20) is 40, and -30 +
// 480 + 20 is 470. A snap of 0 leaves that axis alone. Distances run from the box, not the origin:
// at x = 300 the left edge is 292, and 292 - 107 is 185. The value 1000000 means that there was
// nothing to measure to, the instance itself not counting.
TEST_F(Functions, MotionAndDistances) {
    Check({
        {"x = -1; move_wrap(true, false, 0); trace(x)", "639"},
        {"x = 700; y = -30; move_wrap(true, true, 10); trace(x, y)", "40 470"},
        {"x = 17; y = 33; move_snap(16, 0); trace(x, y, place_snapped(16, 0), place_snapped(16, 16))", "16 33 1 0"},
        {"x = 24; move_snap(16, 16); trace(x)", "32"},
        {"instance_sprite(0); trace(distance_to_point(10, 0), distance_to_point(-11, -12), distance_to_point(1, 1))",
         "3 5 0"},
        {"with (100003) trace(distance_to_point(50, 50), distance_to_point(70, 50))", "0 13"},
        {"with (100003) { x = 100; y = 10; trace(distance_to_object(obj0)) }", "0"},
        {"with (100003) { x = 300; y = 10; trace(distance_to_object(100002), distance_to_object(99) == 1000000) }",
         "185 1"},
        {"with (100003) trace(distance_to_object(obj1) == 1000000)", "1"},
    });
}

// obj0's boxes: (2..17, 2..17) and (92..107, 2..17); obj1's: (42..57, 42..57). The
// caller takes the sprite when a case needs a shape.
TEST_F(Functions, CollisionQuestions) {
    // place_free looks at solid instances, place_empty at all, so (10, 10) is free but not empty
    // while nothing is solid. At x = 26 the caller's box starts at 18, just past 17; at 25 it
    // shares column 17. A circle at y = 30 reaches up to 18 with radius 12 and misses, but to 17
    // with radius 13 and hits. The last argument of the collision functions leaves out the caller
    // when true.
    Check({
        {"instance_sprite(0); trace(place_free(10, 10), place_empty(10, 10), place_meeting(10, 10, obj0), "
         "instance_place(10, 10, obj0), instance_place(100, 10, all), instance_place(300, 10, all))",
         "1 0 1 100001 100002 -4"},
        // Touching boxes do not meet; one shared column does.
        {"instance_sprite(0); trace(place_empty(26, 10), place_empty(25, 10))", "1 0"},
        {"instance_sprite(0); (100001).solid = true; trace(place_free(25, 10), place_free(26, 10))", "0 1"},
        // The caller never meets itself; place_meeting takes self and other as ids.
        {"instance_sprite(0); x = 300; y = 300; "
         "trace(place_empty(x, y), place_meeting(x, y, self), instance_place(10, 10, self))",
         "1 0 -4"},
        {"instance_sprite(0); with (100001) trace(place_meeting(0, 0, other), instance_place(0, 0, other))",
         "1 -4"},
        {"trace(collision_point(10, 10, obj0, true, false), collision_point(18, 10, obj0, false, false), "
         "collision_point(17.5, 10, all, false, false), collision_point(50, 50, obj0, true, false))",
         "100001 -4 100001 100003"},
        {"instance_sprite(0); x = 10; y = 10; trace(collision_point(10, 10, id, true, true), "
         "collision_point(10, 10, id, true, false), collision_point(10, 10, all, true, true))",
         "-4 100004 100001"},
        {"trace(collision_rectangle(0, 0, 1, 1, obj0, true, false), collision_rectangle(2, 2, 0, 0, obj0, true, false), "
         "collision_rectangle(17, 17, 30, 30, obj0, false, false), collision_ellipse(17, 17, 30, 30, obj0, false, false))",
         "-4 100001 100001 -4"},
        {"trace(collision_circle(10, 30, 12, obj0, true, false), collision_circle(10, 30, 13, obj0, true, false))",
         "-4 100001"},
        {"trace(collision_line(0, 0, 30, 30, obj0, true, false), collision_line(0, 20, 40, 20, obj0, true, false), "
         "collision_line(30, 0, 0, 30, obj0, true, false), collision_line(20, 0, 40, 40, all, true, false))",
         "100001 -4 100001 -4"},
        {"trace(collision_point(10, 10, 99, true, false), collision_point(10, 10, 100999, true, false))", "-4 -4"},
    });
}

TEST_F(Functions, MovingByCollisions) {
    // Contact with 100001 from the right is x = 26, where the box starts at 18. The distance is an
    // upper limit: 60 goes to 50 when 10 are allowed, and a caller already overlapping stays at
    // 20. With nothing solid, move_contact_solid goes the full 100, to -40. In the bounce cases
    // the box ends at 0 and the wall starts at 2, so a speed of 4 carries it in.
    Check({
        {"instance_sprite(0); (100001).solid = true; x = 60; y = 10; move_contact_solid(180, 100); trace(x); "
         "x = 60; move_contact_solid(180, 10); trace(x); x = 20; move_contact_solid(180, 100); trace(x)",
         "26 | 50 | 20"},
        {"instance_sprite(0); x = 60; y = 10; move_contact_all(180, 100); trace(x); "
         "x = 60; move_contact_solid(180, 100); trace(x)",
         "26 | -40"},
        {"instance_sprite(0); (100001).solid = true; x = 20; y = 10; move_outside_solid(0, 100); trace(x); "
         "x = 20; move_outside_all(0, 3); trace(x)",
         "26 | 23"},
        {"instance_sprite(0); (100001).solid = true; x = 20; y = 10; move_contact(0); trace(x); "
         "x = 60; move_contact(180); trace(x)",
         "26 | 26"},
        // A flat wall below: only the vertical speed turns; an outer corner: both.
        {"instance_sprite(0); (100001).solid = true; x = 10; y = -7; hspeed = 2; vspeed = 4; move_bounce_solid(false); "
         "trace(hspeed, vspeed); x = -7; y = -7; hspeed = 4; vspeed = 4; move_bounce_all(false); trace(hspeed, vspeed)",
         "2 -4 | -4 -4"},
        {"instance_sprite(0); (100001).solid = true; x = 10; y = -7; direction = 270; speed = 4; move_bounce(true); "
         "trace(direction)",
         "90"},
        // Infinite distances go a bounded way.
        {"instance_sprite(0); y = 300; move_contact_solid(0, 1000000000); trace(x == 100000)", "1"},
    });
}

// The random positions can't be compared with fixed values, so their range is checked: the box
// spans x - 8 to x + 7, and 632 is the last x that keeps it within a room 640 wide.
TEST_F(Functions, PositionFunctions) {
    Check({
        {"trace(instance_position(50, 50, obj0), instance_position(100, 10, obj1), instance_position(10, 10, all))",
         "100003 -4 100001"},
        {"trace(position_empty(10, 10), position_empty(30, 30), position_meeting(50, 50, obj0), "
         "position_meeting(30, 30, all))",
         "0 1 1 0"},
        {"position_destroy(10, 10); trace(instance_number(all))", "destroy 100001 0 | 3"},
        {"position_change(10, 10, obj1, true); trace((100001).object_index)", "destroy 100001 0 | create 100001 1 | 1"},
        {"instance_sprite(0); move_random(1, 1); trace(x >= 8 && x < 633 && y >= 8 && y < 473, x == floor(x))", "1 1"},
        {"instance_sprite(0); move_random(16, 16); trace(x mod 16, y mod 16, place_free(x, y))", "0 0 1"},
    });
}

// From x = 50 in steps of 10 the caller stops at 80, where its box ends at 87; at 90 it would end
// at 97, inside the wall. Without solids ten steps reach 150, unless the last argument makes every
// instance an obstacle. A goal nearer than one step is reached exactly, and the result is 1. The
// step_object form heeds the named object alone, so it passes the solid obj0.
TEST_F(Functions, StepPlanners) {
    Check({
        // A solid wall (box 92..107) ahead: the caller stops in front of it.
        {"instance_sprite(0); (100002).solid = true; x = 50; y = 10; "
         "repeat (10) r = mp_linear_step(200, 10, 10, false); trace(x, r, direction)",
         "80 0 0"},
        {"instance_sprite(0); x = 50; y = 10; repeat (10) r = mp_linear_step(200, 10, 10, false); trace(x, r); "
         "x = 80; r = mp_linear_step(200, 10, 10, true); trace(x, r)",
         "150 0 | 80 0"},
        {"instance_sprite(0); x = 300; y = 300; trace(mp_linear_step(305, 300, 10, true), x)", "1 305"},
        {"instance_sprite(0); (100002).solid = true; x = 50; y = 10; "
         "repeat (10) r = mp_linear_step_object(200, 10, 10, obj1); trace(x)",
         "150"},
        // Facing away from the goal, one step turns by at most 30 degrees.
        {"instance_sprite(0); x = 300; y = 300; direction = 180; speed = 0; mp_potential_step(400, 300, 4, false); "
         "trace(direction)",
         "210"},
        // Boxed in, it turns on the spot when allowed to.
        {"instance_sprite(0); (100001).solid = true; x = 10; y = 10; mp_potential_settings(30, 10, 3, true); "
         "trace(mp_potential_step(300, 10, 4, false), direction, x)",
         "0 30 10"},
        {"instance_sprite(0); x = 300; y = 300; trace(mp_potential_step(302, 300, 4, false), x)", "1 302"},
    });
}

// A refused grid gives -1, be it too large, with a cell width of 0 or with a negative count.
// Destroying grid 0 frees its id for the next grid, and a path through unknown grid 7 gives 0.
TEST_F(Functions, GridsRefuseAbsurdSizesAndIgnoreUnknownIds) {
    Check({
        {"trace(mp_grid_create(0, 0, 100000, 100000, 1, 1), mp_grid_create(0, 0, 10, 10, 0, 10), "
         "mp_grid_create(0, 0, -1, 10, 10, 10))",
         "-1 -1 -1"},
        {"a = mp_grid_create(0, 0, 4, 4, 8, 8); b = mp_grid_create(0, 0, 4, 4, 8, 8); mp_grid_destroy(a); "
         "trace(a, b, mp_grid_create(0, 0, 1, 1, 1, 1), mp_grid_path(7, 0, 0, 0, 1, 1, false))",
         "0 1 0 0"},
    });
    // Check tears each game down and so loses the error text; the message needs a run of its own,
    // read before TearDown.
    SetUp();
    Run("mp_grid_create(0, 0, 100000, 100000, 1, 1)");
    EXPECT_TRUE(Errors().error_last.ends_with("Cannot create a grid of 100000 x 100000 cells of 1 x 1 pixels."))
        << Errors().error_last;
    TearDown();
}

}  // namespace
}  // namespace quillon
