/*
 * Decides which instances touch, runs the collision events of a step and carries out the script
 * functions for placement, shape tests, contact moves and bounces. A test compares integer
 * bounding boxes first and, when precise, goes on to the sprite masks at the placement PlacementOf
 * gives. PlaceFree and PlaceMeeting move the caller for the length of a test, and the contact and
 * bounce moves are built on PlaceFree. CollisionPhase runs a replaceable scan; the default finds
 * candidates through a grid over one object's list and hands them to HandleCollisionPair. Events
 * can move instances or rebuild the lists, so scan and grid share a log of changed boxes and watch
 * the list version.
 */
#include "runtime/Run_Handle_Collision.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <unordered_map>
#include <vector>

#include "code/Code_Variable.h"
#include "graphics/Sprite_Mask.h"
#include "resources/Object_Class.h"
#include "resources/Sprite_Class.h"
#include "runtime/Event_Main.h"
#include "runtime/Instance_Class.h"
#include "runtime/Motion_Potential.h"

namespace quillon {

namespace {
constexpr double kNoone = -4;
constexpr double kRadians = std::numbers::pi / 180.0;
// move_contact and move_outside go at most this many pixels, whatever distance they
// are given: an infinite or huge distance must not keep the game in one call.
constexpr int64_t kMaxMoveSteps = 100000;

// The mask an instance collides with: its mask sprite's mask for floor(image_index)
// (reduced into the sub-images, or 0 with a shared mask); null without one.
const TMask* MaskOf(const CInstance& instance, const CSprite*& sprite) {
    // The sprite is handed out even when the mask turns out null, so callers must check the
    // returned mask before they dereference the sprite.
    sprite = instance.MaskSprite();
    // An instance at a position that is not a number is nowhere; rounded, it would
    // collide as if it stood at the origin.
    if (std::isnan(instance.x) || std::isnan(instance.y)) return nullptr;
    if (!sprite || sprite->SubimageCount() == 0 || sprite->masks.empty()) return nullptr;
    size_t sub = 0;
    if (sprite->separate_masks) {
        // The fmod keeps the sign of the index, hence the added count: with 4 sub-images,
        // image_index -1.5 floors to -2 and becomes sub-image 2. An infinite or NaN index uses
        // sub-image 0.
        const double count = sprite->SubimageCount();
        const double index = std::floor(instance.image_index);
        double reduced = std::isfinite(index) ? std::fmod(index, count) : 0;
        if (reduced < 0) reduced += count;
        sub = static_cast<size_t>(reduced);
    }
    return sub < sprite->masks.size() ? &sprite->masks[sub] : nullptr;
}

// Only the position is rounded to whole pixels; scale and angle pass through as they are. The box
// is the one stored in the instance, so it has to belong to the current position.
MaskPlacement PlacementOf(const CInstance& instance, const CSprite& sprite) {
    MaskPlacement p;
    p.x = RoundInt(instance.x);
    p.y = RoundInt(instance.y);
    p.origin_x = sprite.origin_x;
    p.origin_y = sprite.origin_y;
    p.xscale = instance.image_xscale;
    p.yscale = instance.image_yscale;
    p.angle = instance.image_angle;
    p.box = {instance.bbox_left, instance.bbox_top, instance.bbox_right, instance.bbox_bottom};
    return p;
}

// The half-open box stage against a real rectangle [left, right] x [top, bottom].
bool BoxTouches(const CInstance* p, double left, double top, double right, double bottom) {
    // Box edges are inclusive pixels, so a box whose right edge is 9 reaches up to, but not
    // including, 10: a rectangle starting at 9.5 touches it, one starting at 10 does not.
    return p->bbox_right + 1.0 > left && p->bbox_left <= right && p->bbox_bottom + 1.0 > top && p->bbox_top <= bottom;
}

// Lets scripts give the corners in any order. A line must not go through here, since sorting x and
// y separately could turn it into the other diagonal.
void Normalise(double& x1, double& y1, double& x2, double& y2) {
    if (x1 > x2) std::swap(x1, x2);
    if (y1 > y2) std::swap(y1, y2);
}

// Instances put back where they were before this step's motion.
void MoveBack(CInstance* p) {
    // The path position goes back together with the coordinates, so that a later MoveOn repeats
    // the path step from the same starting point.
    p->SetPosition(p->xprevious, p->yprevious);
    p->path_position = p->path_positionprevious;
}

void MoveOn(CInstance* p) {
    PathStep(p);
    p->SetPosition(p->x + p->hspeed, p->y + p->vspeed);
}
}  // namespace

// ---------------------------------------------------------------------------------
// Primitive tests

bool InstancesMeet(const CInstance* p, const CInstance* q, bool precise) {
    // An instance never meets itself, which lets PlaceFree and PlaceMeeting run over lists that
    // contain the caller.
    if (p == q || p->core.destroyed || q->core.destroyed) return false;
    // The 64-bit one keeps the sum from overflowing at the largest 32-bit edge. Edges 9 and 10 lie
    // side by side and do not meet; edges 9 and 9 share a pixel and do.
    if (q->bbox_left >= p->bbox_right + int64_t(1) || p->bbox_left >= q->bbox_right + int64_t(1) ||
        q->bbox_top >= p->bbox_bottom + int64_t(1) || p->bbox_top >= q->bbox_bottom + int64_t(1)) {
        return false;
    }
    if (!precise) return true;
    const CSprite* spriteP = nullptr;
    const CSprite* spriteQ = nullptr;
    const TMask* maskP = MaskOf(*p, spriteP);
    const TMask* maskQ = MaskOf(*q, spriteQ);
    // In a precise test an instance without a usable mask meets nothing, even when the boxes
    // overlap.
    if (!maskP || !maskQ) return false;
    return maskP->CollidesMask(PlacementOf(*p, *spriteP), *maskQ, PlacementOf(*q, *spriteQ));
}

bool PointIn(const CInstance* p, bool precise, double x, double y) {
    // The range is tested as a negated conjunction, so a NaN coordinate fails the comparisons and
    // is rejected. The box sees the exact point, the mask below the rounded one.
    if (p->core.destroyed || !(p->bbox_left <= x && x < p->bbox_right + 1.0 && p->bbox_top <= y && y < p->bbox_bottom + 1.0)) {
        return false;
    }
    if (!precise) return true;
    const CSprite* sprite = nullptr;
    const TMask* mask = MaskOf(*p, sprite);
    return mask && mask->CollidesPoint(PlacementOf(*p, *sprite), RoundInt(x), RoundInt(y));
}

bool RectangleIn(const CInstance* p, bool precise, double x1, double y1, double x2, double y2) {
    Normalise(x1, y1, x2, y2);
    if (p->core.destroyed || !BoxTouches(p, x1, y1, x2, y2)) return false;
    if (!precise) return true;
    const CSprite* sprite = nullptr;
    const TMask* mask = MaskOf(*p, sprite);
    return mask && mask->CollidesRectangle(PlacementOf(*p, *sprite), RoundInt(x1), RoundInt(y1), RoundInt(x2),
                                           RoundInt(y2));
}

bool EllipseIn(const CInstance* p, bool precise, double x1, double y1, double x2, double y2) {
    Normalise(x1, y1, x2, y2);
    if (p->core.destroyed || !BoxTouches(p, x1, y1, x2, y2)) return false;
    const int32_t left = RoundInt(x1), top = RoundInt(y1), right = RoundInt(x2), bottom = RoundInt(y2);
    // An ellipse that rounds to no width or no height would give a zero radius and a division by
    // zero below, so it is tested as a rectangle.
    if (left == right || top == bottom) return RectangleIn(p, precise, x1, y1, x2, y2);
    const double cx = (x1 + x2) / 2, cy = (y1 + y2) / 2;
    const double rx = (double(right) - left) / 2, ry = (double(bottom) - top) / 2;
    // If the centre lies in the columns or rows of the box, overlapping extents already mean
    // contact. Otherwise the box point nearest the centre is a corner, so testing the four corners
    // is enough.
    const bool centreLinedUp = (p->bbox_left <= cx && cx <= p->bbox_right) || (p->bbox_top <= cy && cy <= p->bbox_bottom);
    if (!centreLinedUp) {
        const auto inside = [&](double px, double py) {
            const double dx = (px - cx) / rx, dy = (py - cy) / ry;
            return dx * dx + dy * dy <= 1;
        };
        // For an ellipse from 0 to 10 both ways and a box starting at (9, 9), the nearest corner
        // gives 0.8² + 0.8² = 1.28, above 1, so they miss although their extents overlap.
        if (!inside(p->bbox_left, p->bbox_top) && !inside(p->bbox_left, p->bbox_bottom) &&
            !inside(p->bbox_right, p->bbox_top) && !inside(p->bbox_right, p->bbox_bottom)) {
            return false;
        }
    }
    if (!precise) return true;
    const CSprite* sprite = nullptr;
    const TMask* mask = MaskOf(*p, sprite);
    return mask && mask->CollidesEllipse(PlacementOf(*p, *sprite), left, top, right, bottom);
}

bool LineIn(const CInstance* p, bool precise, double x1, double y1, double x2, double y2) {
    if (p->core.destroyed || !BoxTouches(p, std::min(x1, x2), std::min(y1, y2), std::max(x1, x2), std::max(y1, y2))) {
        return false;
    }
    // Both coordinates of the ends are swapped together, which keeps the line the same while
    // making x1 the left end for the clipping.
    if (x1 > x2) std::swap(x1, x2), std::swap(y1, y2);
    // Clip to the columns of the box, following the line.
    const double left = p->bbox_left, right = p->bbox_right + 1.0;
    // A line from (0, 0) to (10, 20) against a left edge of 5 gets y1 = 5 * 20 / 10 = 10 and x1 =
    // 5. Vertical lines are left out because the slope would divide by zero.
    if (x1 < left && x2 != x1) {
        y1 += (left - x1) * (y2 - y1) / (x2 - x1);
        x1 = left;
    }
    // This may use the start point already clipped above, because that point lies on the same line
    // and leaves the slope unchanged.
    if (x2 > right && x2 != x1) {
        y2 -= (x2 - right) * (y2 - y1) / (x2 - x1);
        x2 = right;
    }
    const double bottom = p->bbox_bottom + 1.0;
    // Within the columns of the box, the line misses only if both ends are above it or both below;
    // with one end on each side it must cross.
    if ((y1 < p->bbox_top && y2 < p->bbox_top) || (y1 >= bottom && y2 >= bottom)) return false;
    if (!precise) return true;
    const CSprite* sprite = nullptr;
    const TMask* mask = MaskOf(*p, sprite);
    return mask && mask->CollidesLine(PlacementOf(*p, *sprite), RoundInt(x1), RoundInt(y1), RoundInt(x2), RoundInt(y2));
}

namespace {
// The candidates of the collision functions: all, an instance id, else the family of
// an object; destroyed ones are skipped by every test.
std::vector<CInstance*> Candidates(int64_t designator) {
    // Other negative designators find nothing. No calling instances are passed on here, so
    // place_meeting turns self and other into ids first.
    if (designator < 0 && designator != kScopeAll) return {};
    return DesignatedInstances(nullptr, nullptr, designator);
}

// Moves p to (x, y) for the length of a test and puts it back.
class TryPosition {
public:
    // The old position is stored before the body moves the instance. Restoring it in the
    // destructor covers the early returns of the tests, and copying is forbidden because a copy
    // would restore a second time.
    TryPosition(CInstance* p, double x, double y) : p_(p), x_(p->x), y_(p->y) { p->SetPosition(x, y); }
    TryPosition(const TryPosition&) = delete;
    TryPosition& operator=(const TryPosition&) = delete;
    ~TryPosition() { p_->SetPosition(x_, y_); }

private:
    CInstance* p_;
    double x_, y_;
};
}  // namespace

// Masks are always compared, so a caller without a usable mask finds every place free. The caller
// itself is no obstacle, as InstancesMeet rejects equal pointers.
bool PlaceFree(CInstance* p, double x, double y, bool solidOnly) {
    TryPosition at(p, x, y);
    for (CInstance* q : RoomInstances()) {
        if ((!solidOnly || q->solid) && InstancesMeet(q, p, true)) return false;
    }
    return true;
}

// Returns the first match in candidate order, not the nearest one, and null when nothing is met.
// The caller is back at its own position by the time the result is used.
CInstance* PlaceMeeting(CInstance* p, int64_t designator, double x, double y) {
    TryPosition at(p, x, y);
    for (CInstance* q : Candidates(designator)) {
        if (InstancesMeet(q, p, true)) return q;
    }
    return nullptr;
}

// ---------------------------------------------------------------------------------
// The collision phase

bool HandleCollisionPair(CInstance* p, CInstance* q) {
    // The pair is tested again here with masks, since the scan selects by boxes only. This also
    // drops pairs in which an earlier event destroyed one side.
    if (!InstancesMeet(p, q, true)) return false;
    // With a solid involved, both go back before the events, so the events see them where they
    // stood before the step's motion.
    if (p->solid || q->solid) {
        MoveBack(p);
        MoveBack(q);
    }
    // The event number is the object index of the other instance. The second call reads p's index
    // after p's own event has run, so a change made there counts.
    PerformEvent(p, q, ev_collision, q->object_index);
    PerformEvent(q, p, ev_collision, p->object_index);
    // The solid flags and speeds are read anew, as the events may have changed them. An instance
    // that moved from 100 to 104 is put back to 100; if its event reverses hspeed to -4, it now
    // goes to 96. If the two still meet, both return to their previous positions.
    if (p->solid || q->solid) {
        MoveOn(p);
        MoveOn(q);
        if (InstancesMeet(p, q, true)) {
            MoveBack(p);
            MoveBack(q);
        }
    }
    return true;
}

namespace {
// Inclusive edges held in 64 bits, so the sums and differences of the grid code cannot overflow on
// 32-bit coordinates.
struct Box {
    int64_t left, top, right, bottom;
    bool operator==(const Box&) const = default;
};

Box BoxOf(const CInstance* i) { return {i->bbox_left, i->bbox_top, i->bbox_right, i->bbox_bottom}; }

// Must agree with the box stage of InstancesMeet; a stricter test here would lose collisions
// before they are ever handed on.
bool Overlap(const Box& a, const Box& b) {
    return a.left < b.right + 1 && b.left < a.right + 1 && a.top < b.bottom + 1 && b.top < a.bottom + 1;
}

// Rounds towards minus infinity, where plain division rounds towards zero: -1 / 16 is 0 with
// remainder -1, and since the signs differ the result becomes -1. Cells therefore have equal size
// on both sides of the origin.
int64_t FloorDiv(int64_t a, int64_t b) { return a / b - ((a % b != 0) && ((a < 0) != (b < 0))); }

// A uniform grid over the boxes of the first `count` instances of one object's list,
// by position in that list. A box that spans many cells is kept apart and offered to
// every query. Boxes that change during the phase (read from the box change log) are
// kept apart too until there are enough of them to index the grid again; a rebuild of
// the room's lists indexes everything again. So a query always sees the boxes as they
// are.
class BoxGrid {
public:
    // The log is kept by reference and must outlive the grid.
    explicit BoxGrid(const std::vector<CInstance*>& log) : log_(log) {}

