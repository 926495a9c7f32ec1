// Rooms, the id counters, the room order, triggers and constants.
#include <gtest/gtest.h>

#include "resources/Background_Main.h"
#include "resources/Constant_Main.h"
#include "resources/Resource_Fixture.h"
#include "resources/Room_Main.h"
#include "resources/Trigger_Main.h"
#include "writer/Resource_Writer.h"

namespace quillon {
namespace {

using testing::StreamOf;

// Fills the global background list with opaque white pictures of the given sizes, in that order,
// so a room layer can refer to them by position.
void LoadBackgroundSizes(std::vector<std::pair<int32_t, int32_t>> sizes) {
    pack::WrappedSection<pack::BackgroundRecord> section;
    for (auto [w, h] : sizes) {
        pack::BackgroundRecord record;
        record.image.width = w;
        record.image.height = h;
        // Four bytes per pixel. Widening to size_t before multiplying keeps the product from
        // overflowing int32_t.
        record.image.pixels.assign(size_t(w) * size_t(h) * 4, 255);
        section.slots.push_back(pack::Named<pack::BackgroundRecord>{"bg", record});
    }
    CStream s = StreamOf(pack::WriteBackgroundSection(section));
    ASSERT_TRUE(LoadBackgroundSection(s));
}

// Returns the loader's result instead of asserting it, so tests can also expect a refusal. The
// default counters lie above the ids used in the rooms below, which shows that they are read from
// the section and not worked out from the highest id.
bool LoadRooms(const std::vector<pack::RoomRecord>& rooms, int32_t lastInstance = 100007, int32_t lastTile = 10000003) {
    pack::WrappedSection<pack::RoomRecord> section;
    for (const pack::RoomRecord& room : rooms) section.slots.push_back(pack::Named<pack::RoomRecord>{"rm", room});
    CStream s = StreamOf(pack::WriteRoomSection(section, lastInstance, lastTile));
    const bool ok = LoadRoomSection(s);
    // A refused load may stop anywhere in the stream, so the end position is checked only after a
    // success.
    if (ok) {
        EXPECT_EQ(s.Position(), s.Size());
    }
    return ok;
}

TEST(RoomRecord, AllPartsRoundTrip) {
    // Has to come before the rooms: the scale of a stretched layer is worked out from the picture
    // size while the room loads.
    LoadBackgroundSizes({{320, 240}});
    pack::RoomRecord room;
    room.caption = "Level 1";
    room.width = 640;
    room.height = 480;
    room.speed = 60;
    room.persistent = true;
    room.background_colour = 255;
    room.show_background_colour = false;
    room.creation_code = "global.level = 1;";
    // In order: visible, foreground, background index, x, y, tiling across and down, horizontal
    // and vertical speed, stretch. The last one makes the reader compute 640 / 320 and 480 / 240,
    // which are both 2.
    room.layers[0] = {true, false, 0, 10, -20, false, true, 2, -3, true};
    room.layers[7] = {true, true, 5, 0, 0, true, false, 0, 0, true};  // no such background
    room.views_enabled = true;
    // The visible flag, then thirteen numbers that all differ, so two swapped fields cannot go
    // unnoticed in the comparison below.
    room.views[2] = {true, 1, 2, 300, 200, 3, 4, 600, 400, 50, 60, 7, 8, 9};
    room.instances = {{16, 32, 3, 100001, "speed = 2;"}, {-8, 0, 99, 100002, ""}};
    room.tiles = {{64, 96, 0, 1, 2, 16, 8, 1000, 10000001}};
    ASSERT_TRUE(LoadRooms({room}));

    // These are the defaults of LoadRooms, not the highest ids in the room, which are 100002 and
    // 10000001.
    EXPECT_EQ(IdCounters().last_instance_id, 100007);
    EXPECT_EQ(IdCounters().last_tile_id, 10000003);
    const CRoom* r = Rooms().Get(0);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->caption, "Level 1");
    EXPECT_EQ(r->speed, 60);
    EXPECT_TRUE(r->persistent);
    EXPECT_EQ(r->background_colour, 255);
    EXPECT_FALSE(r->show_background_colour);
    EXPECT_EQ(r->creation_code, "global.level = 1;");

