// Collisions: when two instances, or an instance and a point, rectangle, ellipse or
// line, touch (a bounding-box stage, then optionally the pixel masks); the collision
// phase of the step with the rule for solid instances; and the script functions that
// ask collision questions or move by them.
//
// Bounding boxes are inclusive but compared half-open: an instance covers x from
// bbox_left up to, not including, bbox_right + 1, so boxes that only touch never meet.
#pragma once

#include <span>

#include "code/Code_Function.h"

namespace quillon {

class CInstance;

// Each test is false at once for a destroyed instance.
bool InstancesMeet(const CInstance* p, const CInstance* q, bool precise);
bool PointIn(const CInstance* p, bool precise, double x, double y);
bool RectangleIn(const CInstance* p, bool precise, double x1, double y1, double x2, double y2);
// The ellipse inscribed in the rectangle.
bool EllipseIn(const CInstance* p, bool precise, double x1, double y1, double x2, double y2);
bool LineIn(const CInstance* p, bool precise, double x1, double y1, double x2, double y2);

// Whether p, moved to (x, y), meets no instance (only solid ones when solidOnly); p is
// always put back, box included.
bool PlaceFree(CInstance* p, double x, double y, bool solidOnly);
// The first instance of the designated ones (all, an instance id, else the family of
// an object) that p, moved to (x, y), meets; null when none. p is put back.
CInstance* PlaceMeeting(CInstance* p, int64_t designator, double x, double y);

// One pair of the collision phase: when p and q meet, the solid rule and both
// instances' collision events; false when they do not meet.
bool HandleCollisionPair(CInstance* p, CInstance* q);

// The collision phase of the step: every pair of the collision pair list, with an
// index over the instances' boxes that skips only pairs whose boxes cannot meet, so
// the events and their order are those of the plain scan of every pair.
void CollisionPhase();
// Puts another scan in place of the collision phase (benchmarks compare scans); null
// restores the indexed one.
void SetCollisionScan(void (*scan)());

// place_free, place_empty, place_meeting, instance_place, collision_point,
// collision_rectangle, collision_circle, collision_ellipse, collision_line,
// move_contact_solid, move_contact_all, move_contact, move_outside_solid,
// move_outside_all, move_bounce_solid, move_bounce_all, move_bounce.
std::span<const FunctionDef> CollisionFunctions();

}  // namespace quillon
