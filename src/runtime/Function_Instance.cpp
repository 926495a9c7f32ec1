/*
 * Gives game scripts their functions for finding, creating, changing, destroying, switching off
 * and moving instances. A script function rounds or thresholds its arguments, takes the instances
 * it concerns as a list, and writes its answer into the result. Creating goes through
 * CreateInstance, destroying through Destroy and changing object through ChangeInstance, which
 * also run the events in a fixed order. Destroying only sets a flag here, so lists already
 * collected must be checked for it while events run. The one piece of state kept in this code is
 * the random draw, which has to be handed over before move_random can move anything.
 */
#include "runtime/Function_Instance.h"

#include <cmath>
#include <limits>

#include "code/Code_Variable.h"
#include "debug/Code_Error.h"
#include "resources/Object_Main.h"
#include "resources/Sprite_Main.h"
#include "runtime/Event_Main.h"
#include "runtime/Instance_Class.h"
#include "runtime/Room_Main.h"
#include "runtime/Run_Handle_Collision.h"
#include "runtime/Run_Main.h"

namespace quillon {

namespace {
// The draw lives in a function-local static, so it exists from the first call on and reads as null
// until SetRandomDraw stores one.
RandomDrawFunction& Draw() {
    static RandomDrawFunction draw = nullptr;
    return draw;
}

constexpr double kNoone = -4;
// Starting bound for the nearest search. An instance 100000 or more away never beats it, so the
// search then answers kNoone.
constexpr double kNearestLimit = 100000;
// The distance reported when there is no other instance to measure to.
constexpr double kNoDistance = 1000000;

// Script numbers are rounded, not cut off, before they serve as an id, object or sprite number.
int32_t Int(const RValue& value) { return RoundInt(value.real()); }
// A script flag counts as true from 0.5 upwards, so 0.4 and every negative number are false.
bool Yes(const RValue& value) { return value.real() >= 0.5; }
double Id(const CInstance* instance) { return instance ? instance->id : kNoone; }

// ---------------------------------------------------------------------------------
// Finding and counting

void instance_find(CInstance* self, CInstance* other, int, RValue* args, RValue& result) {
    // The index counts from 0 in the order of the found list. With three instances found, 2 gives
    // the last one, while 3 or -1 gives kNoone.
    const std::vector<CInstance*> found = DesignatedInstances(self, other, Int(args[0]));
    const int64_t n = RoundToInt(args[1].real());
    result = n >= 0 && static_cast<size_t>(n) < found.size() ? Id(found[static_cast<size_t>(n)]) : kNoone;
}

void instance_exists(CInstance* self, CInstance* other, int, RValue* args, RValue& result) {
    result = DesignatedInstances(self, other, Int(args[0])).empty() ? 0.0 : 1.0;
}

void instance_number(CInstance* self, CInstance* other, int, RValue* args, RValue& result) {
    result = static_cast<double>(DesignatedInstances(self, other, Int(args[0])).size());
}

// The instance of `all` or of an object's family whose position is nearest to (or
// furthest from) the point; the earlier one wins a tie.
template <bool Nearest>
void ExtremeInstance(CInstance* self, CInstance* other, RValue* args, RValue& result) {
    const double x = args[0].real(), y = args[1].real();
    const int32_t designator = Int(args[2]);
    result = kNoone;
    // Only `all` and object numbers are searched. Any other negative designator and any single
    // instance id leave the answer at kNoone.
    if (designator != kScopeAll && (designator < 0 || designator >= kFirstInstanceId)) return;
    // The furthest search starts at -1 so that an instance exactly on the point, at distance 0,
    // can still win.
    double best = Nearest ? kNearestLimit : -1;
    for (CInstance* instance : DesignatedInstances(self, other, designator)) {
        const double d = std::hypot(instance->x - x, instance->y - y);
        if (Nearest ? d < best : d > best) {
            best = d;
            result = static_cast<double>(instance->id);
        }
    }
}

void instance_nearest(CInstance* self, CInstance* other, int, RValue* args, RValue& result) {
    ExtremeInstance<true>(self, other, args, result);
}

void instance_furthest(CInstance* self, CInstance* other, int, RValue* args, RValue& result) {
    ExtremeInstance<false>(self, other, args, result);
}

// The first designated instance whose shape contains the point.
void instance_position(CInstance* self, CInstance* other, int, RValue* args, RValue& result) {
    // Set before the search so that a miss is reported. position_meeting depends on this value to
    // tell a miss from a hit.
    result = kNoone;
    for (CInstance* instance : DesignatedInstances(self, other, Int(args[2]))) {
        if (PointIn(instance, true, args[0].real(), args[1].real())) {
            result = Id(instance);
            return;
        }
    }
}

// Runs instance_position into the same result, then turns the id or kNoone found there into 1 or
// 0.
void position_meeting(CInstance* self, CInstance* other, int, RValue* args, RValue& result) {
    instance_position(self, other, 3, args, result);
    result = result.real() == kNoone ? 0.0 : 1.0;
}

// The script passes only two arguments, so a local array supplies `all` as the third one that
// instance_position reads. The answer is the opposite of position_meeting.
void position_empty(CInstance* self, CInstance* other, int, RValue* args, RValue& result) {
    RValue query[3] = {args[0], args[1], RValue(double(kScopeAll))};
    position_meeting(self, other, 3, query, result);
    result = 1.0 - result.real();
}

// ---------------------------------------------------------------------------------
// Creating, changing and destroying

void ReportNoInstanceId() { ReportRuntimeError("Cannot create instance: no instance id is left.", false); }

// Scripts get 0 when nothing could be created, not the kNoone that the finding functions give.
void instance_create(CInstance*, CInstance*, int, RValue* args, RValue& result) {
    result = Id(CreateInstance(args[0].real(), args[1].real(), Int(args[2])));
    if (result.real() == kNoone) result = 0.0;
}

// Copies the calling instance at its own position. Without a current instance list it does nothing
// and leaves the result alone.
void instance_copy(CInstance* self, CInstance*, int, RValue* args, RValue& result) {
    CRoomInstances* lists = CurrentInstances();
    if (!lists) return;
    CInstance* copy = lists->AddInstance(self->object_index, self->x, self->y);
    if (!copy) return ReportNoInstanceId();
    // The new id is kept aside and written back after CopyFrom, so the copy ends up with its own
    // id whatever CopyFrom carries over. Two instances would otherwise risk answering to one id.
    const int32_t id = copy->id;
    copy->CopyFrom(*self);
    copy->id = id;
    // The create event runs only on request, and only after the copy has its variables and id.
    if (Yes(args[0])) PerformEvent(copy, copy, ev_create, 0);
    result = static_cast<double>(id);
}

// The destroy event runs first, while the instance is not yet marked. Afterwards only the flag is
// set and nothing is freed here, so the pointer can still be used by the caller's loop.
void Destroy(CInstance* instance) {
    PerformEvent(instance, instance, ev_destroy, 0);
    instance->core.destroyed = true;
}

void instance_destroy(CInstance* self, CInstance*, int, RValue*, RValue&) { Destroy(self); }

// False (after reporting) for an object that does not exist.
bool ChangeableInto(int32_t object) {
    if (Objects().Exists(object)) return true;
    ReportRuntimeError("Asking to change into non-existing object: " + std::to_string(object), false);
    return false;
}

// Replaces the instance by a new one of another object under the same id. The old object's destroy
// event runs before the state is copied, so changes that event makes to the variables are carried
// over. The caller has to check first that the object exists.
void ChangeInstance(CInstance* self, int32_t object, bool perform) {
    CRoomInstances* lists = CurrentInstances();
    if (!lists) return;
    if (perform) PerformEvent(self, self, ev_destroy, 0);
    // The new instance keeps the old one's id, variables and motion.
    CInstance* changed = lists->AddInstanceKeepingId(self->id, object, self->x, self->y);
    changed->CopyFrom(*self);
    // SetObject comes after CopyFrom because the copied state stems from the old object, and the
    // new object must have the last word.
    changed->SetObject(object);
    // Until the marked instance is removed, two instances carry this id. Marking the old one
    // before the create event means that code run there already sees it as destroyed.
    self->core.destroyed = true;
    if (perform) PerformEvent(changed, changed, ev_create, 0);
}

void instance_change(CInstance* self, CInstance*, int, RValue* args, RValue&) {
    const int32_t object = Int(args[0]);
    if (ChangeableInto(object)) ChangeInstance(self, object, Yes(args[1]));
}

// The live instances, present now, whose shape contains the point.
std::vector<CInstance*> InstancesAt(double x, double y) {
    // Collected in full before the callers act, because the events they run can create, destroy or
    // change instances.
    std::vector<CInstance*> found;
    for (CInstance* instance : RoomInstances()) {
        if (PointIn(instance, true, x, y)) found.push_back(instance);
    }
    return found;
}

void position_destroy(CInstance*, CInstance*, int, RValue* args, RValue&) {
    for (CInstance* instance : InstancesAt(args[0].real(), args[1].real())) {
        // The destroy event of an earlier instance may already have destroyed this one. Without
        // the check its own destroy event would run a second time.
        if (!instance->core.destroyed) Destroy(instance);
    }
}

void position_change(CInstance*, CInstance*, int, RValue* args, RValue&) {
    const int32_t object = Int(args[2]);
    // Checked once before the loop, so a wrong object number gives one report however many
    // instances lie at the point.
    if (!ChangeableInto(object)) return;
    // The replacements made by ChangeInstance are not in the collected list, so none of them is
    // changed again in the same call.
    for (CInstance* instance : InstancesAt(args[0].real(), args[1].real())) {
        if (!instance->core.destroyed) ChangeInstance(instance, object, Yes(args[3]));
    }
}

void instance_sprite(CInstance* self, CInstance*, int, RValue* args, RValue&) {
    const int32_t sprite = Int(args[0]);
    // An unknown sprite is reported and the instance keeps the sprite it has.
    if (!Sprites().Exists(sprite)) {
        ReportRuntimeError("Setting instance to non-existing sprite: " + std::to_string(sprite), false);
        return;
    }
    self->SetSprite(sprite);
}

// ---------------------------------------------------------------------------------
// Deactivation

// Marks instances of a list and moves them between the active and deactivated lists.
template <class Mark>
void ChangeActivation(const std::vector<CInstance*>& list, Mark mark) {
    CRoomInstances* lists = CurrentInstances();
    if (!lists) return;
    // The marks only set flags. The moving between lists happens once, after the loop, in
    // ApplyDeactivation.
    for (CInstance* instance : list) mark(instance);
    lists->ApplyDeactivation();
}

// Returns a copy, because ApplyDeactivation changes the room's own list. Without a room the copy
// is empty and nothing happens.
std::vector<CInstance*> ActiveList() {
    CRoomInstances* lists = CurrentInstances();
    return lists ? lists->instances : std::vector<CInstance*>{};
}

std::vector<CInstance*> DeactivatedList() {
    CRoomInstances* lists = CurrentInstances();
    return lists ? lists->deactivated : std::vector<CInstance*>{};
}

// Outside the rectangle: by the box when the instance has one, else by its position.
bool OutsideRegion(const CInstance* i, const RValue* args) {
    // The arguments are left, top, width and height. With 10, 20, 100, 50 the region runs to 110
    // and 70. A box whose right edge is 10 still touches it and is not outside, while one ending
    // at 9 is.
    const double left = args[0].real(), top = args[1].real();
    const double right = left + args[2].real(), bottom = top + args[3].real();
    if (i->HasBox()) return i->bbox_right < left || right < i->bbox_left || i->bbox_bottom < top || bottom < i->bbox_top;
    return i->x < left || i->x > right || i->y < top || i->y > bottom;
}

// Writes the flag for every active instance, so with the flag argument set the caller is the one
// instance left active.
void instance_deactivate_all(CInstance* self, CInstance*, int, RValue* args, RValue&) {
    const bool notMe = Yes(args[0]);
    ChangeActivation(ActiveList(), [&](CInstance* i) { i->deactivated = !(notMe && i == self); });
}

void instance_deactivate_object(CInstance* self, CInstance* other, int, RValue* args, RValue&) {
    ChangeActivation(DesignatedInstances(self, other, Int(args[0])), [](CInstance* i) { i->deactivated = true; });
}

void instance_deactivate_region(CInstance* self, CInstance*, int, RValue* args, RValue&) {
    const bool inside = Yes(args[4]), notMe = Yes(args[5]);
    ChangeActivation(ActiveList(), [&](CInstance* i) {
        // With `inside` set this picks the instances that touch the region, without it those
        // wholly outside. The comparison covers both cases in one test.
        if (OutsideRegion(i, args) != inside) i->deactivated = true;
        // Comes after the region test so that it overrides it and the caller stays active wherever
        // it stands.
        if (notMe && i == self) i->deactivated = false;
    });
}

void instance_activate_all(CInstance*, CInstance*, int, RValue*, RValue&) {
    ChangeActivation(DeactivatedList(), [](CInstance* i) { i->deactivated = false; });
}

// Matches the deactivated instances one by one against the designator: `all`, one instance id, or
// an object number including its family. A designator of no other kind, or one that matches
// nothing, activates nothing.
void instance_activate_object(CInstance*, CInstance*, int, RValue* args, RValue&) {
    const int32_t designator = Int(args[0]);
    ChangeActivation(DeactivatedList(), [&](CInstance* i) {
        const bool designated = designator == kScopeAll || (designator >= kFirstInstanceId && i->id == designator) ||
                                (designator >= 0 && designator < kFirstInstanceId && InstanceInFamily(*i, designator));
        if (designated) i->deactivated = false;
    });
}

void instance_activate_region(CInstance*, CInstance*, int, RValue* args, RValue&) {
    const bool inside = Yes(args[4]);
    // The same region test as for deactivating, but it only clears the flag, so instances on the
    // other side of the region stay deactivated.
    ChangeActivation(DeactivatedList(), [&](CInstance* i) {
        if (OutsideRegion(i, args) != inside) i->deactivated = false;
    });
}

// ---------------------------------------------------------------------------------
// Motion

void motion_set(CInstance* self, CInstance*, int, RValue* args, RValue&) {
    self->SetDirection(args[0].real());
    self->SetSpeed(args[1].real());
}

void motion_add(CInstance* self, CInstance*, int, RValue* args, RValue&) {
    self->AddMotion(args[0].real(), args[1].real());
}

// The offset to the target is first stored as the speed, which points the motion at it, and
// SetSpeed then sets the length. From (10, 10) to (40, 50) at speed 5 the offset is (30, 40) with
// length 50, which becomes (3, 4). This relies on SetSpeed keeping the direction.
void move_towards_point(CInstance* self, CInstance*, int, RValue* args, RValue&) {
    self->SetHspeed(args[0].real() - self->x);
    self->SetVspeed(args[1].real() - self->y);
    self->SetSpeed(args[2].real());
}

// The nearest multiple of the grid: 37 on a grid of 16 is 2.3125 steps, rounded to 2, so 32. The
// grid must not be 0; the callers test that first.
double Snap(double value, double grid) { return grid * static_cast<double>(RoundToInt(value / grid)); }

// A grid of 0 or less leaves that axis where it is, so a script can snap one axis only.
void move_snap(CInstance* self, CInstance*, int, RValue* args, RValue&) {
    const double h = args[0].real(), v = args[1].real();
    self->SetPosition(h > 0 ? Snap(self->x, h) : self->x, v > 0 ? Snap(self->y, v) : self->y);
}

// Allows a deviation below 0.001, so 47.9995 counts as on a grid of 16. An axis with a grid of 0
// or less counts as aligned, which also keeps Snap from dividing by 0.
void place_snapped(CInstance* self, CInstance*, int, RValue* args, RValue& result) {
    const auto onGrid = [](double value, double grid) {
        return grid <= 0 || std::fabs(value - Snap(value, grid)) < 0.001;
    };
    result = onGrid(self->x, args[0].real()) && onGrid(self->y, args[1].real()) ? 1.0 : 0.0;
}

// A random place with the box inside the room (or the position, without a box) and,
// with a snap of 1 or more, on the grid; the first of 100 tries that is free of solid
// instances.
void move_random(CInstance* self, CInstance*, int, RValue* args, RValue&) {
    const CRoomState* room = CurrentRoom();
    if (!room) return;
    const double width = room->settings.width, height = room->settings.height;
    const bool box = self->HasBox();
    // The limits are for the position, not the box. In a room 640 wide, an instance at 100 with a
    // box from 84 to 115 gets 16 as the low limit and 640 + 100 - 115 = 625 as the high one. The
    // high limit itself is never drawn, so at the largest x, 624, the box ends at 639.
    const int64_t xLow = box ? RoundToInt(self->x - self->bbox_left) : 0;
    const int64_t xHigh = box ? RoundToInt(width + self->x - self->bbox_right) : int64_t(width);
    const int64_t yLow = box ? RoundToInt(self->y - self->bbox_top) : 0;
    const int64_t yHigh = box ? RoundToInt(height + self->y - self->bbox_bottom) : int64_t(height);
    const double hsnap = args[0].real(), vsnap = args[1].real();
    // Tested before the lambda below calls the draw, which is null until it has been handed over.
    if (!Draw()) return;
    const auto draw = [](int64_t low, int64_t high, double snap) {
        // The draw needs a number above 0, so an empty range, such as a box larger than the room,
        // gives the low limit without drawing.
        double value = double(high > low ? low + Draw()(high - low) : low);
        if (snap >= 1) value = snap * std::floor(value / snap);
        return value;
    };
    // Each try draws x before y, and changing that order would change which places a given random
    // sequence leads to. When all 100 tries fail, the instance stays where it was.
    for (int attempt = 0; attempt < 100; ++attempt) {
        const double x = draw(xLow, xHigh, hsnap);
        const double y = draw(yLow, yHigh, vsnap);
        if (PlaceFree(self, x, y, true)) {
            self->SetPosition(x, y);
            return;
        }
    }
}

void move_wrap(CInstance* self, CInstance*, int, RValue* args, RValue&) {
    const CRoomState* room = CurrentRoom();
    if (!room) return;
    const double margin = args[2].real();
    // Moves a value that is beyond the margin to the other side by the size plus both margins.
    // With size 640 and margin 32, -33 becomes 671 and 673 becomes -31. Both results lie within
    // the margins, so the next call does not throw them back. A value of exactly -32 stays.
    const auto wrap = [margin](double value, double size) {
        if (value < -margin) return value + size + 2 * margin;
        if (value > size + margin) return value - (size + 2 * margin);
        return value;
    };
    const double x = Yes(args[0]) ? wrap(self->x, room->settings.width) : self->x;
    const double y = Yes(args[1]) ? wrap(self->y, room->settings.height) : self->y;
    self->SetPosition(x, y);
}

// The gap from a value to the interval [low, high]; 0 inside.
double Gap(double value, double low, double high) {
    // The gap is signed, negative below the interval. The sign is lost in the hypot of
    // distance_to_point.
    if (value > high) return value - high;
    if (value < low) return value - low;
    return 0;
}

// Measures from the box, not the position. For a box from 10 to 20 on both axes and the point (23,
// 6), the gaps are 3 and -4 and the distance is 5.
void distance_to_point(CInstance* self, CInstance*, int, RValue* args, RValue& result) {
    result = std::hypot(Gap(args[0].real(), self->bbox_left, self->bbox_right),
                        Gap(args[1].real(), self->bbox_top, self->bbox_bottom));
}

// The gap between the intervals [a1, a2] and [b1, b2]; 0 when they overlap.
double IntervalGap(double a1, double a2, double b1, double b2) { return std::max({0.0, b1 - a2, a1 - b2}); }

void distance_to_object(CInstance* self, CInstance* other, int, RValue* args, RValue& result) {
    double best = kNoDistance;
    for (CInstance* i : DesignatedInstances(self, other, Int(args[0]))) {
        // The caller would otherwise always be at distance 0 from itself when it belongs to the
        // designated object.
        if (i == self) continue;
        // For boxes spanning 0 to 10 and 13 to 20 the gap is 3. Boxes that overlap on both axes
        // give 0.
        const double dx = IntervalGap(self->bbox_left, self->bbox_right, i->bbox_left, i->bbox_right);
        const double dy = IntervalGap(self->bbox_top, self->bbox_bottom, i->bbox_top, i->bbox_bottom);
        best = std::min(best, std::hypot(dx, dy));
    }
    result = best;
}

void sleep(CInstance*, CInstance*, int, RValue* args, RValue&) { Wait(RoundToInt(args[0].real() * 1000)); }

// The number in each row is how many arguments the function reads. The functions index args
// without checking, so a function that reads one more needs its row changed too.
const FunctionDef kInstanceFunctions[] = {
    {"instance_find", instance_find, 2},
    {"instance_exists", instance_exists, 1},
    {"instance_number", instance_number, 1},
    {"instance_nearest", instance_nearest, 3},
    {"instance_furthest", instance_furthest, 3},
    {"instance_position", instance_position, 3},
    {"position_empty", position_empty, 2},
    {"position_meeting", position_meeting, 3},
    {"instance_create", instance_create, 3},
    {"instance_copy", instance_copy, 1},
    {"instance_destroy", instance_destroy, 0},
    {"instance_change", instance_change, 2},
    {"instance_sprite", instance_sprite, 1},
    {"position_destroy", position_destroy, 2},
    {"position_change", position_change, 4},
    {"instance_deactivate_all", instance_deactivate_all, 1},
    {"instance_deactivate_object", instance_deactivate_object, 1},
    {"instance_deactivate_region", instance_deactivate_region, 6},
    {"instance_activate_all", instance_activate_all, 0},
    {"instance_activate_object", instance_activate_object, 1},
    {"instance_activate_region", instance_activate_region, 5},
    {"motion_set", motion_set, 2},
    {"motion_add", motion_add, 2},
    {"move_towards_point", move_towards_point, 3},
    {"move_snap", move_snap, 2},
    {"move_random", move_random, 2},
    {"place_snapped", place_snapped, 2},
    {"move_wrap", move_wrap, 3},
    {"distance_to_point", distance_to_point, 2},
    {"distance_to_object", distance_to_object, 1},
    {"sleep", sleep, 1},
};
}  // namespace

// Besides an unknown object, two more cases return null: no current instance list, which is not
// reported, and no instance id left, which is. Callers have to test the result.
CInstance* CreateInstance(double x, double y, int32_t object, const std::function<void(CInstance&)>& prepare) {
    if (!Objects().Exists(object)) {
        ReportRuntimeError("Creating instance for non-existing object: " + std::to_string(object), false);
        return nullptr;
    }
    CRoomInstances* lists = CurrentInstances();
    if (!lists) return nullptr;
    CInstance* instance = lists->AddInstance(object, x, y);
    if (!instance) return ReportNoInstanceId(), nullptr;
    // Runs before the create event so that the event's code already finds what `prepare` has set.
    if (prepare) prepare(*instance);
    PerformEvent(instance, instance, ev_create, 0);
    return instance;
}

std::span<const FunctionDef> InstanceFunctions() { return kInstanceFunctions; }

void SetRandomDraw(RandomDrawFunction draw) { Draw() = draw; }

// May be null, so a caller has to test it before drawing.
RandomDrawFunction GameRandomDraw() { return Draw(); }

}  // namespace quillon
