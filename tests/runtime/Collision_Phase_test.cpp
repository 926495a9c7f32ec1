// The collision phase of the step (pairs, both events in order, the solid rule),
// paths followed in the motion phase, and grid paths.
#include <gtest/gtest.h>

#include <cmath>

#include "resources/Path_Main.h"
#include "runtime/Game_Fixture.h"
#include "runtime/Instance_Class.h"
#include "runtime/Run_Handle_Collision.h"
#include "runtime/Run_Main.h"

namespace quillon {
namespace {

using test::CodeEvent;
using test::Object;

constexpr int32_t kCreate = 0, kCollision = 4, kStep = 3, kOther = 7;
constexpr int32_t kStepEnd = 2, kEndOfPath = 8;

class CollisionPhase : public test::GameTest {
protected:
    // Starts a game whose objects all wear an 8 x 8 square with its origin at the top
    // left, with one room of instances (object, x, y), ids from 100001.
    void StartWith(std::vector<pack::ObjectRecord> objects, std::vector<std::array<int32_t, 3>> placed) {
        for (pack::ObjectRecord& object : objects) object.sprite = 0;
        pack::RoomRecord room;
        int32_t id = 100000;
        for (const auto& [object, x, y] : placed) room.instances.push_back({x, y, object, ++id, ""});
        pack::GameResources game = test::Game(std::move(objects), {room});
        game.sprites.slots = {pack::Named<pack::SpriteRecord>{"square", test::SquareSprite(8, 0)}};
        Start(game);
        Trace().clear();
    }
};

TEST_F(CollisionPhase, BothEventsRunPairByPairInListOrder) {
    StartWith({Object({CodeEvent(kCollision, 1, "trace('p', id, other.id)")}),
               Object({CodeEvent(kCollision, 0, "trace('q', id, other.id)")}),
               Object({CodeEvent(kCollision, 2, "trace('s', id, other.id)")})},
              {{0, 0, 0}, {1, 4, 0}, {1, 50, 0}, {0, 6, 4},
               // One shared column meets; the third only touches the second's edge.
               {2, 100, 100}, {2, 107, 100}, {2, 115, 100}});
    ASSERT_TRUE(Steps(1));
    EXPECT_EQ(TraceText(),
              "p 100001 100002 | q 100002 100001 | p 100004 100002 | q 100002 100004 | s 100005 100006 | "
              "s 100006 100005");
}

TEST_F(CollisionPhase, SolidInstancesArePutBackBeforeTheEventsAndAgainIfStillMeeting) {
    pack::ObjectRecord wall = Object({});
    wall.solid = true;
    StartWith({Object({CodeEvent(kCreate, 0, "hspeed = 4"), CodeEvent(kCollision, 1, "trace('hit0', x)"),
                       CodeEvent(kStep, kStepEnd, "trace('end', id, x)")}),
               wall,
               Object({CodeEvent(kCreate, 0, "hspeed = 4"), CodeEvent(kCollision, 1, "trace('hit2', x); hspeed = -4"),
                       CodeEvent(kStep, kStepEnd, "trace('end', id, x)")})},
              {{0, 0, 0}, {2, 0, 40}, {1, 10, 0}, {1, 10, 40}});
    ASSERT_TRUE(Steps(1));
    // The first ball would still overlap after moving on, so it stays put; the second
    // turned round in its event and moves away.
    EXPECT_EQ(TraceText(), "hit0 0 | hit2 0 | end 100001 0 | end 100002 -4");
}

TEST_F(CollisionPhase, AfterARoomChangeIsAskedForNoEventRunsButSolidsAreStillPutBack) {
    pack::ObjectRecord wall = Object({});
    wall.solid = true;
    std::vector<pack::ObjectRecord> objects = {
        Object({CodeEvent(kCreate, 0, "hspeed = 4"), CodeEvent(kCollision, 1, "trace('a'); room_goto(room1)")}), wall,
        Object({CodeEvent(kCreate, 0, "hspeed = 4"), CodeEvent(kCollision, 1, "trace('never')")})};
    for (pack::ObjectRecord& object : objects) object.sprite = 0;
    pack::RoomRecord room;
    room.instances = {{0, 0, 0, 100001, ""}, {0, 40, 2, 100002, ""}, {10, 0, 1, 100003, ""}, {10, 40, 1, 100004, ""}};
    pack::GameResources game = test::Game(objects, {room, pack::RoomRecord{}});
    game.sprites.slots = {pack::Named<pack::SpriteRecord>{"square", test::SquareSprite(8, 0)}};
    Start(game);
    DoStep();
    EXPECT_EQ(TraceText(), "a");
    EXPECT_EQ(Control().pending, 1);
    // The second ball met its wall after the change was asked for: put back all the same.
    EXPECT_EQ(RoomInstances()[1]->x, 0);
}

TEST_F(CollisionPhase, AnInstanceDestroyedInItsEventTakesPartInNoFurtherCollision) {
    StartWith({Object({CodeEvent(kCollision, 1, "trace('a', other.id); instance_destroy()"),
                       CodeEvent(kCollision, 2, "trace('never a')")}),
               Object({CodeEvent(kCollision, 0, "trace('b', id)")}),
               Object({CodeEvent(kCollision, 0, "trace('never c')")})},
              {{0, 0, 0}, {1, 4, 0}, {1, 2, 0}, {2, 1, 0}});
    ASSERT_TRUE(Steps(1));
    EXPECT_EQ(TraceText(), "a 100002 | b 100002");
}

TEST_F(CollisionPhase, ChildrenRunTheirParentsEventsAlsoForTheOtherObjectsAncestors) {
    StartWith({Object({CodeEvent(kCollision, 2, "trace('parent event', event_object, other.object_index)")}),
               Object({}, 0), Object({}), Object({}, 2)},
              {{1, 0, 0}, {3, 4, 0}});
    ASSERT_TRUE(Steps(1));
    EXPECT_EQ(TraceText(), "parent event 0 3");
}

TEST_F(CollisionPhase, AnInstanceMovedIntoPlaceByAnEventMeetsLaterInTheSameStep) {
    StartWith({Object({CodeEvent(kCollision, 1, "trace('a', other.id); if (other.id == 100002) (100003).x = 2")}),
               Object({})},
              {{0, 0, 0}, {1, 4, 0}, {1, 100, 0}});
    ASSERT_TRUE(Steps(1));
    EXPECT_EQ(TraceText(), "a 100002 | a 100003");
}

// Sprites 0: an 8 x 8 square, 1: no sub-images, 2: one 0 x 0 sub-image; objects 0, 1,
// 2 wear them and stand at (0, 0); object 3 (the square) runs the code at (27, 0).
class BadShapes : public test::GameTest {
protected:
    void StartWith(const std::string& code) {
        std::vector<pack::ObjectRecord> objects = {Object({}), Object({}), Object({}),
                                                   Object({CodeEvent(kCreate, 0, code)})};
        for (int32_t i = 0; i < 4; ++i) objects[size_t(i)].sprite = i % 3;
        pack::GameResources game = test::Game(objects, {test::Room({0, 1, 2, 3})});
        game.rooms.slots[0]->record.instances[0].x = 20;
        game.rooms.slots[0]->record.instances[3].x = 27;
        pack::SpriteRecord empty;
        pack::SpriteRecord zero;
        zero.subimages = {pack::ImageRecord{}};
        zero.masks = {pack::MaskRecord{}};
        game.sprites.slots = {pack::Named<pack::SpriteRecord>{"square", test::SquareSprite(8, 0)},
                              pack::Named<pack::SpriteRecord>{"none", empty},
                              pack::Named<pack::SpriteRecord>{"zero", zero}};
        Start(game);
    }
};

TEST_F(BadShapes, SpritesWithoutPixelsNeverCollide) {
    StartWith("trace(place_meeting(0, 0, obj1), place_meeting(0, 0, obj2), collision_point(0, 0, obj1, true, false), "
              "collision_point(0, 0, obj2, true, false), collision_rectangle(-5, -5, 5, 5, obj2, true, false), "
              "collision_rectangle(-5, -5, 5, 5, obj1, false, false))");
    // The box test alone still sees the one-pixel box of the sprite without images.
    EXPECT_EQ(TraceText(), "0 0 -4 -4 -4 100002");
}

TEST_F(BadShapes, MirroredFlatAndHugeScalesAnswerAtOnce) {
    // The square of obj0 covers 20..27; the caller, mirrored at 27, covers 20..27 too.
    StartWith("image_xscale = -1; a = place_meeting(x, y, obj0); image_xscale = 0; b = place_meeting(x, y, obj0); "
              "image_xscale = 1000000000; c = place_meeting(x, y, obj0); image_xscale = -1000000000; "
              "d = place_meeting(x, y, obj0); image_yscale = 1000000000; "
              "with (obj0) { image_xscale = 1000000000; image_yscale = 1000000000 } "
              "trace(a, b, c, d, place_meeting(x, y, obj0))");
    // A flat instance covers no cell; two instances of absurd size are not compared
    // point by point.
    EXPECT_EQ(TraceText(), "1 0 1 1 0");
}

TEST_F(BadShapes, AnInstanceAtNoNumberIsNowhere) {
    StartWith("");
    CInstance* caller = RoomInstances()[3];
    CInstance* square = RoomInstances()[0];
    caller->SetPosition(20, 0);
    EXPECT_TRUE(InstancesMeet(caller, square, true));
    caller->SetPosition(std::nan(""), 0);
    EXPECT_FALSE(InstancesMeet(caller, square, true));
    EXPECT_FALSE(PointIn(caller, true, 0, 0));
    EXPECT_TRUE(PlaceFree(square, 20, 0, false));
    caller->SetHspeed(std::nan(""));
    EXPECT_TRUE(Steps(2));
}

// A straight open path from (0, 0) to (100, 0) (length 100), and the same path closed
// (length 200), followed by an instance placed at (50, 50).
class PathFollowing : public test::GameTest {
protected:
    std::string Run(const std::string& create, int steps) {
        pack::GameResources game = test::Game(
            {Object({CodeEvent(kCreate, 0, create), CodeEvent(kOther, kEndOfPath, "trace('end', path_position, path_index)"),
                     CodeEvent(kStep, kStepEnd, "trace(round(x), round(y))")})},
            {test::Room({0})});
        game.rooms.slots[0]->record.instances[0].x = 50;
        game.rooms.slots[0]->record.instances[0].y = 50;
        pack::PathRecord path;
        path.closed = false;
        path.points = {{0, 0, 100}, {100, 0, 100}};
        pack::PathRecord loop = path;
        loop.closed = true;
        game.paths.slots = {pack::Named<pack::PathRecord>{"line", path}, pack::Named<pack::PathRecord>{"empty", {}},
                            pack::Named<pack::PathRecord>{"loop", loop}};
        Start(game);
        EXPECT_TRUE(Steps(steps));
        return TraceText();
    }
};

TEST_F(PathFollowing, SpeedEndActionsScaleAndOrientation) {
    struct Case {
        const char* create;
        const char* trace;
    } cases[] = {
        {"path_start(line, 25, 0, false)", "75 50 | 100 50 | 125 50 | end 1 -1 | 150 50 | 150 50"},
        {"path_start(line, 25, 1, false)", "75 50 | 100 50 | 125 50 | end 0 0 | 50 50 | 75 50"},
        {"path_start(line, 25, 2, false)", "75 50 | 100 50 | 125 50 | end 0 0 | 150 50 | 175 50"},
        {"path_start(line, 25, 3, false)", "75 50 | 100 50 | 125 50 | end 1 0 | 150 50 | 125 50"},
        // Backwards the path starts from its end and, stopping, still ends at position 1.
        {"path_start(line, -25, 0, false)", "125 50 | 100 50 | 75 50 | end 1 -1 | 150 50 | 150 50"},
        {"path_start(line, 25, 0, false); path_scale = 2", "75 50 | 100 50 | 125 50 | 150 50 | 175 50"},
        {"path_start(line, 25, 0, false); path_orientation = 90", "50 25 | 50 0 | 50 -25 | end 1 -1 | 50 -50 | 50 -50"},
        {"path_start(line, 25, 0, true)", "25 0 | 50 0 | 75 0 | end 1 -1 | 100 0 | 100 0"},
        // There and back again: continuing from the end shifts nothing.
        {"path_start(loop, 50, 2, false)", "100 50 | 150 50 | 100 50 | end 0 2 | 50 50 | 100 50"},
        {"path_start(line, 25, 0, false); path_end()", "50 50 | 50 50 | 50 50 | 50 50 | 50 50"},
        {"path_start(empty, 25, 0, false); trace(path_index); path_start(9, 25, 0, false); trace(path_index)",
         "-1 | -1 | 50 50 | 50 50 | 50 50 | 50 50 | 50 50"},
    };
    for (const Case& c : cases) {
        SetUp();
        EXPECT_EQ(Run(c.create, 5), c.trace) << c.create;
        TearDown();
    }
}

class GridPath : public test::GameTest {
protected:
    // Runs the code in a create event, with a path resource 0 to write, and returns the
    // path's points as "x,y" joined by spaces.
    std::string Points(const std::string& code) {
        pack::GameResources game = test::Game({Object({CodeEvent(kCreate, 0, code)})}, {test::Room({0})});
        pack::PathRecord path;
        path.closed = false;
        path.points = {{1, 2, 100}};
        game.paths.slots = {pack::Named<pack::PathRecord>{"route", path}};
        pack::SettingsRecord quiet;
        quiet.display_errors = false;
        Start(game, quiet);
        std::string text;
        for (const CPath::Point& p : Paths().Get(0)->Points()) {
            if (!text.empty()) text += ' ';
            text += std::to_string(int(p.x)) + ',' + std::to_string(int(p.y));
        }
        return text;
    }
};

// A 5 x 5 maze of 10 x 10 cells, # forbidden:
//   S . # . .
//   . . # . .
//   . # # . .
//   . . . . #
//   # # . . G
constexpr char kMaze[] =
    "g = mp_grid_create(0, 0, 5, 5, 10, 10); "
    "mp_grid_add_cell(g, 2, 0); mp_grid_add_cell(g, 2, 1); mp_grid_add_rectangle(g, 10, 20, 29, 29); "
    "mp_grid_add_cell(g, 4, 3); mp_grid_add_cell(g, 0, 4); mp_grid_add_cell(g, 1, 4); "
    "mp_grid_add_cell(g, 5, 0); mp_grid_add_cell(g, 0, 5); ";

TEST_F(GridPath, ShortestPathThroughAMazeWalksBackLeftRightUpDown) {
    EXPECT_EQ(Points(std::string(kMaze) + "trace(mp_grid_path(g, route, 3, 4, 47, 44, false))"),
              "3,4 5,15 5,25 5,35 15,35 25,35 25,45 35,45 45,45 47,44");
    EXPECT_EQ(TraceText(), "1");
}

TEST_F(GridPath, DiagonalsAreTakenButNeverAcrossAForbiddenCorner) {
    EXPECT_EQ(Points("g = mp_grid_create(0, 0, 3, 3, 10, 10); trace(mp_grid_path(g, route, 5, 5, 25, 25, true))"),
              "5,5 15,15 25,25 25,25");
    Trace().clear();
    // The only way out of the start cell is between two forbidden cells' corners.
    EXPECT_EQ(Points("g = mp_grid_create(0, 0, 3, 3, 10, 10); mp_grid_add_cell(g, 1, 0); mp_grid_add_cell(g, 0, 1); "
                     "trace(mp_grid_path(g, route, 5, 5, 25, 25, true))"),
              "1,2");
    EXPECT_EQ(TraceText(), "0");
}

TEST_F(GridPath, StartOrGoalOutsideOrForbiddenLeavesThePathAlone) {
    EXPECT_EQ(Points(std::string(kMaze) +
                     "trace(mp_grid_path(g, route, 3, 4, 50, 44, false), mp_grid_path(g, route, 3, 4, 25, 5, false), "
                     "mp_grid_path(g, route, -1, 4, 47, 44, false), mp_grid_path(g, route, 3, 4, 47, 44, false))"),
              "3,4 5,15 5,25 5,35 15,35 25,35 25,45 35,45 45,45 47,44");
    // The search leaves every cell as it was: the same path comes out again.
    EXPECT_EQ(TraceText(), "0 0 0 1");
}

TEST_F(GridPath, PlannedLinearPathReachesTheGoalInSteps) {
    EXPECT_EQ(Points("trace(mp_linear_path(route, 100, 0, 25, false), mp_potential_path(route, 100, 0, 25, 0.5, false), "
                     "x, y, mp_linear_path(7, 0, 0, 1, false))"),
              "0,0 25,0 50,0 75,0 100,0");
    EXPECT_EQ(TraceText(), "1 0 0 0 0");
}

}  // namespace
}  // namespace quillon