    void Build(const std::vector<CInstance*>& list, size_t count) {
        entries_.clear();
        positions_.clear();
        // The list may have become shorter than the count asked for when Refresh rebuilds the
        // grid.
        count = std::min(count, list.size());
        double sides = 0;
        for (size_t b = 0; b < count; ++b) {
            entries_.push_back({list[b], BoxOf(list[b]), false});
            positions_.emplace(list[b], uint32_t(b));
            const Box& box = entries_.back().box;
            sides += double(box.right - box.left + 1) + double(box.bottom - box.top + 1);
        }
        // About one box per cell side keeps both the cells per box and per query low.
        const double mean = count ? sides / (2.0 * double(count)) : 0;
        // Each box adds its width and height, so boxes of 32 by 32 give a mean side of 32. The
        // clamp keeps tiny boxes from making very many cells and huge ones from putting everything
        // into one; an empty list gets 16.
        cell_ = std::clamp<int64_t>(int64_t(mean), 16, 1024);
        // The boxes were just read as they are now, so the log entries up to this point need not
        // be applied any more.
        seen_ = log_.size();
        lists_ = ListsVersion();
        Index();
    }

    // The positions after `after` (or all, when after is negative) whose boxes overlap
    // the box, in ascending order.
    void Query(const std::vector<CInstance*>& list, const Box& box, int64_t after, std::vector<uint32_t>& out) {
        Refresh(list);
        out.clear();
        const auto take = [&](uint32_t b) {
            // Sharing a cell only means being near, so the real boxes are compared before a
            // position is accepted.
            if (int64_t(b) > after && Overlap(entries_[b].box, box)) out.push_back(b);
        };
        const int64_t c0 = FloorDiv(box.left, cell_), c1 = FloorDiv(box.right, cell_);
        const int64_t r0 = FloorDiv(box.top, cell_), r1 = FloorDiv(box.bottom, cell_);
        // A box over very many cells is cheaper to test against all entries. That loop already
        // yields ascending positions without repeats, so it can return before the sort. The
        // product is taken in double to avoid integer overflow.
        if (double(c1 - c0 + 1) * double(r1 - r0 + 1) > kMaxQueryCells) {
            for (uint32_t b = 0; b < entries_.size(); ++b) take(b);
            return;
        }
        for (uint32_t b : apart_) take(b);
        for (int64_t c = c0; c <= c1; ++c) {
            for (int64_t r = r0; r <= r1; ++r) {
                const uint64_t key = Key(c, r);
                // The cells are sorted by key, then position, so searching for the key with
                // position 0 lands on the first entry of that cell.
                auto it = std::lower_bound(cells_.begin(), cells_.end(), std::pair<uint64_t, uint32_t>{key, 0});
                for (; it != cells_.end() && it->first == key; ++it) {
                    // A box set apart after indexing still has its old cells in the table; it was
                    // already offered through apart_ and is skipped here.
                    if (!entries_[it->second].apart) take(it->second);
                }
            }
        }
        // A box that covers several cells is found once in each. Sorting brings the repeats
        // together for removal and gives the ascending order that the scan's resume position
        // depends on.
        std::sort(out.begin(), out.end());
        out.erase(std::unique(out.begin(), out.end()), out.end());
    }

private:
    static constexpr double kMaxCellsPerBox = 16;
    static constexpr double kMaxQueryCells = 256;
    // Changed boxes kept apart before the grid is indexed again: each query scans
    // them, each indexing sorts all cells.
    size_t MaxApart() const { return std::max<size_t>(64, entries_.size() / 8); }

