// Instances: the coupled motion fields, the bounding box, the built-in instance
// variables' setter rules, and the room's lists.
#include "runtime/Instance_Class.h"

#include <gtest/gtest.h>

#include <memory>

#include "resources/Object_Main.h"
#include "resources/Room_Main.h"
#include "resources/Sprite_Main.h"
#include "runtime/Game_Fixture.h"
#include "support/Code_Harness.h"

namespace quillon {
namespace {

using test::RunCode;

// A sprite of one w x h sub-image with origin (ox, oy) and a box over the whole image.
std::unique_ptr<CSprite> MakeSprite(int32_t w, int32_t h, int32_t ox, int32_t oy) {
    auto sprite = std::make_unique<CSprite>();
    // Two equally sized sub-images, so image_number reads 2, and an image_index of 1.5 is still in
    // range while 2 is not.
    sprite->subimages.resize(2);
    for (TBitmap32& image : sprite->subimages) {
        image.width = w;
        image.height = h;
    }
    sprite->origin_x = ox;
    sprite->origin_y = oy;
    sprite->bbox_left = 0;
    sprite->bbox_top = 0;
    // The box edges are inclusive, hence the minus one: a 32 x 16 sprite gets a box from 0 to 31
    // and from 0 to 15.
    sprite->bbox_right = w - 1;
    sprite->bbox_bottom = h - 1;
    return sprite;
}

class InstanceTest : public test::LanguageTest {
protected:
    void SetUp() override {
        LanguageTest::SetUp();
        // Clearing first makes "spr" index 0, which the code strings rely on when they write
        // sprite_index = 0. Some tests call SetUp again in a loop without a TearDown between, so
        // it must not leave a second sprite behind.
        Sprites().Clear();
        Sprites().Append("spr", MakeSprite(32, 16, 16, 8));
    }
    void TearDown() override {
        Sprites().Clear();
        LanguageTest::TearDown();
    }

    // Runs code on the blank instance and gives what it showed.
    std::string Shown(const std::string& code) {
        const test::CodeRun run = RunCode(code);
        // A non-fatal check, because the function has to return a value; a failed run reports its
        // error and then still compares its output.
        EXPECT_TRUE(run.executed) << run.error;
        return run.Output();
    }

