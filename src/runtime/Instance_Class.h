// CInstance: one live copy of an object in the current room, with every field that the
// per-instance built-in variables read and write, and its own user variables. The
// record operations keep the coupled fields in step: motion (speed, direction and
// their components), the sprite and its sub-image, and the bounding box.
//
// CRoomInstances: the lists in which a room keeps its instances: the instance list in
// creation order, the exact and family lists per object and the deactivated list.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "code/Code_Variable.h"
#include "code/Variable_Class.h"

namespace quillon {

class CObject;
class CStream;

constexpr int kAlarmCount = 12;
constexpr int32_t kNoBoundingBox = -100000;

// A standard-layout class whose first member is the language's part of it (see
// RInstanceCore): its own variables (`core.locals`) and the destroyed flag.
class CInstance {
public:
    CInstance() = default;
    CInstance(const CInstance&) = delete;
    CInstance& operator=(const CInstance&) = delete;
    ~CInstance() = default;

    RInstanceCore core;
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
    const CObject* object = nullptr;  // null when object_index names no object
    std::array<int32_t, kAlarmCount> alarm{-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1};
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

    // Sets the object, then every field to its creation value, then the bounding box.
    void Create(int32_t newId, int32_t objectIndex, double newX, double newY);
    // Takes sprite, mask, depth and flags from the object; an invalid index only sets
    // object_index (and clears `object`).
    void SetObject(int32_t objectIndex);
    // Every field, id and flags included, and a deep copy of the user variables.
    void CopyFrom(const CInstance& source);

    void SetPosition(double newX, double newY);
    void SetSprite(int32_t index);
    void SetMask(int32_t index);
    void SetXScale(double value);
    void SetYScale(double value);
    void SetAngle(double value);

    // Motion: each setter derives the coupled pair (hspeed/vspeed from speed and
    // direction, or the reverse); AddMotion adds a vector of speed s in direction d.
    void SetHspeed(double value);
    void SetVspeed(double value);
    void SetSpeed(double value);
    void SetDirection(double value);
    void AddMotion(double d, double s);

    // Alarms 0..11; other indices read -1 and are not written.
    int32_t Alarm(int64_t i) const;
    void SetAlarm(int64_t i, int32_t value);

    // The sprite whose box and mask count: mask_index, else sprite_index; null if none.
    const class CSprite* MaskSprite() const;
    bool HasBox() const { return MaskSprite() != nullptr; }
    void ComputeBoundingBox();

    // The saved-game record.
    void Save(CStream& stream) const;
    void Load(CStream& stream);

private:
    void DeriveSpeedAndDirection();
    void DeriveComponents();
};

// Advances the game-wide last instance id and gives the new value. Ids end at the largest
// int32: once that is taken the counter stays there and there is no next id (nullopt).
// Wrapping round would hand out negative ids, which designate self, other, all or noone,
// and ids are never reused within a run, so running out is reported by the callers.
std::optional<int32_t> NextInstanceId();

// The instance lists of one room. The room owns its instances (active and deactivated)
// and frees them with itself or in the purge.
class CRoomInstances {
public:
    CRoomInstances() = default;
    CRoomInstances(const CRoomInstances&) = delete;
    CRoomInstances& operator=(const CRoomInstances&) = delete;
    ~CRoomInstances();

    std::vector<CInstance*> instances;
    std::vector<CInstance*> deactivated;

    // A new instance with the next id of the game-wide counter (NextInstanceId),
    // appended to the lists; no event runs. Null, with nothing added, when no id is left.
    CInstance* AddInstance(int32_t objectIndex, double x, double y);
    // An instance with a given id (room definitions, loaded games), appended likewise.
    CInstance* AddInstanceWithId(int32_t id, int32_t objectIndex, double x, double y);
    // An instance that keeps the id it had (a changed or an arriving persistent one); like
    // every added instance it uses up an id of the counter, when one is left.
    CInstance* AddInstanceKeepingId(int32_t id, int32_t objectIndex, double x, double y);
    void PurgeDestroyed();
    void ApplyDeactivation();
    void SortByDepth();
    void Clear();
    // Rebuilds the exact and family lists from the instance list.
    void BuildLists();

    // The active instances of exactly that object / of it and its descendants, in
    // instance-list order; empty for an index that names no object slot.
    const std::vector<CInstance*>& Exact(int32_t objectIndex) const;
    const std::vector<CInstance*>& Family(int32_t objectIndex) const;

private:
    void Enter(CInstance* instance);

    std::vector<std::vector<CInstance*>> exact_;
    std::vector<std::vector<CInstance*>> family_;
};

// Grows whenever a room's object lists are rebuilt, so that an index over them knows
// when its positions no longer hold.
uint64_t ListsVersion();
// While a log is set, every instance whose bounding box is computed is appended to it,
// so that an index over boxes can follow the boxes that change under it.
void SetBoxChangeLog(std::vector<CInstance*>* log);

// The current room's lists; none before a room is entered.
CRoomInstances* CurrentInstances();
void SetCurrentInstances(CRoomInstances* lists);

// The current room's active instances in creation order. Without a current room, a
// stand-alone list that tests may fill with instances they own.
std::vector<CInstance*>& RoomInstances();

// No current room, an empty stand-alone instance list and no parent look-up.
void ResetInstances();

// The instance with this id through the two-entry position cache; null when there is
// none. Reads also skip a destroyed instance.
CInstance* FindInstanceById(int32_t id, bool forRead);

// An object's parent index, or a negative value. Without a lookup installed, objects
// are those of the game's resources.
using ObjectParentLookup = int32_t (*)(int32_t objectIndex);
void SetObjectParentLookup(ObjectParentLookup lookup);

// True when the instance's object is `objectIndex` or has it as an ancestor.
bool InstanceInFamily(const CInstance& instance, int32_t objectIndex);

// The 51 per-instance built-in variables, in their fixed order; registered after the
// game-wide ones.
std::span<const VariableDef> InstanceVariables();

// Hands the language the instances it reaches by id, by object and through `all`, and
// its blank instances (SetInstanceAccess); done once at start-up.
void InstallInstanceAccess();

// Real-to-integer conversion of the runtime: nearest, halves to even, within int32.
int32_t RoundInt(double value);

// The direction from the first point to the second in degrees, 0 .. 360 (0 when they
// coincide), as `point_direction` answers and the planners turn.
double PointDirection(double x1, double y1, double x2, double y2);

}  // namespace quillon
