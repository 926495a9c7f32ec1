/*
 * Fills a room template from its record, field by field in stored order. The room is reset first,
 * so layers and views beyond the stored counts keep their defaults. Layers are read with the room
 * at hand, because a stretched layer is scaled to the room's size using its background from the
 * global list.
 */
#include "resources/Room_Class.h"

#include "resources/Background_Main.h"
#include "resources/Resource_List.h"
#include "support/Support_Stream.h"

namespace quillon {

namespace {
// The room's width and height must already be read. Colour, alpha and scale are not in the record
// and are set here.
void ReadLayer(CStream& stream, CBack& layer, const CRoom& room) {
    layer.visible = stream.ReadBoolean();
    layer.foreground = stream.ReadBoolean();
    layer.background_index = stream.ReadInteger();
    layer.x = stream.ReadInteger();
    layer.y = stream.ReadInteger();
    layer.tile_horizontally = stream.ReadBoolean();
    layer.tile_vertically = stream.ReadBoolean();
    layer.hspeed = stream.ReadInteger();
    layer.vspeed = stream.ReadInteger();
    const bool stretch = stream.ReadBoolean();
    layer.blend_colour = 16777215;
    layer.alpha = 1;
    layer.xscale = layer.yscale = 1;
    const CBackground* background = Backgrounds().Get(layer.background_index);
    // The stretch flag is not kept; it survives only as the two scales. A 64 pixel wide background
    // in a 640 wide room gets xscale 10. Without an existing background, or along a side of size
    // 0, the scale stays 1.
    if (stretch && background) {
        if (background->image.width >= 1) layer.xscale = double(room.width) / background->image.width;
        if (background->image.height >= 1) layer.yscale = double(room.height) / background->image.height;
    }
}

void ReadView(CStream& stream, CView& view) {
    view.visible = stream.ReadBoolean();
    view.view_x = stream.ReadInteger();
    view.view_y = stream.ReadInteger();
    view.view_width = stream.ReadInteger();
    view.view_height = stream.ReadInteger();
    view.port_x = stream.ReadInteger();
    view.port_y = stream.ReadInteger();
    view.port_width = stream.ReadInteger();
    view.port_height = stream.ReadInteger();
    view.horizontal_border = stream.ReadInteger();
    view.vertical_border = stream.ReadInteger();
    view.horizontal_speed = stream.ReadInteger();
    view.vertical_speed = stream.ReadInteger();
    view.followed_object = stream.ReadInteger();
    // The angle is not part of the record.
    view.angle = 0;
}

// Reads a layer or view count that must fit the room's fixed eight.
bool ReadFixedCount(CStream& stream, int32_t capacity, int32_t& count) {
    // Zero is allowed. A larger count than the capacity must be refused before the loop, since the
    // layers and views sit in fixed arrays indexed by it.
    count = stream.ReadInteger();
    return count >= 0 && count <= capacity;
}
}  // namespace

bool CRoom::Read(CStream& stream) {
    // Clears what an earlier read left behind, including instances and tiles, even when the
    // version check then fails.
    Clear();
    if (stream.ReadInteger() != kRoomRecordVersion) return false;
    caption = stream.ReadString();
    width = stream.ReadInteger();
    height = stream.ReadInteger();
    speed = stream.ReadInteger();
    persistent = stream.ReadBoolean();
    background_colour = stream.ReadInteger();
    show_background_colour = stream.ReadBoolean();
    creation_code = stream.ReadString();
    int32_t count = 0;
    if (!ReadFixedCount(stream, kRoomLayerCount, count)) return false;
    for (int32_t i = 0; i < count; ++i) ReadLayer(stream, backgrounds[size_t(i)], *this);
    views_enabled = stream.ReadBoolean();
    if (!ReadFixedCount(stream, kRoomViewCount, count)) return false;
    for (int32_t i = 0; i < count; ++i) ReadView(stream, views[size_t(i)]);

    // 20 bytes is the least an instance is counted at: four 4-byte integers and 4 more for the
    // creation code.
    if (!ReadCount(stream, 20, count)) return false;
    instances.resize(size_t(count));
    for (RRoomInstance& instance : instances) {
        instance.x = stream.ReadInteger();
        instance.y = stream.ReadInteger();
        instance.object_index = stream.ReadInteger();
        instance.id = stream.ReadInteger();
        instance.creation_code = stream.ReadString();
    }
    // A tile is nine 4-byte integers, 36 bytes. Its scale, colour, alpha and visibility are not
    // stored and keep the defaults of RTile.
    if (!ReadCount(stream, 36, count)) return false;
    tiles.resize(size_t(count));
    for (RTile& tile : tiles) {
        tile.x = stream.ReadInteger();
        tile.y = stream.ReadInteger();
        tile.background_index = stream.ReadInteger();
        tile.left = stream.ReadInteger();
        tile.top = stream.ReadInteger();
        tile.width = stream.ReadInteger();
        tile.height = stream.ReadInteger();
        tile.depth = stream.ReadInteger();
        tile.id = stream.ReadInteger();
    }
    return true;
}

}  // namespace quillon