    const CBack& layer = r->backgrounds[0];
    EXPECT_TRUE(layer.visible);
    EXPECT_FALSE(layer.foreground);
    EXPECT_EQ(layer.background_index, 0);
    EXPECT_EQ(layer.x, 10);
    EXPECT_EQ(layer.y, -20);
    EXPECT_FALSE(layer.tile_horizontally);
    EXPECT_TRUE(layer.tile_vertically);
    EXPECT_EQ(layer.hspeed, 2);
    EXPECT_EQ(layer.vspeed, -3);
    EXPECT_EQ(layer.xscale, 2);  // stretched: 640 / 320
    EXPECT_EQ(layer.yscale, 2);
    EXPECT_EQ(layer.blend_colour, 16777215);
    EXPECT_EQ(layer.alpha, 1);
    EXPECT_TRUE(r->backgrounds[7].foreground);
    EXPECT_EQ(r->backgrounds[7].xscale, 1);  // stretched, but the background is missing
    EXPECT_EQ(r->backgrounds[7].yscale, 1);

    EXPECT_TRUE(r->views_enabled);
    const CView& view = r->views[2];
    EXPECT_TRUE(view.visible);
    // Listed in the order of the record, so the index printed on a failure leads to the field at
    // fault.
    const int32_t fields[] = {view.view_x, view.view_y, view.view_width, view.view_height,
                              view.port_x, view.port_y, view.port_width, view.port_height,
                              view.horizontal_border, view.vertical_border, view.horizontal_speed,
                              view.vertical_speed, view.followed_object};
    for (int i = 0; i < 13; ++i) EXPECT_EQ(fields[i], (std::array{1, 2, 300, 200, 3, 4, 600, 400, 50, 60, 7, 8, 9})[size_t(i)]) << i;
    // View 3 was not set by the test and shows the default width of 640.
    EXPECT_EQ(r->views[3].view_width, 640);