    // Each case on a fresh blank instance: the code and what it should show.
    void Check(std::initializer_list<std::pair<const char*, const char*>> cases) {
        for (const auto& [code, shown] : cases) {
            // Starts each case afresh, so that a speed or sprite set by one line of the table
            // cannot colour the next.
            SetUp();
            EXPECT_EQ(Shown(code), shown) << code;
        }
    }
};

TEST_F(InstanceTest, MotionVariablesStayCoupled) {
    // The y axis points down, so a negative vspeed moves up: hspeed 3 and vspeed -4 give length 5
    // and direction 53.13. Directions wrap into 0 to 360 (450 - 360 = 90), and a direction set at
    // speed 0 is remembered for the speed set later. A negative speed keeps its sign and the
    // direction. motion_add sums vectors: (2, 0) + (0, -2) has length 2.83 at 45 degrees.
    Check({
        {"direction = 450; show(direction)", "90"},
        {"direction = -90; show(direction)", "270"},
        {"hspeed = 3; vspeed = -4; show(speed, direction)", "5 53.13010235415598"},
        {"direction = 90; speed = 2; show(hspeed, vspeed)", "0 -2"},
        {"speed = 2; show(hspeed, vspeed, direction)", "2 0 0"},
        {"vspeed = 5; show(direction, speed)", "270 5"},
        {"speed = -3; show(hspeed, speed)", "-3 -3"},
        {"motion_set(180, 4); show(hspeed, vspeed)", "-4 0"},
        {"motion_set(0, 2); motion_add(90, 2); show(speed, direction)", "2.8284271247461903 45"},
        {"move_towards_point(30, 40, 10); show(hspeed, vspeed, speed)", "6 8 10"},
    });
}

TEST_F(InstanceTest, BuiltinVariableSetterRules) {
    // An alarm index past the twelve slots lands on slot 0. Integer variables round halves to the
    // even neighbour (2.5 to 2, 3.5 to 4), and a flag needs more than 0.5 to be true.
    // path_position is held within 0 to 1. Setting image_single to 3 also stops the animation, and
    // -1 restarts it at speed 1. Sprite width and offset are scaled: 32 * 2 = 64 and 16 * 2 = 32.
    Check({
        {"alarm[15] = 5; show(alarm[0], alarm[15])", "5 5"},
        {"alarm[3] = 2.5; show(alarm[3])", "2"},
        {"image_single = 3; show(image_index, image_speed, image_single)", "3 0 3"},
        {"show(image_single); image_single = -1; show(image_speed)", "-1 1"},
        {"visible = 0.5; solid = 0.6; persistent = 1.5; show(visible, solid, persistent)", "0 1 1"},
        {"path_position = 1.5; path_positionprevious = -1; show(path_position, path_positionprevious)", "1 0"},
        {"timeline_index = 2.5; path_endaction = 3.5; show(timeline_index, path_endaction)", "2 4"},
        {"sprite_index = 0; show(image_number, sprite_width, sprite_height, sprite_xoffset)", "2 32 16 16"},
        {"sprite_index = 0; image_xscale = 2; show(sprite_width, sprite_xoffset)", "64 32"},
        {"show(image_number, sprite_width)", "0 0"},
    });
}

TEST_F(InstanceTest, ReadOnlyInstanceVariablesRefuseWrites) {
    for (const char* name : {"id", "object_index", "bbox_left", "bbox_bottom", "image_number", "path_index"}) {
        // A refused write fails the whole run with an error; it is not silently dropped.
        const test::CodeRun run = RunCode(std::string(name) + " = 5");
        EXPECT_FALSE(run.executed) << name;
        EXPECT_EQ(test::ErrorMessage(run.error), "Cannot assign to the variable") << name;
    }
}

TEST_F(InstanceTest, BoundingBoxFollowsPositionSpriteScaleAndAngle) {
    CInstance& self = test::BlankInstance();
    self.ComputeBoundingBox();
    // With neither sprite nor mask there is no box, which the fields express as -100000.
    EXPECT_EQ(self.bbox_left, -100000);
    EXPECT_EQ(self.bbox_bottom, -100000);

    // Worked for the first case: left is 100 - 16 = 84 and right 84 + 31 = 115, top is 50 - 8 = 42
    // and bottom 42 + 15 = 57. Doubling the x scale gives 100 - 32 = 68 to 68 + 63 = 131.
    // Mirroring gives 83 to 116, two columns wider than unmirrored. A quarter turn swaps the
    // extents to 16 by 32. A mask takes precedence over the sprite, so the missing mask 7 leaves
    // no box at all.
    struct Case {
        const char* code;
        int32_t left, top, right, bottom;
    } cases[] = {
        {"sprite_index = 0; x = 100; y = 50", 84, 42, 115, 57},
        {"sprite_index = 0; x = 100; y = 50; image_xscale = -1", 83, 42, 116, 57},
        {"sprite_index = 0; x = 100; y = 50; image_xscale = 2", 68, 42, 131, 57},
        {"sprite_index = 0; x = 100; y = 50; image_angle = 90", 92, 35, 107, 66},
        {"mask_index = 0; x = 10; y = 10", -6, 2, 25, 17},
        {"sprite_index = 0; x = 100; mask_index = 7", -100000, -100000, -100000, -100000},
    };
    for (const Case& c : cases) {
        SetUp();
        ASSERT_TRUE(RunCode(c.code).executed) << c.code;
        const CInstance& i = test::BlankInstance();
        // The loop does not call ComputeBoundingBox itself: the fields have to be current once the
        // code has run.
        EXPECT_EQ((std::array<int32_t, 4>{i.bbox_left, i.bbox_top, i.bbox_right, i.bbox_bottom}),
                  (std::array<int32_t, 4>{c.left, c.top, c.right, c.bottom}))
            << c.code;
    }
}

TEST_F(InstanceTest, ChangingTheSpriteResetsAnImageIndexBeyondItsSubimages) {
    // The limit is the sub-image count, 2: 1.5 lies below it and keeps its fraction, 2 reaches it
    // and goes back to 0.
    EXPECT_EQ(Shown("image_index = 1.5; sprite_index = 0; show(image_index)"), "1.5");
    EXPECT_EQ(Shown("image_index = 2; sprite_index = 0; show(image_index)"), "0");
}

TEST(InstanceRecord, CopyFromTakesEveryFieldAndADeepCopyOfTheVariables) {
    CInstance source;
    source.Create(100007, -1, 3, 4);
    source.SetSpeed(5);
    source.alarm[4] = 9;
    source.core.destroyed = true;
    source.creation_code = "x = 1";
    source.core.locals.SetValue(100000, 0, RValue(2.0));
    CInstance copy;
    copy.CopyFrom(source);
    // Changing the source after the copy shows whether the two share variable storage; the copy
    // must still read 2.
    source.core.locals.SetValue(100000, 0, RValue(3.0));

    EXPECT_EQ(copy.id, 100007);
    EXPECT_EQ(copy.x, 3);
    EXPECT_EQ(copy.hspeed, 5);
    EXPECT_EQ(copy.alarm[4], 9);
    EXPECT_TRUE(copy.core.destroyed);
    EXPECT_EQ(copy.creation_code, "x = 1");
    RValue value;
    ASSERT_TRUE(copy.core.locals.GetValue(100000, 0, value));
    EXPECT_EQ(value.real(), 2);
}

TEST(InstanceRecord, SavedRecordReadsBackExactly) {
    CInstance source;
    source.Create(100003, 2, 10.5, -7.25);
    source.SetDirection(33);
    source.SetSpeed(1.5);
    source.alarm = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
    source.timeline_running = true;
    source.path_xstart = 4;
    source.creation_code = "y = 2";
    source.core.locals.SetValue(100001, 32001, RValue("text"));
    CStream stream;
    source.Save(stream);
    // Saving leaves the position at the end of the record, so it has to be rewound before loading.
    stream.Seek(0);
    CInstance loaded;
    loaded.Load(stream);
    CStream again;
    loaded.Save(again);
    // Saving the loaded instance again and comparing bytes catches a field that Load drops or
    // reads out of order. It cannot catch one that Save leaves out, so a few fields are also
    // compared directly.
    EXPECT_EQ(again.Bytes(), stream.Bytes());
    // Load must consume exactly what Save wrote, or whatever follows a record in a longer stream
    // would be misread.
    EXPECT_EQ(stream.Position(), stream.Size());
    EXPECT_EQ(loaded.vspeed, source.vspeed);
    EXPECT_EQ(loaded.alarm[11], 12);
}

// The room's lists: ids from the game-wide counter, exact and family lists in list
// order, purge and deactivation keeping the order of the rest.
TEST(RoomInstances, ListsKeepInstanceOrderThroughPurgeAndDeactivation) {
    Objects().Clear();
    for (int i = 0; i < 3; ++i) Objects().Append("o" + std::to_string(i), std::make_unique<CObject>());
    Objects().Get(2)->parent_index = 1;  // 2 is a child of 1
    // The counter holds the last id given out, so the first instance below gets 100011.
    IdCounters().last_instance_id = 100010;
    {
        // The block destroys the lists before the objects their instances refer to are cleared.
        CRoomInstances lists;
        CInstance* a = lists.AddInstance(1, 0, 0);
        CInstance* b = lists.AddInstance(2, 0, 0);
        CInstance* c = lists.AddInstance(1, 0, 0);
        CInstance* d = lists.AddInstance(0, 0, 0);
        EXPECT_EQ(a->id, 100011);
        EXPECT_EQ(d->id, 100014);
        EXPECT_EQ(lists.Exact(1), (std::vector<CInstance*>{a, c}));
        EXPECT_EQ(lists.Family(1), (std::vector<CInstance*>{a, b, c}));
        EXPECT_TRUE(lists.Family(7).empty());

        // Setting the flag alone leaves c in the lists; PurgeDestroyed takes it out, and c is not
        // used after that.
        c->core.destroyed = true;
        lists.PurgeDestroyed();
        EXPECT_EQ(lists.instances, (std::vector<CInstance*>{a, b, d}));
        EXPECT_EQ(lists.Family(1), (std::vector<CInstance*>{a, b}));

        a->deactivated = true;
        lists.ApplyDeactivation();
        EXPECT_EQ(lists.instances, (std::vector<CInstance*>{b, d}));
        EXPECT_EQ(lists.deactivated, (std::vector<CInstance*>{a}));
        EXPECT_EQ(lists.Exact(1), (std::vector<CInstance*>{}));
        // A reactivated instance joins the end of the list and does not return to its old place in
        // front of b.
        a->deactivated = false;
        lists.ApplyDeactivation();
        EXPECT_EQ(lists.instances, (std::vector<CInstance*>{b, d, a}));

        b->depth = -1;
        d->depth = 5;
        a->depth = 5;
        // Sorts from the highest depth to the lowest and keeps list order among equals: d stands
        // before a, both at depth 5, and b at -1 comes last.
        lists.SortByDepth();
        EXPECT_EQ(lists.instances, (std::vector<CInstance*>{d, a, b}));
    }
    Objects().Clear();
}

TEST(RoomInstances, ALoopingParentChainEndsTheFamilyWalk) {
    Objects().Clear();
    for (int i = 0; i < 2; ++i) Objects().Append("o" + std::to_string(i), std::make_unique<CObject>());
    Objects().Get(0)->parent_index = 1;
    Objects().Get(1)->parent_index = 0;
    {
        CRoomInstances lists;
        CInstance* a = lists.AddInstance(0, 0, 0);
        // Objects 0 and 1 are each other's parent. The walk up from object 0 must end and must
        // list the instance once, not once per lap.
        EXPECT_EQ(lists.Family(1), (std::vector<CInstance*>{a}));
        EXPECT_TRUE(InstanceInFamily(*a, 1));
    }
    Objects().Clear();
}

}  // namespace
}  // namespace quillon
