/*
 * Moves instances along path resources and plans steps and whole paths towards a goal around
 * obstacles. PathStep advances path_position, lets ApplyEndAction deal with an overrun, and
 * derives the place from the path fields that path_start filled in. LinearStep and PotentialStep
 * share a signature, so PlanPath can repeat either one on the instance, record the places and put
 * the instance back. The potential-field settings live in MotionState, so one
 * mp_potential_settings call applies to all instances.
 */
#include "runtime/Motion_Potential.h"

#include <cmath>
#include <numbers>

#include "debug/Code_Error.h"
#include "resources/Path_Main.h"
#include "runtime/Instance_Class.h"
#include "runtime/Motion_Grid.h"
#include "runtime/Run_Handle_Collision.h"

namespace quillon {

namespace {
constexpr double kRadians = std::numbers::pi / 180.0;
// A planned path stops (as failed) after this many steps: a tiny step size must not
// keep the game in one call.
constexpr int kMaxPlannedSteps = 100000;

int32_t Int(const RValue& value) { return RoundInt(value.real()); }
bool Yes(const RValue& value) { return value.real() >= 0.5; }

// (dx, dy) turned by the path's orientation and scaled by its scale.
void Orient(const CInstance& p, double dx, double dy, double& ox, double& oy) {
    // Angles turn counterclockwise on screen while y grows downwards: with orientation 90 and
    // scale 1, the offset (10, 0) becomes (0, -10), straight up.
    const double a = p.path_orientation * kRadians;
    ox = (dx * std::cos(a) + dy * std::sin(a)) * p.path_scale;
    oy = (dy * std::cos(a) - dx * std::sin(a)) * p.path_scale;
}

void ApplyEndAction(CInstance* p, const CPath& path) {
    double& position = p->path_position;
    switch (p->path_endaction) {
        // Starts over but keeps the overrun: 1.05 becomes 0.05, and -0.05 on a backward run
        // becomes 0.95.
        case 1: position += position >= 0 ? -1 : 1; break;
        case 2: {
            // Goes on from where the path ended: an unturned, unscaled path from (0, 0) to (100,
            // 0) moves path_xstart by 100 while position drops from 1.05 to 0.05, so the place
            // does not jump.
            const CPath::Point end = path.Position(1), start = path.Position(0);
            double ox = 0, oy = 0;
            Orient(*p, end.x - start.x, end.y - start.y, ox, oy);
            const double sign = position >= 0 ? 1 : -1;
            p->path_xstart += sign * ox;
            p->path_ystart += sign * oy;
            position -= sign;
            break;
        }
        case 3:
            // Turns round, mirroring the overrun at the end: 1.05 becomes 0.95 with negative
            // speed, -0.05 becomes 0.05 with positive speed.
            if (position >= 0) {
                position = 2 - position;
                p->path_speed = -std::fabs(p->path_speed);
            } else {
                position = -position;
                p->path_speed = std::fabs(p->path_speed);
            }
            break;
        default:
            // Any other action leaves the path. PathStep still holds the path it looked up before,
            // so the instance is placed at position 1 in this same step and is ignored from the
            // next one on.
            position = 1;
            p->path_index = -1;
            break;
    }
}
}  // namespace

bool PathStep(CInstance* p) {
    const CPath* path = p->path_index >= 0 ? Paths().Get(p->path_index) : nullptr;
    if (!path || !(path->Length() > 0) || p->path_speed == 0) return false;
    const double factor = path->Position(p->path_position).speed;
    // Position is a fraction of the path, so the distance is divided by the length, and by the
    // scale because a scaled path is longer in the room. Speed 4 at a point speed of 100 and
    // length 200 adds 0.02; at scale 2 it adds 0.01.
    p->path_position += p->path_speed * (factor / (100 * p->path_scale)) / path->Length();
    const bool ended = p->path_position >= 1 || p->path_position <= 0;
    if (ended) ApplyEndAction(p, *path);
    const CPath::Point at = path->Position(p->path_position), start = path->Position(0);
    double ox = 0, oy = 0;
    Orient(*p, at.x - start.x, at.y - start.y, ox, oy);
    const double x = ox + p->path_xstart, y = oy + p->path_ystart;
    // Both differences need the old x and y and therefore come before SetPosition.
    p->SetHspeed(x - p->x);
    p->SetVspeed(y - p->y);
    p->SetSpeed(0);
    p->SetPosition(x, y);
    return ended;
}

namespace {
void path_start(CInstance* self, CInstance*, int, RValue* args, RValue&) {
    const int32_t index = Int(args[0]);
    const CPath* path = Paths().Get(index);
    if (!path || !(path->Length() > 0)) {
        // PathStep skips a negative path_index, so a failed start also ends a path that was being
        // followed.
        self->path_index = -1;
        return;
    }
    self->path_index = index;
    const double speed = args[1].real();
    self->path_speed = speed;
    self->path_position = self->path_positionprevious = speed >= 0 ? 0 : 1;
    self->path_scale = 1;
    self->path_orientation = 0;
    self->path_endaction = Int(args[2]);
    if (Yes(args[3])) {
        const CPath::Point at = path->Position(self->path_position);
        self->SetPosition(at.x, at.y);
        // Placed where the path lies, whichever end it starts from.
        const CPath::Point start = path->Position(0);
        self->path_xstart = start.x;
        self->path_ystart = start.y;
        return;
    }
    // Relative start: the path's position 0 is laid at the instance's current place, and PathStep
    // adds the path's offsets to it.
    self->path_xstart = self->x;
    self->path_ystart = self->y;
}

void path_end(CInstance* self, CInstance*, int, RValue*, RValue&) { self->path_index = -1; }

// What counts as an obstacle for a planner: the instances of an object (and its
// children), or every instance, or only solid ones.
struct Obstacles {
    bool byObject = false;
    int64_t object = 0;
    bool all = false;