    struct Entry {
        CInstance* instance;
        Box box;
        bool apart;  // found through apart_, not through the cells
    };

    // Negative cells wrap to large unsigned values, so key order says nothing about location. The
    // lookup needs only that the same cell gives the same key.
    static uint64_t Key(int64_t c, int64_t r) { return uint64_t(uint32_t(c)) << 32 | uint32_t(r); }

    // Starts over from the stored boxes, so changed boxes that were kept apart return to the cells
    // unless they are too large.
    void Index() {
        cells_.clear();
        apart_.clear();
        for (uint32_t b = 0; b < entries_.size(); ++b) {
            Entry& entry = entries_[b];
            const int64_t c0 = FloorDiv(entry.box.left, cell_), c1 = FloorDiv(entry.box.right, cell_);
            const int64_t r0 = FloorDiv(entry.box.top, cell_), r1 = FloorDiv(entry.box.bottom, cell_);
            // With cells of 32, a box from (0, 0) to (199, 99) covers 7 columns and 4 rows; 28 is
            // over 16, so it is kept apart.
            entry.apart = double(c1 - c0 + 1) * double(r1 - r0 + 1) > kMaxCellsPerBox;
            if (entry.apart) {
                apart_.push_back(b);
                continue;
            }
            for (int64_t c = c0; c <= c1; ++c) {
                for (int64_t r = r0; r <= r1; ++r) cells_.emplace_back(Key(c, r), b);
            }
        }
        std::sort(cells_.begin(), cells_.end());
    }

