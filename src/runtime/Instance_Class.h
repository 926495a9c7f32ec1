// CInstance: one live copy of an object in the current room, with every field that the
// per-instance built-in variables read and write, and its own user variables.
//
// The motion coupling, sprite-derived values and bounding box rules of the instance
// belong to the running game; until it exists the built-in variables store and read
// these fields plainly. The room's instance list lives here too, in creation order,
// so that scopes, `with` and the instance census can reach the instances.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "code/Variable_Class.h"

namespace quillon {

constexpr int kAlarmCount = 12;
constexpr int32_t kNoBoundingBox = -100000;

class CInstance {
public:
    CInstance() = default;
    CInstance(const CInstance&) = delete;
    CInstance& operator=(const CInstance&) = delete;
    virtual ~CInstance() = default;

    int32_t id = 0;
    int32_t sprite_index = -1;
    double image_index = 0;
    double image_speed = 1;
    double image_xscale = 1;
    double image_yscale = 1;
    double image_angle = 0;
    double image_alpha = 1;
    uint32_t image_blend = 0xFFFFFF;
    int32_t mask_index = -1;
    double depth = 0;
    double x = 0, y = 0;
    double xstart = 0, ystart = 0;
    double xprevious = 0, yprevious = 0;
    double direction = 0;
    double speed = 0;
    double friction = 0;
    double gravity_direction = 270;
    double gravity = 0;
    double hspeed = 0, vspeed = 0;
    int32_t bbox_left = kNoBoundingBox, bbox_top = kNoBoundingBox;
    int32_t bbox_right = kNoBoundingBox, bbox_bottom = kNoBoundingBox;
    bool visible = true;
    bool solid = false;
    bool persistent = false;
    int32_t object_index = -1;
    std::array<int32_t, kAlarmCount> alarm{-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1};
    CVariableList locals;
    bool destroyed = false;
    bool deactivated = false;
    int32_t path_index = -1;
    double path_position = 0;
    double path_positionprevious = 0;
    double path_speed = 0;
    double path_scale = 1;
    double path_orientation = 0;
    int32_t path_endaction = 0;
    double path_xstart = 0, path_ystart = 0;
    int32_t timeline_index = -1;
    double timeline_position = 0;
    double timeline_speed = 1;
    bool timeline_running = false;
    bool timeline_loop = false;
    std::string creation_code;
};

// The current room's active instances in creation order (not owned here; the room
// adds and purges them).
std::vector<CInstance*>& RoomInstances();

// The instance with this id through the two-entry position cache; null when there is
// none. Reads also skip a destroyed instance.
CInstance* FindInstanceById(int32_t id, bool forRead);

// An object's parent index, or a negative value; objects arrive with the game's
// resources, which install the lookup. Without it every object stands alone.
using ObjectParentLookup = int32_t (*)(int32_t objectIndex);
void SetObjectParentLookup(ObjectParentLookup lookup);

// True when the instance's object is `objectIndex` or has it as an ancestor.
bool InstanceInFamily(const CInstance& instance, int32_t objectIndex);

}  // namespace quillon