    ASSERT_EQ(r->instances.size(), 2u);
    EXPECT_EQ(r->instances[0].x, 16);
    EXPECT_EQ(r->instances[0].y, 32);
    EXPECT_EQ(r->instances[0].object_index, 3);
    EXPECT_EQ(r->instances[0].id, 100001);
    EXPECT_EQ(r->instances[0].creation_code, "speed = 2;");
    EXPECT_EQ(r->instances[1].object_index, 99);  // kept although no such object exists
    ASSERT_EQ(r->tiles.size(), 1u);
    const RTile& tile = r->tiles[0];
    EXPECT_EQ(tile.x, 64);
    EXPECT_EQ(tile.y, 96);
    EXPECT_EQ(tile.background_index, 0);
    EXPECT_EQ(tile.left, 1);
    EXPECT_EQ(tile.top, 2);
    EXPECT_EQ(tile.width, 16);
    EXPECT_EQ(tile.height, 8);
    EXPECT_EQ(tile.depth, 1000);
    EXPECT_EQ(tile.id, 10000001);
    // The record has no value for the scale or the visibility of a tile, so the reader supplies
    // both.
    EXPECT_EQ(tile.xscale, 1);
    EXPECT_TRUE(tile.visible);
}

TEST(RoomRecord, BadVersionAndLayerCountsFail) {
    pack::RoomRecord bad;
    bad.version = 540;
    EXPECT_FALSE(LoadRooms({bad}));
    pack::RoomRecord nine;
    // A room has eight layers and eight views, numbered 0 to 7. A ninth makes the load fail
    // instead of being dropped.
    nine.layers.resize(9);
    EXPECT_FALSE(LoadRooms({nine}));
    pack::RoomRecord views;
    views.views.resize(9);
    EXPECT_FALSE(LoadRooms({views}));
    // Fewer than eight keep the defaults of the rest.
    pack::RoomRecord few;
    // Only one view is written. View 0 takes its width of 100, and view 1 still has the default of
    // 640.
    few.views = {pack::ViewRecord{true, 0, 0, 100, 100, 0, 0, 100, 100, 0, 0, 0, 0, -1}};
    ASSERT_TRUE(LoadRooms({few}));
    EXPECT_EQ(Rooms().Get(0)->views[0].view_width, 100);
    EXPECT_EQ(Rooms().Get(0)->views[1].view_width, 640);
}

TEST(RoomOrder, ReadingAndNeighbours) {
    // Four rooms, 0 to 3, must be loaded first, because an order may name only rooms that exist.
    // Room 0 is left out of the order below, which is allowed.
    ASSERT_TRUE(LoadRooms(std::vector<pack::RoomRecord>(4)));
    CStream s = StreamOf(pack::WriteRoomOrder(700, {3, 1, 2}));
    ASSERT_TRUE(LoadRoomOrder(s));
    EXPECT_EQ(RoomOrderFirst(), 3);
    EXPECT_EQ(RoomOrderLast(), 2);
    struct Case {
        int32_t got, expected;
    };
    // In the order 3, 1, 2, the answer is -1 before the first room, after the last one, and for
    // room 7, which is not in the order.
    const Case cases[] = {{RoomOrderPrevious(3), -1}, {RoomOrderPrevious(1), 3}, {RoomOrderNext(2), -1},
                          {RoomOrderNext(3), 1},      {RoomOrderPrevious(7), -1}, {RoomOrderNext(7), -1}};
    for (size_t i = 0; i < std::size(cases); ++i) EXPECT_EQ(cases[i].got, cases[i].expected) << i;

    CStream empty = StreamOf(pack::WriteRoomOrder(700, {}));
    EXPECT_FALSE(LoadRoomOrder(empty));
    // Written by hand, since WriteRoomOrder is given a list and a list cannot have -1 entries. The
    // version comes first, then the count.
    pack::ByteWriter negative;
    negative.int32(700);
    negative.int32(-1);
    CStream n = StreamOf(negative.bytes());
    EXPECT_FALSE(LoadRoomOrder(n));
    // Every entry must name a room that was read.
    for (int32_t missing : {4, -1, 1073741824}) {
        // Room 0 exists, so only the second entry can cause the refusal. The value 4 is the first
        // index past the last room.
        CStream m = StreamOf(pack::WriteRoomOrder(700, {0, missing}));
        EXPECT_FALSE(LoadRoomOrder(m)) << missing;
    }
}

TEST(TriggerRecord, ListNamesAndConstantNames) {
    // The empty slot still counts towards the three entries, and two triggers share a constant
    // name.
    std::vector<std::optional<pack::TriggerRecord>> triggers = {
        pack::TriggerRecord{800, "hp_low", "return hp < 10;", 2, "trig_hp"},
        std::nullopt,
        pack::TriggerRecord{800, "other", "return 0;", 0, "trig_hp"},
    };
    CStream s = StreamOf(pack::WriteTriggerSection(800, triggers));
    ASSERT_TRUE(LoadTriggerSection(s));
    EXPECT_EQ(s.Position(), s.Size());
    EXPECT_EQ(Triggers().Count(), 3);
    const CTrigger* t = Triggers().Get(0);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->name, "hp_low");
    EXPECT_EQ(t->condition, "return hp < 10;");
    EXPECT_EQ(t->moment, 2);
    EXPECT_EQ(t->constant_name, "trig_hp");
    EXPECT_EQ(TriggerName(0), "hp_low");
    // The empty slot at 1 and index 5, which is past the end, give the same text, so callers need
    // not check the index first.
    EXPECT_EQ(TriggerName(1), "<Deleted>");
    EXPECT_EQ(TriggerName(5), "<Deleted>");
    // Triggers 0 and 2 both use this constant name, and the lower index is found.
    EXPECT_EQ(FindTriggerByConstantName("trig_hp"), 0);
    EXPECT_EQ(FindTriggerByConstantName("none"), -1);

    // The damaged trigger is the last one, so the load fails even after the entries before it were
    // read well.
    triggers[2]->version = 799;
    CStream bad = StreamOf(pack::WriteTriggerSection(800, triggers));
    EXPECT_FALSE(LoadTriggerSection(bad));
}

TEST(ConstantSection, PairsAreKeptAsWritten) {
    // The second value is an expression with quotes of its own. It must come back as source text,
    // neither evaluated nor stripped of its quotes.
    CStream s = StreamOf(pack::WriteConstantSection(800, {{"MAX_HP", "100"}, {"NAME", "\"hero\" + \"!\""}}));
    ASSERT_TRUE(LoadConstantSection(s));
    ASSERT_EQ(GameConstants().size(), 2u);
    EXPECT_EQ(GameConstants()[1].name, "NAME");
    EXPECT_EQ(GameConstants()[1].value, "\"hero\" + \"!\"");
}

}  // namespace
}  // namespace quillon