    bool Free(CInstance* self, double x, double y) const {
        if (byObject) return PlaceMeeting(self, object, x, y) == nullptr;
        return PlaceFree(self, x, y, !all);
    }
};

Obstacles ByCheckAll(const RValue& checkall) { return {false, 0, Yes(checkall)}; }
Obstacles ByObject(const RValue& object) { return {true, Int(object), false}; }

void JumpTowards(CInstance* self, double x, double y) {
    // The direction is measured from the old place, so it must be set before the position.
    self->SetDirection(PointDirection(self->x, self->y, x, y));
    self->SetPosition(x, y);
}

// Returns true once the goal lies within one step, even if an obstacle keeps the instance where it
// is. From (0, 0) to (10, 0) with stepsize 4, free calls move it to 4, 8 and then exactly 10,
// where the result is first true.
bool LinearStep(CInstance* self, double gx, double gy, double stepsize, const Obstacles& obstacles) {
    if (self->x == gx && self->y == gy) return true;
    const double d = std::hypot(gx - self->x, gy - self->y);
    const bool reached = !(d > stepsize);
    const double x = reached ? gx : self->x + (gx - self->x) * stepsize / d;
    const double y = reached ? gy : self->y + (gy - self->y) * stepsize / d;
    if (obstacles.Free(self, x, y)) JumpTowards(self, x, y);
    return reached;
}

// Fans out from the straight direction g to the goal: g, then with the default rotstep g - 10, g +
// 10, g - 20 and so on. The first free direction within maxrot of the instance's own is taken.
bool PotentialStep(CInstance* self, double gx, double gy, double stepsize, const Obstacles& obstacles) {
    if (self->x == gx && self->y == gy) return true;
    if (std::hypot(gx - self->x, gy - self->y) <= stepsize) {
        if (obstacles.Free(self, gx, gy)) JumpTowards(self, gx, gy);
        return true;
    }
    const PotentialSettings& settings = MotionState().potential;
    const double g = PointDirection(self->x, self->y, gx, gy);
    const auto attempt = [&](double t) {
        // Smallest angle between the two directions: from 350 to 10 the difference is 340, folded
        // to 20, which passes the default maxrot of 30.
        double turn = std::fmod(std::fabs(t - self->direction), 360.0);
        if (turn > 180) turn = 360 - turn;
        if (!(turn <= settings.maxrot)) return false;
        const double c = std::cos(t * kRadians), s = std::sin(t * kRadians);
        const double reach = stepsize * settings.ahead;
        // Looks ahead first, then tests the landing point: stepsize 4 with ahead 3 needs the
        // points 12 and 4 pixels away to be free.
        if (!obstacles.Free(self, self->x + c * reach, self->y - s * reach)) return false;
        const double x = self->x + c * stepsize, y = self->y - s * stepsize;
        if (!obstacles.Free(self, x, y)) return false;
        self->SetDirection(t);
        self->SetPosition(x, y);
        return true;
    };
    for (double k = 0; k < 180; k += settings.rotstep) {
        if (attempt(g - k) || attempt(g + k)) return false;
    }
    if (settings.onspot) self->SetDirection(self->direction + settings.maxrot);
    return false;
}

void mp_linear_step(CInstance* self, CInstance*, int, RValue* args, RValue& result) {
    result = LinearStep(self, args[0].real(), args[1].real(), args[2].real(), ByCheckAll(args[3])) ? 1.0 : 0.0;
}

void mp_linear_step_object(CInstance* self, CInstance*, int, RValue* args, RValue& result) {
    result = LinearStep(self, args[0].real(), args[1].real(), args[2].real(), ByObject(args[3])) ? 1.0 : 0.0;
}

void mp_potential_step(CInstance* self, CInstance*, int, RValue* args, RValue& result) {
    result = PotentialStep(self, args[0].real(), args[1].real(), args[2].real(), ByCheckAll(args[3])) ? 1.0 : 0.0;
}

void mp_potential_step_object(CInstance* self, CInstance*, int, RValue* args, RValue& result) {
    result = PotentialStep(self, args[0].real(), args[1].real(), args[2].real(), ByObject(args[3])) ? 1.0 : 0.0;
}

void mp_potential_settings(CInstance*, CInstance*, int, RValue* args, RValue&) {
    PotentialSettings& settings = MotionState().potential;
    // Values below 1, and NaN, become 1; a rotstep of 0 would keep the loop in PotentialStep from
    // ending.
    const auto atLeastOne = [](double value) { return value >= 1 ? value : 1; };
    settings.maxrot = atLeastOne(args[0].real());
    settings.rotstep = atLeastOne(args[1].real());
    settings.ahead = atLeastOne(args[2].real());
    settings.onspot = Yes(args[3]);
}

using StepFunction = bool (*)(CInstance*, double, double, double, const Obstacles&);

// Repeats the step from the instance's place, a point after each, until the goal
// (success) or a step that does not move, or a path longer than maxLength (failure).
// The instance ends where and as it started.
bool PlanPath(CInstance* self, int32_t pathIndex, double gx, double gy, double stepsize, double maxLength,
              StepFunction step, const Obstacles& obstacles) {
    CPath* path = Paths().Get(pathIndex);
    if (!path) {
        ReportRuntimeError("Trying to assign to a non-existing path.", false);
        return false;
    }
    // The steps move the real instance, because the collision tests and the next step read its
    // place. Place and direction are therefore saved here and restored after the loop, whichever
    // way it ends.
    const double x0 = self->x, y0 = self->y, direction0 = self->direction;
    path->Clear();
    path->AddPoint(x0, y0, 100);
    bool found = false;
    for (int n = 0; n < kMaxPlannedSteps; ++n) {
        const double x = self->x, y = self->y;
        if (step(self, gx, gy, stepsize, obstacles)) {
            path->AddPoint(gx, gy, 100);
            found = true;
            break;
        }
        // A potential step that merely turned on the spot also counts as not moving and ends the
        // plan.
        if (self->x == x && self->y == y) break;
        path->AddPoint(self->x, self->y, 100);
        if (path->Length() > maxLength) break;
    }
    self->SetPosition(x0, y0);
    self->SetDirection(direction0);
    return found;
}

bool LinearPath(CInstance* self, RValue* args, const Obstacles& obstacles) {
    return PlanPath(self, Int(args[0]), args[1].real(), args[2].real(), args[3].real(), INFINITY, LinearStep,
                    obstacles);
}

bool PotentialPath(CInstance* self, RValue* args, const Obstacles& obstacles) {
    const int32_t index = Int(args[0]);
    const double gx = args[1].real(), gy = args[2].real(), stepsize = args[3].real(), factor = args[4].real();
    // A missing path gets past this check, so that PlanPath reports it.
    if (Paths().Exists(index) && !(factor >= 1 && stepsize > 0)) return false;
    // Measured before planning moves the instance: factor 4 over a straight distance of 100 allows
    // a path of 400.
    const double maxLength = factor * std::hypot(gx - self->x, gy - self->y);
    return PlanPath(self, index, gx, gy, stepsize, maxLength, PotentialStep, obstacles);
}

void mp_linear_path(CInstance* self, CInstance*, int, RValue* args, RValue& result) {
    result = LinearPath(self, args, ByCheckAll(args[4])) ? 1.0 : 0.0;
}

void mp_linear_path_object(CInstance* self, CInstance*, int, RValue* args, RValue& result) {
    result = LinearPath(self, args, ByObject(args[4])) ? 1.0 : 0.0;
}

void mp_potential_path(CInstance* self, CInstance*, int, RValue* args, RValue& result) {
    result = PotentialPath(self, args, ByCheckAll(args[5])) ? 1.0 : 0.0;
}

void mp_potential_path_object(CInstance* self, CInstance*, int, RValue* args, RValue& result) {
    result = PotentialPath(self, args, ByObject(args[5])) ? 1.0 : 0.0;
}

// The number is the argument count and must cover the highest index read: mp_potential_path uses
// args[5] and so takes 6.
const FunctionDef kPathFunctions[] = {
    {"path_start", path_start, 4},
    {"path_end", path_end, 0},
    {"mp_linear_step", mp_linear_step, 4},
    {"mp_linear_step_object", mp_linear_step_object, 4},
    {"mp_potential_step", mp_potential_step, 4},
    {"mp_potential_step_object", mp_potential_step_object, 4},
    {"mp_potential_settings", mp_potential_settings, 4},
    {"mp_linear_path", mp_linear_path, 5},
    {"mp_linear_path_object", mp_linear_path_object, 5},
    {"mp_potential_path", mp_potential_path, 6},
    {"mp_potential_path_object", mp_potential_path_object, 6},
};
}  // namespace

std::span<const FunctionDef> PathFunctions() { return kPathFunctions; }

}  // namespace quillon
