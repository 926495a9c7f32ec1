// CRoom: a room template as the game file holds it: size, speed, colour, eight
// background layers (CBack), eight views (CView), the instances placed in it with
// their creation code, its tiles and its own creation code. Entering a room makes the
// live room from this template; the instances here are only their placements.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace quillon {

class CStream;

inline constexpr int32_t kRoomRecordVersion = 541;
inline constexpr int32_t kRoomLayerCount = 8;
inline constexpr int32_t kRoomViewCount = 8;

class CBack {
public:
    bool visible = false;
    bool foreground = false;
    int32_t background_index = -1;
    double x = 0, y = 0;
    bool tile_horizontally = true, tile_vertically = true;
    double hspeed = 0, vspeed = 0;
    double xscale = 1, yscale = 1;
    int32_t blend_colour = 16777215;
    double alpha = 1;
};

class CView {
public:
    bool visible = false;
    int32_t view_x = 0, view_y = 0;
    int32_t view_width = 640, view_height = 480;
    int32_t port_x = 0, port_y = 0;
    int32_t port_width = 640, port_height = 480;
    double angle = 0;
    int32_t horizontal_border = 32, vertical_border = 32;
    int32_t horizontal_speed = -1, vertical_speed = -1;  // -1: no limit
    int32_t followed_object = -1;
};

// An instance as placed in the room: the live instance is made from it on entry.
struct RRoomInstance {
    double x = 0, y = 0;
    int32_t object_index = 0;
    int32_t id = 0;
    std::string creation_code;
};

struct RTile {
    double x = 0, y = 0;
    int32_t background_index = -1;
    int32_t left = 0, top = 0, width = 0, height = 0;
    double depth = 0;
    int32_t id = 0;
    double xscale = 1, yscale = 1;
    int32_t blend_colour = 16777215;
    double alpha = 1;
    bool visible = true;
};

class CRoom {
public:
    std::string caption;
    int32_t speed = 30;
    int32_t width = 640;
    int32_t height = 480;
    bool persistent = false;
    int32_t background_colour = 12632256;
    bool show_background_colour = true;
    std::array<CBack, kRoomLayerCount> backgrounds;
    bool views_enabled = false;
    std::array<CView, kRoomViewCount> views;
    std::string creation_code;
    std::vector<RRoomInstance> instances;
    std::vector<RTile> tiles;
    int32_t last_added_tile = -1;

    void Clear() { *this = CRoom(); }
    // The record (version 541); the defaults are set first, so the record's values
    // win. Stretched layers take their scales from the backgrounds loaded before
    // rooms. False for another version or more than 8 layers or views.
    bool Read(CStream& stream);
};

}  // namespace quillon
