/*
 * Keeps the instances of a room: the record of one instance with its derived motion and bounding
 * box, the lists that hold instances and index them by object, and the table through which scripts
 * read and write the built-in variables. A script's write goes from the table to a setter, which
 * updates whatever depends on the value. Adding an instance enters it in the lists at once, while
 * destruction, deactivation and depth changes only mark the record until a later pass applies
 * them. The current room's lists, the lookup cache, the parent lookup and the box log are shared
 * by the whole program.
 */
#include "runtime/Instance_Class.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <limits>
#include <numbers>
#include <type_traits>

#include "code/Code_Variable.h"
#include "resources/Object_Main.h"
#include "resources/Room_Main.h"
#include "resources/Sprite_Main.h"
#include "support/Support_Stream.h"

namespace quillon {

namespace {
// Positions in the current instance list, not pointers. FindInstanceById checks the id at a
// position before using it, so a position left stale by a sort or purge costs a search but cannot
// give a wrong instance.
struct InstanceCache {
    size_t last = 0;
    size_t previous = 0;
};

// Each of these accessors keeps its variable as a function-local static, which is initialised on
// first use and so does not depend on the start-up order of other source files.
InstanceCache& Cache() {
    static InstanceCache cache;
    return cache;
}

// Null means that parents come from the object resources; a lookup set here replaces them for the
// family lists as well as for InstanceInFamily.
ObjectParentLookup& ParentLookup() {
    static ObjectParentLookup lookup = nullptr;
    return lookup;
}

// A parent index that names no existing object counts as no parent, so the chain ends there with
// -1.
int32_t ResourceParent(int32_t objectIndex) {
    const CObject* object = Objects().Get(objectIndex);
    return object && Objects().Exists(object->parent_index) ? object->parent_index : -1;
}

int32_t ParentOf(int32_t objectIndex) {
    return ParentLookup() ? ParentLookup()(objectIndex) : ResourceParent(objectIndex);
}

// Parent chains come from game data; a cycle must not hang the search.
constexpr int kMaxAncestors = 100000;

// Raised whenever BuildLists runs, so a holder of list positions can notice that they may have
// moved. Adding an instance only appends and leaves the number alone.
uint64_t& Lists() {
    static uint64_t version = 0;
    return version;
}

// While a log is set, ComputeBoundingBox appends the instance at each call, even if the box comes
// out the same, so one instance can appear several times. Null switches logging off.
std::vector<CInstance*>*& BoxLog() {
    static std::vector<CInstance*>* log = nullptr;
    return log;
}

CRoomInstances*& Current() {
    static CRoomInstances* lists = nullptr;
    return lists;
}

constexpr double kRadians = std::numbers::pi / 180.0;

// Motion values within 0.0001 of an integer become that integer, so that a speed of 2
// at direction 90 gives an hspeed of exactly 0 (never -0, which would show as "-0").
double SnapToInteger(double value) {
    // Adding 0.0 turns a rounded -0.0 into +0.0. For example 1.99995 becomes 2, while 1.9998 is
    // too far away and stays as it is.
    const double nearest = std::round(value) + 0.0;
    return std::fabs(value - nearest) < 0.0001 ? nearest : value;
}

// Lets Exact and Family return a reference even for an object index that has no list.
const std::vector<CInstance*>& EmptyList() {
    static const std::vector<CInstance*> empty;
    return empty;
}
}  // namespace

// Values beyond the 32-bit range stick at its ends instead of wrapping: 3000000000 gives
// 2147483647.
int32_t RoundInt(double value) {
    const int64_t rounded = RoundToInt(value);
    return static_cast<int32_t>(std::clamp<int64_t>(rounded, std::numeric_limits<int32_t>::min(),
                                                    std::numeric_limits<int32_t>::max()));
}

// Degrees run counterclockwise from the right while y grows downwards, so the angle from atan2 has
// to be mirrored. From (0,0) to (1,1) atan2 gives 45 and the result is 315; to (1,-1) it gives -45
// and the result is 45.
double PointDirection(double x1, double y1, double x2, double y2) {
    const double dx = x2 - x1;
    const double dy = y2 - y1;
    if (dx != 0) {
        const double a = std::atan2(dy, dx) * 180 / std::numbers::pi;
        return a > 0 ? 360 - a : -a;
    }
    // Straight down is 270 and straight up is 90, given exactly without trigonometry; two equal
    // points give 0.
    if (dy > 0) return 270;
    if (dy < 0) return 90;
    return 0;
}

// ---------------------------------------------------------------------------------
// Record operations

void CInstance::Create(int32_t newId, int32_t objectIndex, double newX, double newY) {
    // The object is applied first, while position, scale and angle still hold old values, so the
    // box computed inside is provisional. The call at the end of Create computes the one that
    // counts.
    SetObject(objectIndex);
    id = newId;
    image_index = 0;
    image_speed = 1;
    image_xscale = image_yscale = 1;
    image_angle = 0;
    image_alpha = 1;
    image_blend = 0xFFFFFF;
    x = xstart = xprevious = newX;
    y = ystart = yprevious = newY;
    direction = speed = friction = gravity = hspeed = vspeed = 0;
    gravity_direction = 270;
    alarm.fill(-1);
    core.locals.Clear();
    core.destroyed = deactivated = false;
    path_index = -1;
    path_position = path_positionprevious = path_speed = path_orientation = 0;
    path_scale = 1;
    path_endaction = 0;
    path_xstart = path_ystart = 0;
    timeline_index = -1;
    timeline_position = 0;
    timeline_speed = 1;
    timeline_running = timeline_loop = false;
    creation_code.clear();
    ComputeBoundingBox();
}

// For an index without an object only the index and the null pointer are stored; sprite, mask,
// depth and flags keep their former values. The room lists are not touched, so an instance already
// entered stays under its old object until BuildLists runs.
void CInstance::SetObject(int32_t objectIndex) {
    object_index = objectIndex;
    object = Objects().Get(objectIndex);
    if (!object) return;
    SetSprite(object->sprite_index);
    mask_index = object->mask_index;
    depth = object->depth;
    solid = object->solid;
    visible = object->visible;
    persistent = object->persistent;
    // SetSprite computed the box with the previous mask, so it has to be computed again now that
    // mask_index has changed.
    ComputeBoundingBox();
}

// Copies the id too, so the copy answers to the same id as its source. The box is taken over as it
// stands, without a recomputation or a log entry. A field added to the record needs a line here,
// and one in Save and Load if it is to be stored.
void CInstance::CopyFrom(const CInstance& source) {
    if (&source == this) return;
    id = source.id;
    sprite_index = source.sprite_index;
    image_index = source.image_index;
    image_speed = source.image_speed;
    image_xscale = source.image_xscale;
    image_yscale = source.image_yscale;
    image_angle = source.image_angle;
    image_alpha = source.image_alpha;
    image_blend = source.image_blend;
    mask_index = source.mask_index;
    depth = source.depth;
    x = source.x;
    y = source.y;
    xstart = source.xstart;
    ystart = source.ystart;
    xprevious = source.xprevious;
    yprevious = source.yprevious;
    direction = source.direction;
    speed = source.speed;
    friction = source.friction;
    gravity_direction = source.gravity_direction;
    gravity = source.gravity;
    hspeed = source.hspeed;
    vspeed = source.vspeed;
    bbox_left = source.bbox_left;
    bbox_top = source.bbox_top;
    bbox_right = source.bbox_right;
    bbox_bottom = source.bbox_bottom;
    visible = source.visible;
    solid = source.solid;
    persistent = source.persistent;
    object_index = source.object_index;
    object = source.object;
    alarm = source.alarm;
    core.locals.Assign(source.core.locals);
    core.destroyed = source.core.destroyed;
    deactivated = source.deactivated;
    path_index = source.path_index;
    path_position = source.path_position;
    path_positionprevious = source.path_positionprevious;
    path_speed = source.path_speed;
    path_scale = source.path_scale;
    path_orientation = source.path_orientation;
    path_endaction = source.path_endaction;
    path_xstart = source.path_xstart;
    path_ystart = source.path_ystart;
    timeline_index = source.timeline_index;
    timeline_position = source.timeline_position;
    timeline_speed = source.timeline_speed;
    timeline_running = source.timeline_running;
    timeline_loop = source.timeline_loop;
    creation_code = source.creation_code;
}

// An unchanged position returns early, which spares the recomputation and keeps the instance out
// of the box log.
void CInstance::SetPosition(double newX, double newY) {
    if (newX == x && newY == y) return;
    x = newX;
    y = newY;
    ComputeBoundingBox();
}

void CInstance::SetSprite(int32_t index) {
    sprite_index = index;
    const CSprite* sprite = Sprites().Get(index);
    const int32_t count = sprite ? sprite->SubimageCount() : 0;
    // A sub-image beyond the new sprite's last one starts again at 0: index 5.5 with 4 sub-images
    // becomes 0, while 3.9 is kept. Without a sprite the count is 0, so an index of 0 or more is
    // reset.
    if (std::floor(image_index) >= count) image_index = 0;
    ComputeBoundingBox();
}

void CInstance::SetMask(int32_t index) {
    mask_index = index;
    ComputeBoundingBox();
}

void CInstance::SetXScale(double value) {
    if (value == image_xscale) return;
    image_xscale = value;
    ComputeBoundingBox();
}

void CInstance::SetYScale(double value) {
    if (value == image_yscale) return;
    image_yscale = value;
    ComputeBoundingBox();
}

void CInstance::SetAngle(double value) {
    if (value == image_angle) return;
    image_angle = value;
    ComputeBoundingBox();
}

// Called after hspeed or vspeed has changed. With no horizontal part the direction is set exactly,
// and an instance at rest gets direction 0.
void CInstance::DeriveSpeedAndDirection() {
    if (hspeed == 0) {
        direction = vspeed > 0 ? 270 : vspeed < 0 ? 90 : 0;
    } else {
        const double a = std::atan2(vspeed, hspeed) * 180.0 / std::numbers::pi;
        direction = a > 0 ? 360 - a : -a;
    }
    direction = SnapToInteger(direction);
    // Snapping can produce a full 360, for instance from 359.99995; this step brings it back to 0
    // so that the direction stays below 360.
    direction -= 360 * std::floor(direction / 360);
    speed = SnapToInteger(std::sqrt(hspeed * hspeed + vspeed * vspeed));
}

// The opposite way, from speed and direction to the components. vspeed takes a minus sign because
// y grows downwards: speed 2 at direction 90 gives hspeed 0 and vspeed -2.
void CInstance::DeriveComponents() {
    hspeed = SnapToInteger(std::cos(direction * kRadians) * speed);
    vspeed = SnapToInteger(-std::sin(direction * kRadians) * speed);
}

// The early return matters for an instance at rest. After its speed is set to 0 at direction 45,
// hspeed is already 0, and assigning 0 again keeps the 45; deriving anew would turn it into 0.
void CInstance::SetHspeed(double value) {
    if (value == hspeed) return;
    hspeed = value;
    DeriveSpeedAndDirection();
}

void CInstance::SetVspeed(double value) {
    if (value == vspeed) return;
    vspeed = value;
    DeriveSpeedAndDirection();
}

void CInstance::SetSpeed(double value) {
    if (value == speed) return;
    speed = value;
    DeriveComponents();
}

void CInstance::SetDirection(double value) {
    if (value == direction) return;
    // Wraps into one turn: -90 becomes 270 and 450 becomes 90. The speed is kept and only the
    // components follow.
    direction = value - 360 * std::floor(value / 360);
    DeriveComponents();
}

// Adds a vector to the present motion. Moving right at speed 3 and adding speed 4 at direction 90
// gives hspeed 3 and vspeed -4, hence speed 5 at about 53.13 degrees. The components themselves
// are not snapped here.
void CInstance::AddMotion(double d, double s) {
    hspeed += std::cos(d * kRadians) * s;
    vspeed -= std::sin(d * kRadians) * s;
    DeriveSpeedAndDirection();
}

// An index outside the array reads as -1, the value Create gives every alarm, and SetAlarm ignores
// such an index.
int32_t CInstance::Alarm(int64_t i) const {
    return i >= 0 && i < kAlarmCount ? alarm[static_cast<size_t>(i)] : -1;
}

void CInstance::SetAlarm(int64_t i, int32_t value) {
    if (i >= 0 && i < kAlarmCount) alarm[static_cast<size_t>(i)] = value;
}

// A negative mask_index means that the instance's own sprite serves as its mask. A mask index of 0
// or more is final: if no such sprite exists, the instance's own sprite is not tried instead.
const CSprite* CInstance::MaskSprite() const {
    return Sprites().Get(mask_index >= 0 ? mask_index : sprite_index);
}

// Must run after each change to position, scale, angle, sprite or mask, which is why those fields
// have setters. The edges are whole pixels and inclusive on both sides.
void CInstance::ComputeBoundingBox() {
    if (BoxLog()) BoxLog()->push_back(this);
    const CSprite* sprite = MaskSprite();
    if (!sprite) {
        bbox_left = bbox_top = bbox_right = bbox_bottom = kNoBoundingBox;
        return;
    }
    const double ox = sprite->origin_x, oy = sprite->origin_y;
    const double sx = image_xscale, sy = image_yscale;
    if (image_angle == 0) {
        bbox_left = RoundInt((sprite->bbox_left - ox) * sx + x);
        // The right edge is inclusive, so 1 is added before scaling and taken off afterwards. With
        // edges 0 and 31, origin 16, scale 1 and x 100 the box runs from 84 to 115; scale 2 gives
        // 68 to 131, exactly twice as wide.
        bbox_right = RoundInt((sprite->bbox_right - ox + 1) * sx + x - 1);
        // A negative scale mirrors the box and puts the edges in reverse order: scale -1 in the
        // same example gives 116 and 83, which are swapped.
        if (bbox_right < bbox_left) std::swap(bbox_left, bbox_right);
        bbox_top = RoundInt((sprite->bbox_top - oy) * sy + y);
        bbox_bottom = RoundInt((sprite->bbox_bottom - oy + 1) * sy + y - 1);
        if (bbox_bottom < bbox_top) std::swap(bbox_top, bbox_bottom);
        return;
    }
    const double L = sprite->bbox_left, R = sprite->bbox_right;
    const double T = sprite->bbox_top, B = sprite->bbox_bottom;
    // Scaled edges relative to the origin: g and o are the horizontal ones, r and c the vertical
    // ones.
    const double g = (std::min(L, R) - ox) * sx, o = (std::max(L, R) - ox + 1) * sx - 1;
    const double r = (std::min(T, B) - oy) * sy, c = (std::max(T, B) - oy + 1) * sy - 1;
    const double u = std::cos(image_angle * kRadians), s = std::sin(image_angle * kRadians);
    // A rotated point lies at u*px + s*py across and u*py - s*px down. The two terms vary
    // independently, so their separate extremes add up to the extreme over all four corners. At 90
    // degrees, with edges 0 to 31 across and 0 to 15 down, the box spans x to x+15 and y-31 to y.
    bbox_left = RoundInt(x + std::min(u * g, u * o) + std::min(s * r, s * c));
    bbox_right = RoundInt(x + std::max(u * g, u * o) + std::max(s * r, s * c));
    bbox_top = RoundInt(y + std::min(u * r, u * c) - std::max(s * g, s * o));
    bbox_bottom = RoundInt(y + std::max(u * r, u * c) - std::min(s * g, s * o));
}

// The stream carries no field names, so Load must read the same fields in the same order and with
// the same types. Note that the box goes left, right, top, bottom.
void CInstance::Save(CStream& stream) const {
    stream.WriteInteger(id);
    stream.WriteInteger(sprite_index);
    for (double v : {image_index, image_speed, image_xscale, image_yscale, image_angle, image_alpha}) {
        stream.WriteDouble(v);
    }
    stream.WriteInteger(static_cast<int32_t>(image_blend));
    stream.WriteInteger(mask_index);
    for (double v : {depth, x, y, xstart, ystart, xprevious, yprevious, direction, speed, friction,
                     gravity_direction, gravity, hspeed, vspeed}) {
        stream.WriteDouble(v);
    }
    for (int32_t v : {bbox_left, bbox_right, bbox_top, bbox_bottom}) stream.WriteInteger(v);
    for (bool v : {visible, solid, persistent}) stream.WriteBoolean(v);
    stream.WriteInteger(object_index);
    for (int32_t v : alarm) stream.WriteInteger(v);
    stream.WriteBoolean(core.destroyed);
    stream.WriteBoolean(deactivated);
    stream.WriteInteger(path_index);
    for (double v : {path_position, path_positionprevious, path_speed, path_scale, path_orientation}) {
        stream.WriteDouble(v);
    }
    stream.WriteInteger(path_endaction);
    stream.WriteDouble(path_xstart);
    stream.WriteDouble(path_ystart);
    stream.WriteInteger(timeline_index);
    stream.WriteDouble(timeline_position);
    stream.WriteDouble(timeline_speed);
    stream.WriteBoolean(timeline_running);
    stream.WriteBoolean(timeline_loop);
    stream.WriteString(creation_code);
    core.locals.WriteToStream(stream);
}

void CInstance::Load(CStream& stream) {
    id = stream.ReadInteger();
    sprite_index = stream.ReadInteger();
    for (double* v : {&image_index, &image_speed, &image_xscale, &image_yscale, &image_angle, &image_alpha}) {
        *v = stream.ReadDouble();
    }
    image_blend = static_cast<uint32_t>(stream.ReadInteger());
    mask_index = stream.ReadInteger();
    for (double* v : {&depth, &x, &y, &xstart, &ystart, &xprevious, &yprevious, &direction, &speed,
                      &friction, &gravity_direction, &gravity, &hspeed, &vspeed}) {
        *v = stream.ReadDouble();
    }
    for (int32_t* v : {&bbox_left, &bbox_right, &bbox_top, &bbox_bottom}) *v = stream.ReadInteger();
    for (bool* v : {&visible, &solid, &persistent}) *v = stream.ReadBoolean();
    object_index = stream.ReadInteger();
    // The object pointer is not stored but looked up again from the index, so the objects must be
    // loaded before the instances.
    object = Objects().Get(object_index);
    for (int32_t& v : alarm) v = stream.ReadInteger();
    core.destroyed = stream.ReadBoolean();
    deactivated = stream.ReadBoolean();
    path_index = stream.ReadInteger();
    for (double* v : {&path_position, &path_positionprevious, &path_speed, &path_scale, &path_orientation}) {
        *v = stream.ReadDouble();
    }
    path_endaction = stream.ReadInteger();
    path_xstart = stream.ReadDouble();
    path_ystart = stream.ReadDouble();
    timeline_index = stream.ReadInteger();
    timeline_position = stream.ReadDouble();
    timeline_speed = stream.ReadDouble();
    timeline_running = stream.ReadBoolean();
    timeline_loop = stream.ReadBoolean();
    creation_code = stream.ReadString();
    core.locals.ReadFromStream(stream);
}

// ---------------------------------------------------------------------------------
// Room lists

CRoomInstances::~CRoomInstances() { Clear(); }

// The lists own their instances, active and deactivated alike. Pointers to them held elsewhere are
// invalid after this.
void CRoomInstances::Clear() {
    for (CInstance* instance : instances) delete instance;
    for (CInstance* instance : deactivated) delete instance;
    instances.clear();
    deactivated.clear();
    exact_.clear();
    family_.clear();
}

// Ids rise by one from a shared counter. At the largest 32-bit value there is no next id, and
// AddInstance then returns null without creating anything.
std::optional<int32_t> NextInstanceId() {
    int32_t& last = IdCounters().last_instance_id;
    if (last == std::numeric_limits<int32_t>::max()) return std::nullopt;
    return ++last;
}

CInstance* CRoomInstances::AddInstance(int32_t objectIndex, double x, double y) {
    const std::optional<int32_t> id = NextInstanceId();
    return id ? AddInstanceWithId(*id, objectIndex, x, y) : nullptr;
}

CInstance* CRoomInstances::AddInstanceKeepingId(int32_t id, int32_t objectIndex, double x, double y) {
    // The result is dropped on purpose of the call's effect: the counter moves on although the
    // instance gets the given id. With the counter exhausted the instance is still added.
    NextInstanceId();
    return AddInstanceWithId(id, objectIndex, x, y);
}

CInstance* CRoomInstances::AddInstanceWithId(int32_t id, int32_t objectIndex, double x, double y) {
    auto* instance = new CInstance();
    instance->Create(id, objectIndex, x, y);
    instances.push_back(instance);
    Enter(instance);
    return instance;
}

// Files the instance under its own object and under that object and each ancestor. If object 5 has
// parent 2, an instance of 5 appears in exact_[5], family_[5] and family_[2].
void CRoomInstances::Enter(CInstance* instance) {
    const size_t slots = static_cast<size_t>(std::max(Objects().Count(), 0));
    if (exact_.size() < slots) exact_.resize(slots);
    if (family_.size() < slots) family_.resize(slots);
    int32_t object = instance->object_index;
    // An instance whose object index is out of range stays in the main list but can't be found
    // through Exact or Family.
    if (object < 0 || static_cast<size_t>(object) >= slots) return;
    exact_[static_cast<size_t>(object)].push_back(instance);
    // A damaged parent chain that loops ends after visiting every object once.
    for (size_t step = 0; object >= 0 && static_cast<size_t>(object) < slots && step < slots; ++step) {
        family_[static_cast<size_t>(object)].push_back(instance);
        object = ParentOf(object);
    }
}

// Rebuilds both indexes in the order of the main list. Needed after anything that removes,
// reorders or changes the object of instances.
void CRoomInstances::BuildLists() {
    ++Lists();
    exact_.clear();
    family_.clear();
    for (CInstance* instance : instances) Enter(instance);
}

// Destroyed instances remain in the list, and pointers to them valid, until this pass deletes
// them. The survivors keep their order, and only the active list is examined.
void CRoomInstances::PurgeDestroyed() {
    const auto kept = std::stable_partition(instances.begin(), instances.end(),
                                            [](const CInstance* i) { return !i->core.destroyed; });
    if (kept == instances.end()) return;
    for (auto it = kept; it != instances.end(); ++it) delete *it;
    instances.erase(kept, instances.end());
    BuildLists();
}

// Moves instances between the two lists according to their flags. Reactivated ones go to the end
// of the active list whatever their depth, so drawing order by depth needs SortByDepth afterwards.
// If no instance changes sides, the lists and their version stay untouched.
void CRoomInstances::ApplyDeactivation() {
    std::vector<CInstance*> stillActive, nowInactive, stillInactive, nowActive;
    for (CInstance* instance : instances) (instance->deactivated ? nowInactive : stillActive).push_back(instance);
    for (CInstance* instance : deactivated) (instance->deactivated ? stillInactive : nowActive).push_back(instance);
    if (nowInactive.empty() && nowActive.empty()) return;
    stillActive.insert(stillActive.end(), nowActive.begin(), nowActive.end());
    stillInactive.insert(stillInactive.end(), nowInactive.begin(), nowInactive.end());
    instances = std::move(stillActive);
    deactivated = std::move(stillInactive);
    BuildLists();
}

void CRoomInstances::SortByDepth() {
    // Looks for a neighbour pair in the wrong order first; an ordered list is left alone, so
    // neither the indexes nor the version change.
    const bool ordered = std::adjacent_find(instances.begin(), instances.end(), [](const CInstance* a, const CInstance* b) {
                             return b->depth > a->depth;
                         }) == instances.end();
    if (ordered) return;
    // Larger depth first; equal depths keep their order.
    std::stable_sort(instances.begin(), instances.end(),
                     [](const CInstance* a, const CInstance* b) { return a->depth > b->depth; });
    BuildLists();
}

// The reference is to the live list, which grows when an instance is added and is emptied by a
// rebuild, so a loop that may cause either should work on a copy.
const std::vector<CInstance*>& CRoomInstances::Exact(int32_t objectIndex) const {
    if (objectIndex < 0 || static_cast<size_t>(objectIndex) >= exact_.size()) return EmptyList();
    return exact_[static_cast<size_t>(objectIndex)];
}

const std::vector<CInstance*>& CRoomInstances::Family(int32_t objectIndex) const {
    if (objectIndex < 0 || static_cast<size_t>(objectIndex) >= family_.size()) return EmptyList();
    return family_[static_cast<size_t>(objectIndex)];
}

uint64_t ListsVersion() { return Lists(); }

void SetBoxChangeLog(std::vector<CInstance*>* log) { BoxLog() = log; }

CRoomInstances* CurrentInstances() { return Current(); }

// The cached positions describe the former list, so they start afresh with the new one.
void SetCurrentInstances(CRoomInstances* lists) {
    Current() = lists;
    Cache() = InstanceCache{};
}

// With no room set, a stand-alone list takes the place of the room's, so callers always get a
// list.
std::vector<CInstance*>& RoomInstances() {
    static std::vector<CInstance*> standAlone;
    return Current() ? Current()->instances : standAlone;
}

// Tries the two remembered positions before searching. When a script alternates between instances
// at positions 3 and 7, both stay remembered and neither needs a search. With forRead a destroyed
// instance counts as missing; otherwise it is still found until it is purged.
CInstance* FindInstanceById(int32_t id, bool forRead) {
    const std::vector<CInstance*>& list = RoomInstances();
    InstanceCache& cache = Cache();
    auto matches = [&](size_t position) {
        return position < list.size() && list[position]->id == id &&
               !(forRead && list[position]->core.destroyed);
    };
    if (matches(cache.last)) return list[cache.last];
    if (matches(cache.previous)) return list[cache.previous];
    cache.previous = cache.last;
    // Searches from the end, so among instances with the same id the one added last is found.
    for (size_t i = list.size(); i-- > 0;) {
        if (list[i]->id == id) {
            cache.last = i;
            return forRead && list[i]->core.destroyed ? nullptr : list[i];
        }
    }
    return nullptr;
}

void SetObjectParentLookup(ObjectParentLookup lookup) { ParentLookup() = lookup; }

// Climbs the parent chain instead of using the family lists, so it also works for an instance that
// is in no list. The instance's own object counts as part of the family, and a negative
// objectIndex never matches.
bool InstanceInFamily(const CInstance& instance, int32_t objectIndex) {
    int32_t object = instance.object_index;
    for (int step = 0; object >= 0 && step < kMaxAncestors; ++step) {
        if (object == objectIndex) return true;
        object = ParentOf(object);
    }
    return false;
}

// ---------------------------------------------------------------------------------
// Built-in instance variables

namespace {
// Numbers and flags alike reach the script as a real; a flag reads as 1 or 0.
template <auto Field>
bool Get(CInstance* instance, int64_t, RValue& out) {
    out = static_cast<double>(instance->*Field);
    return true;
}

// For fields on which neither the box nor the motion depends. A new depth takes effect on the list
// order only at the next SortByDepth.
template <auto Field>
bool SetPlain(CInstance* instance, int64_t, const RValue& value) {
    instance->*Field = value.real();
    return true;
}

// Flags are true when the value rounded to the nearest integer is greater than 0.5.
template <auto Field>
bool SetFlag(CInstance* instance, int64_t, const RValue& value) {
    instance->*Field = RoundToInt(value.real()) > 0;
    return true;
}

// Rounds and limits to the signed 32-bit range first, then converts to the field's own type.
template <auto Field>
bool SetInteger(CInstance* instance, int64_t, const RValue& value) {
    instance->*Field = static_cast<std::remove_reference_t<decltype(instance->*Field)>>(RoundInt(value.real()));
    return true;
}

// For fields with dependants: the setter brings the bounding box or the other motion values up to
// date, which a plain store would leave stale.
template <void (CInstance::*Setter)(double)>
bool SetThrough(CInstance* instance, int64_t, const RValue& value) {
    (instance->*Setter)(value.real());
    return true;
}

template <void (CInstance::*Setter)(int32_t)>
bool SetThroughInteger(CInstance* instance, int64_t, const RValue& value) {
    (instance->*Setter)(RoundInt(value.real()));
    return true;
}

bool SetX(CInstance* instance, int64_t, const RValue& value) {
    instance->SetPosition(value.real(), instance->y);
    return true;
}

bool SetY(CInstance* instance, int64_t, const RValue& value) {
    instance->SetPosition(instance->x, value.real());
    return true;
}

// alarm[i]: an index outside 0..11 means alarm 0.
int64_t AlarmIndex(int64_t index) { return index >= 0 && index < kAlarmCount ? index : 0; }

bool GetAlarm(CInstance* instance, int64_t index, RValue& out) {
    out = static_cast<double>(instance->Alarm(AlarmIndex(index)));
    return true;
}

// Because AlarmIndex maps a bad index to 0, writing alarm[12] sets alarm 0 rather than being
// ignored by SetAlarm.
bool SetAlarmVariable(CInstance* instance, int64_t index, const RValue& value) {
    instance->SetAlarm(AlarmIndex(index), RoundInt(value.real()));
    return true;
}

// image_single has no field: -1 while the animation runs, else the frozen sub-image.
bool GetImageSingle(CInstance* instance, int64_t, RValue& out) {
    out = instance->image_speed != 0 ? -1.0 : instance->image_index;
    return true;
}

// A value of 0 or more freezes the animation at that sub-image. A negative one lets it run at
// speed 1 from the present sub-image, whatever the speed was before.
bool SetImageSingle(CInstance* instance, int64_t, const RValue& value) {
    if (value.real() >= 0) {
        instance->image_index = value.real();
        instance->image_speed = 0;
    } else {
        instance->image_speed = 1;
    }
    return true;
}

enum class SpriteMeasure { kNumber, kWidth, kHeight, kXOffset, kYOffset };

// Measures the instance's sprite, not its mask, and gives 0 without a sprite. Sizes and offsets
// carry the sign of the scale: width 32 at xscale -2 reads as -64.
template <SpriteMeasure Measure>
bool GetSpriteMeasure(CInstance* instance, int64_t, RValue& out) {
    const CSprite* sprite = Sprites().Get(instance->sprite_index);
    double value = 0;
    if (sprite) {
        switch (Measure) {
            case SpriteMeasure::kNumber: value = sprite->SubimageCount(); break;
            case SpriteMeasure::kWidth: value = sprite->Width() * instance->image_xscale; break;
            case SpriteMeasure::kHeight: value = sprite->Height() * instance->image_yscale; break;
            case SpriteMeasure::kXOffset: value = sprite->origin_x * instance->image_xscale; break;
            case SpriteMeasure::kYOffset: value = sprite->origin_y * instance->image_yscale; break;
        }
    }
    out = value;
    return true;
}

template <auto Field>
bool SetClamped(CInstance* instance, int64_t, const RValue& value) {
    instance->*Field = std::clamp(value.real(), 0.0, 1.0);
    return true;
}

// Name, getter and setter of each variable; a null setter marks one that has no way to be written.
// A field that the box or the motion depends on must go through its CInstance setter here.
const VariableDef kInstanceVariables[] = {
    {"x", Get<&CInstance::x>, SetX},
    {"y", Get<&CInstance::y>, SetY},
    {"xprevious", Get<&CInstance::xprevious>, SetPlain<&CInstance::xprevious>},
    {"yprevious", Get<&CInstance::yprevious>, SetPlain<&CInstance::yprevious>},
    {"xstart", Get<&CInstance::xstart>, SetPlain<&CInstance::xstart>},
    {"ystart", Get<&CInstance::ystart>, SetPlain<&CInstance::ystart>},
    {"hspeed", Get<&CInstance::hspeed>, SetThrough<&CInstance::SetHspeed>},
    {"vspeed", Get<&CInstance::vspeed>, SetThrough<&CInstance::SetVspeed>},
    {"direction", Get<&CInstance::direction>, SetThrough<&CInstance::SetDirection>},
    {"speed", Get<&CInstance::speed>, SetThrough<&CInstance::SetSpeed>},
    {"friction", Get<&CInstance::friction>, SetPlain<&CInstance::friction>},
    {"gravity", Get<&CInstance::gravity>, SetPlain<&CInstance::gravity>},
    {"gravity_direction", Get<&CInstance::gravity_direction>, SetPlain<&CInstance::gravity_direction>},
    {"object_index", Get<&CInstance::object_index>, nullptr},
    {"id", Get<&CInstance::id>, nullptr},
    {"alarm", GetAlarm, SetAlarmVariable},
    {"solid", Get<&CInstance::solid>, SetFlag<&CInstance::solid>},
    {"visible", Get<&CInstance::visible>, SetFlag<&CInstance::visible>},
    {"persistent", Get<&CInstance::persistent>, SetFlag<&CInstance::persistent>},
    {"depth", Get<&CInstance::depth>, SetPlain<&CInstance::depth>},
    {"bbox_left", Get<&CInstance::bbox_left>, nullptr},
    {"bbox_right", Get<&CInstance::bbox_right>, nullptr},
    {"bbox_top", Get<&CInstance::bbox_top>, nullptr},
    {"bbox_bottom", Get<&CInstance::bbox_bottom>, nullptr},
    {"sprite_index", Get<&CInstance::sprite_index>, SetThroughInteger<&CInstance::SetSprite>},
    {"image_index", Get<&CInstance::image_index>, SetPlain<&CInstance::image_index>},
    {"image_single", GetImageSingle, SetImageSingle},
    {"image_number", GetSpriteMeasure<SpriteMeasure::kNumber>, nullptr},
    {"sprite_width", GetSpriteMeasure<SpriteMeasure::kWidth>, nullptr},
    {"sprite_height", GetSpriteMeasure<SpriteMeasure::kHeight>, nullptr},
    {"sprite_xoffset", GetSpriteMeasure<SpriteMeasure::kXOffset>, nullptr},
    {"sprite_yoffset", GetSpriteMeasure<SpriteMeasure::kYOffset>, nullptr},
    {"image_xscale", Get<&CInstance::image_xscale>, SetThrough<&CInstance::SetXScale>},
    {"image_yscale", Get<&CInstance::image_yscale>, SetThrough<&CInstance::SetYScale>},
    {"image_angle", Get<&CInstance::image_angle>, SetThrough<&CInstance::SetAngle>},
    {"image_alpha", Get<&CInstance::image_alpha>, SetPlain<&CInstance::image_alpha>},
    {"image_blend", Get<&CInstance::image_blend>, SetInteger<&CInstance::image_blend>},
    {"image_speed", Get<&CInstance::image_speed>, SetPlain<&CInstance::image_speed>},
    {"mask_index", Get<&CInstance::mask_index>, SetThroughInteger<&CInstance::SetMask>},
    {"path_index", Get<&CInstance::path_index>, nullptr},
    {"path_position", Get<&CInstance::path_position>, SetClamped<&CInstance::path_position>},
    {"path_positionprevious", Get<&CInstance::path_positionprevious>, SetClamped<&CInstance::path_positionprevious>},
    {"path_speed", Get<&CInstance::path_speed>, SetPlain<&CInstance::path_speed>},
    {"path_scale", Get<&CInstance::path_scale>, SetPlain<&CInstance::path_scale>},
    {"path_orientation", Get<&CInstance::path_orientation>, SetPlain<&CInstance::path_orientation>},
    {"path_endaction", Get<&CInstance::path_endaction>, SetInteger<&CInstance::path_endaction>},
    {"timeline_index", Get<&CInstance::timeline_index>, SetInteger<&CInstance::timeline_index>},
    {"timeline_position", Get<&CInstance::timeline_position>, SetPlain<&CInstance::timeline_position>},
    {"timeline_speed", Get<&CInstance::timeline_speed>, SetPlain<&CInstance::timeline_speed>},
    {"timeline_running", Get<&CInstance::timeline_running>, SetFlag<&CInstance::timeline_running>},
    {"timeline_loop", Get<&CInstance::timeline_loop>, SetFlag<&CInstance::timeline_loop>},
};
}  // namespace

std::span<const VariableDef> InstanceVariables() { return kInstanceVariables; }

// The language reads an instance through its first member.
static_assert(std::is_standard_layout_v<CInstance>);
static_assert(offsetof(CInstance, core) == 0);

// Gives the script side its access to instances. The entries are matched by position, so their
// order must follow the members of RInstanceAccess. An instance made by the fourth entry is in no
// list, and whoever asked for it must release it through the fifth.
void InstallInstanceAccess() {
    SetInstanceAccess(RInstanceAccess{
        FindInstanceById,
        RoomInstances,
        InstanceInFamily,
        []() { return new CInstance(); },
        [](CInstance* instance) { delete instance; },
    });
}

void ResetInstances() {
    // Detaching the room comes first, so that the next line empties the stand-alone list and not
    // the room's. That clearing drops the pointers without deleting the instances.
    SetCurrentInstances(nullptr);
    RoomInstances().clear();
    SetObjectParentLookup(nullptr);
}

}  // namespace quillon