    // Takes the boxes changed since the last look, or the whole list when it was
    // rebuilt.
    void Refresh(const std::vector<CInstance*>& list) {
        // After a rebuild the stored positions and pointers may no longer match the list. The old
        // entry count is the upper limit, so the grid never grows beyond the size it was built
        // with.
        if (lists_ != ListsVersion()) {
            Build(list, entries_.size());
            return;
        }
        // The log can name instances of other objects, which are passed over, and the same
        // instance repeatedly, which is harmless because its present box is read each time.
        for (; seen_ < log_.size(); ++seen_) {
            const auto found = positions_.find(log_[seen_]);
            if (found == positions_.end()) continue;
            Entry& entry = entries_[found->second];
            const Box now = BoxOf(entry.instance);
            if (now == entry.box) continue;
            entry.box = now;
            // The old cells no longer fit the new box, so it moves to apart_. The flag makes sure
            // it is listed there only once.
            if (!entry.apart) {
                entry.apart = true;
                apart_.push_back(found->second);
            }
        }
        if (apart_.size() > MaxApart()) Index();
    }

    const std::vector<CInstance*>& log_;
    std::vector<Entry> entries_;
    std::unordered_map<const CInstance*, uint32_t> positions_;
    std::vector<std::pair<uint64_t, uint32_t>> cells_;  // (cell, position), sorted
    std::vector<uint32_t> apart_;
    int64_t cell_ = 16;
    // How many log entries have been taken into account; the log itself only has entries read from
    // it here, never removed.
    size_t seen_ = 0;
    // The lists version at the last Build; a different current version makes the positions
    // invalid.
    uint64_t lists_ = 0;
};

// Keeps the box change log set for the length of the phase.
class BoxChangeLog {
public:
    // Registers the address of the member, which is why the object must not be copied. The
    // destructor's body runs before the vector is destroyed, so no dangling log stays registered.
    BoxChangeLog() { SetBoxChangeLog(&log); }
    BoxChangeLog(const BoxChangeLog&) = delete;
    BoxChangeLog& operator=(const BoxChangeLog&) = delete;
    ~BoxChangeLog() { SetBoxChangeLog(nullptr); }
    std::vector<CInstance*> log;
};

void IndexedScan() {
    CRoomInstances* lists = CurrentInstances();
    if (!lists) return;
    // Declared before the grid, which refers to its log and is therefore destroyed first.
    BoxChangeLog changes;
    BoxGrid grid(changes.log);
    std::vector<uint32_t> candidates;
    for (const auto& [i, c] : CollisionPairs()) {
        // The counts are fixed before any event runs, so instances appended during this pair's
        // loop do not extend the outer loop.
        const size_t countI = lists->Exact(i).size();
        const size_t countC = lists->Exact(c).size();
        if (countI == 0 || countC == 0) continue;
        grid.Build(lists->Exact(c), countC);
        for (size_t a = 0; a < countI; ++a) {
            // Events can shorten or rebuild the list, so both its size and its element are fetched
            // again on every turn instead of holding a reference.
            if (a >= lists->Exact(i).size()) break;
            CInstance* p = lists->Exact(i)[a];
            if (p->core.destroyed) continue;
            // With one object, each unordered pair once: only later positions.
            int64_t after = i == c ? int64_t(a) : -1;
            for (bool again = true; again;) {
                again = false;
                grid.Query(lists->Exact(c), BoxOf(p), after, candidates);
                for (uint32_t b : candidates) {
                    // Log size and version are noted before the call, so that any change made by
                    // the events can be seen afterwards.
                    const size_t logged = changes.log.size();
                    const uint64_t version = ListsVersion();
                    // Moved forward before the pair is handled, so asking again never repeats it.
                    // With candidates 3, 7 and 9, a change during 3 leads to a new query for
                    // positions above 3 against p's new box, which may no longer include 7 or may
                    // add 5.
                    after = b;
                    // The list may have been rebuilt by an event of this loop.
                    if (b >= lists->Exact(c).size()) break;
                    HandleCollisionPair(p, lists->Exact(c)[b]);
                    // Events or the solid rule changed a box or the lists: ask again.
                    if (logged != changes.log.size() || version != ListsVersion()) {
                        again = true;
                        break;
                    }
                }
            }
        }
    }
}

// Returns a reference to the one static pointer, so the setter and CollisionPhase share it. Null
// selects IndexedScan.
void (*&Scan())() {
    static void (*scan)() = nullptr;
    return scan;
}
}  // namespace

void CollisionPhase() { (Scan() ? Scan() : IndexedScan)(); }

void SetCollisionScan(void (*scan)()) { Scan() = scan; }

// ---------------------------------------------------------------------------------
// Script functions

namespace {
int32_t Int(const RValue& value) { return RoundInt(value.real()); }
// Script truth starts at 0.5, so 0.4 and negative numbers count as false.
bool Yes(const RValue& value) { return value.real() >= 0.5; }

void place_free(CInstance* self, CInstance*, int, RValue* args, RValue& result) {
    result = PlaceFree(self, args[0].real(), args[1].real(), true) ? 1.0 : 0.0;
}

void place_empty(CInstance* self, CInstance*, int, RValue* args, RValue& result) {
    result = PlaceFree(self, args[0].real(), args[1].real(), false) ? 1.0 : 0.0;
}

void place_meeting(CInstance* self, CInstance* other, int, RValue* args, RValue& result) {
    int64_t designator = Int(args[2]);
    // The caller's own id leads to no hit, since an instance does not meet itself.
    if (designator == kScopeSelf) designator = self->id;
    if (designator == kScopeOther) designator = other ? other->id : kScopeNoone;
    result = PlaceMeeting(self, designator, args[0].real(), args[1].real()) ? 1.0 : 0.0;
}

void instance_place(CInstance* self, CInstance*, int, RValue* args, RValue& result) {
    const CInstance* found = PlaceMeeting(self, Int(args[2]), args[0].real(), args[1].real());
    result = found ? double(found->id) : kNoone;
}

// The first designated instance, in list order, for which the test holds (never the
// caller when notme); noone when there is none.
template <class Test>
void FirstHit(CInstance* self, const RValue& object, const RValue& notme, RValue& result, Test test) {
    // Set first, so that running through the loop without a hit leaves noone as the answer.
    result = kNoone;
    const bool notMe = Yes(notme);
    for (CInstance* q : Candidates(Int(object))) {
        if (notMe && q == self) continue;
        if (test(q)) {
            result = double(q->id);
            return;
        }
    }
}

void collision_point(CInstance* self, CInstance*, int, RValue* args, RValue& result) {
    const bool precise = Yes(args[3]);
    FirstHit(self, args[2], args[4], result,
             [&](CInstance* q) { return PointIn(q, precise, args[0].real(), args[1].real()); });
}

// The shape test is chosen at compile time. The arguments are four coordinates, then the object,
// precise and notme.
template <bool (*Shape)(const CInstance*, bool, double, double, double, double)>
void ShapeHit(CInstance* self, RValue* args, RValue& result) {
    const bool precise = Yes(args[5]);
    FirstHit(self, args[4], args[6], result, [&](CInstance* q) {
        return Shape(q, precise, args[0].real(), args[1].real(), args[2].real(), args[3].real());
    });
}

void collision_rectangle(CInstance* self, CInstance*, int, RValue* args, RValue& result) {
    ShapeHit<RectangleIn>(self, args, result);
}

void collision_ellipse(CInstance* self, CInstance*, int, RValue* args, RValue& result) {
    ShapeHit<EllipseIn>(self, args, result);
}

void collision_line(CInstance* self, CInstance*, int, RValue* args, RValue& result) {
    ShapeHit<LineIn>(self, args, result);
}

void collision_circle(CInstance* self, CInstance*, int, RValue* args, RValue& result) {
    const double xc = args[0].real(), yc = args[1].real(), r = args[2].real();
    const bool precise = Yes(args[4]);
    // The circle is the ellipse in the square around it. A negative radius swaps the corners,
    // which EllipseIn puts in order again.
    FirstHit(self, args[3], args[5], result,
             [&](CInstance* q) { return EllipseIn(q, precise, xc - r, yc - r, xc + r, yc + r); });
}

// The number of one-pixel steps of move_contact and move_outside.
int64_t MoveSteps(double maxdist) {
    // Zero, negative and NaN distances fail the comparison and give 1000 steps; 12.6 gives 13, and
    // 0.3 rounds to no step at all.
    return maxdist > 0 ? std::clamp<int64_t>(RoundToInt(maxdist), 0, kMaxMoveSteps) : 1000;
}

void MoveContact(CInstance* self, double dir, double maxdist, bool solidOnly) {
    // Room y grows downwards while angles turn counter-clockwise, hence the minus: direction 90
    // gives a step of -1 in y.
    const double dx = std::cos(dir * kRadians), dy = -std::sin(dir * kRadians);
    if (!PlaceFree(self, self->x, self->y, solidOnly)) return;
    for (int64_t n = MoveSteps(maxdist); n > 0; --n) {
        // The next place is tested before moving, so the caller ends on the last free spot. A
        // caller that already overlaps something is not moved at all.
        if (!PlaceFree(self, self->x + dx, self->y + dy, solidOnly)) return;
        self->SetPosition(self->x + dx, self->y + dy);
    }
}

void MoveOutside(CInstance* self, double dir, double maxdist, bool solidOnly) {
    const double dx = std::cos(dir * kRadians), dy = -std::sin(dir * kRadians);
    if (PlaceFree(self, self->x, self->y, solidOnly)) return;
    for (int64_t n = MoveSteps(maxdist); n > 0; --n) {
        // Here the move comes before the test, as the start is known to be blocked. If no step
        // finds a free place, the caller stays where the last one left it.
        self->SetPosition(self->x + dx, self->y + dy);
        if (PlaceFree(self, self->x, self->y, solidOnly)) return;
    }
}

void move_contact_solid(CInstance* self, CInstance*, int, RValue* args, RValue&) {
    MoveContact(self, args[0].real(), args[1].real(), true);
}

void move_contact_all(CInstance* self, CInstance*, int, RValue* args, RValue&) {
    MoveContact(self, args[0].real(), args[1].real(), false);
}

void move_contact(CInstance* self, CInstance*, int, RValue* args, RValue&) {
    // A free caller moves up to contact, an overlapping one moves out; the -1 selects the default
    // of 1000 steps for either.
    if (PlaceFree(self, self->x, self->y, true)) {
        MoveContact(self, args[0].real(), -1, true);
    } else {
        MoveOutside(self, args[0].real(), -1, true);
    }
}

void move_outside_solid(CInstance* self, CInstance*, int, RValue* args, RValue&) {
    MoveOutside(self, args[0].real(), args[1].real(), true);
}

void move_outside_all(CInstance* self, CInstance*, int, RValue* args, RValue&) {
    MoveOutside(self, args[0].real(), args[1].real(), false);
}

void MoveBounce(CInstance* self, bool advanced, bool solidOnly) {
    const auto blocked = [&](double x, double y) { return !PlaceFree(self, x, y, solidOnly); };
    bool hit = false;
    // An overlapping caller goes back to its previous position first, so the directions below are
    // tried from there, and this already counts as a hit for the advanced bounce.
    if (blocked(self->x, self->y)) {
        self->SetPosition(self->xprevious, self->yprevious);
        hit = true;
    }
    if (!advanced) {
        const bool h = blocked(self->x + self->hspeed, self->y);
        const bool v = blocked(self->x, self->y + self->vspeed);
        const bool d = blocked(self->x + self->hspeed, self->y + self->vspeed);
        bool flipH = false, flipV = false;
        // Blocked on both axes, or only on the diagonal as at an outer corner, both speeds
        // reverse. With hspeed 3, vspeed 2 and a wall only to the right, just hspeed flips, to -3.
        if ((h && v) || (!h && !v && d)) {
            flipH = flipV = true;
        } else if (h) {
            flipH = true;
        } else if (v) {
            flipV = true;
        }
        if (flipH) self->SetHspeed(-self->hspeed);
        if (flipV) self->SetVspeed(-self->vspeed);
        return;
    }
    // The sweeps start from the direction rounded to a multiple of 10, so 47 becomes 50.
    const double d0 = double(RoundToInt(self->direction / 10)) * 10;
    // Turns in steps of 10 degrees, at most 350, until a move of one step's speed is free, and
    // returns that angle. Any blocked angle on the way sets hit.
    const auto sweep = [&](double step) {
        double a = d0;
        for (int i = 0; i < 35; ++i) {
            a += step;
            if (!blocked(self->x + std::cos(a * kRadians) * self->speed, self->y - std::sin(a * kRadians) * self->speed)) {
                break;
            }
            hit = true;
        }
        return a;
    };
    const double a = sweep(-10);
    const double b = sweep(10);
    // The two free angles bound the obstacle and the direction is mirrored between them. Heading
    // 320 into a floor, with sideways moves free, gives a = 180 and b = 360, so 180 + 360 + 180 -
    // 320 = 400, which is 40 degrees. Without a hit the direction stays as it was.
    if (hit) self->SetDirection(a + b + 180 - d0);
}

void move_bounce_solid(CInstance* self, CInstance*, int, RValue* args, RValue&) { MoveBounce(self, Yes(args[0]), true); }

void move_bounce_all(CInstance* self, CInstance*, int, RValue* args, RValue&) { MoveBounce(self, Yes(args[0]), false); }

// The number is the argument count and must cover the highest index the handler reads:
// collision_rectangle reads args[6] and so has 7. The name move_bounce shares the handler of
// move_bounce_solid.
const FunctionDef kCollisionFunctions[] = {
    {"place_free", place_free, 2},
    {"place_empty", place_empty, 2},
    {"place_meeting", place_meeting, 3},
    {"instance_place", instance_place, 3},
    {"collision_point", collision_point, 5},
    {"collision_rectangle", collision_rectangle, 7},
    {"collision_circle", collision_circle, 6},
    {"collision_ellipse", collision_ellipse, 7},
    {"collision_line", collision_line, 7},
    {"move_contact_solid", move_contact_solid, 2},
    {"move_contact_all", move_contact_all, 2},
    {"move_contact", move_contact, 1},
    {"move_outside_solid", move_outside_solid, 2},
    {"move_outside_all", move_outside_all, 2},
    {"move_bounce_solid", move_bounce_solid, 1},
    {"move_bounce_all", move_bounce_all, 1},
    {"move_bounce", move_bounce_solid, 1},
};
}  // namespace

std::span<const FunctionDef> CollisionFunctions() { return kCollisionFunctions; }

}  // namespace quillon
