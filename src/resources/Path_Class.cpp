/*
 * Turns a path's control points into a polyline whose points carry the running length, and finds
 * positions along it by that length. Points are the source and the polyline is derived: reading,
 * clearing and reversing rebuild it whole, while adding a point to a straight path extends it in
 * place. Smooth paths are split recursively into short pieces.
 */
#include "resources/Path_Class.h"

#include <algorithm>
#include <cmath>

#include "resources/Resource_List.h"
#include "support/Support_Stream.h"

namespace quillon {

namespace {
using Point = CPath::Point;

Point Mid(const Point& a, const Point& b) {
    return {(a.x + b.x) / 2, (a.y + b.y) / 2, (a.speed + b.speed) / 2};
}

double SquaredDistance(const Point& a, const Point& b) {
    return (a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y);
}
}  // namespace

bool CPath::Read(CStream& stream) {
    points_.clear();
    if (stream.ReadInteger() != kPathRecordVersion) return false;
    kind = stream.ReadInteger();
    closed = stream.ReadBoolean();
    precision = stream.ReadInteger();
    int32_t count = 0;
    // 24 bytes is the size of one point: three 8-byte doubles.
    if (!ReadCount(stream, 24, count)) return false;
    points_.resize(size_t(count));
    for (Point& p : points_) {
        p.x = stream.ReadDouble();
        p.y = stream.ReadDouble();
        p.speed = stream.ReadDouble();
    }
    Recompute();
    return true;
}

// The authoring tool offers depths up to 8; a deeper one from a damaged record would
// multiply the points without bound.
constexpr int32_t kMaxPrecision = 8;

// Adds the inside points of the quadratic curve from s to e with control point c, leaving out both
// ends. m is the curve's middle: s (0,0), c (8,0), e (8,8) give (6,2). First half, m, second half
// is path order, which the running length in Append needs. Depth d adds at most 2^d - 1 points, so
// 15 for 4.
void CPath::Subdivide(int32_t depth, const Point& s, const Point& c, const Point& e) {
    if (depth <= 0) return;
    const Point m{(s.x + 2 * c.x + e.x) / 4, (s.y + 2 * c.y + e.y) / 4,
                  (s.speed + 2 * c.speed + e.speed) / 4};
    // The distance is squared, so a half is split further only while its control point lies more
    // than 4 units from its end.
    if (SquaredDistance(c, s) > 16) Subdivide(depth - 1, s, Mid(s, c), m);
    Append(m);
    if (SquaredDistance(c, e) > 16) Subdivide(depth - 1, m, Mid(c, e), e);
}

void CPath::Append(const Point& p) {
    if (!internal_.empty()) length_ += std::hypot(p.x - internal_.back().x, p.y - internal_.back().y);
    internal_.push_back({p.x, p.y, p.speed, length_});
}

void CPath::Recompute() {
    internal_.clear();
    length_ = 0;
    const size_t n = points_.size();
    if (kind != kPathSmooth) {
        for (const Point& p : points_) Append(p);
        if (closed && n >= 1) Append(points_.front());
    } else if (n >= 1) {
        if (!closed) Append(points_.front());
        // Each curve takes three successive points and runs between the midpoints of their two
        // sides. Four points give two curves when open and four when closed, where the indices
        // wrap round. An open path of one or two points has no curve, only its end points.
        const size_t last = closed ? n : (n >= 3 ? n - 2 : 0);
        for (size_t i = 0; i < last; ++i) {
            const Point& p0 = points_[i % n];
            const Point& p1 = points_[(i + 1) % n];
            const Point& p2 = points_[(i + 2) % n];
            Subdivide(std::min(precision, kMaxPrecision), Mid(p0, p1), p1, Mid(p1, p2));
        }
        if (!closed) {
            Append(points_.back());
        } else if (!internal_.empty()) {
            const InternalPoint first = internal_.front();
            Append({first.x, first.y, first.speed});
        }
    }
}

void CPath::Clear() {
    points_.clear();
    Recompute();
}

void CPath::AddPoint(double x, double y, double speed) {
    points_.push_back({x, y, speed});
    if (kind == kPathSmooth) {
        Recompute();
        return;
    }
    // Straight lines only grow at the end (before the closing point), so planners that
    // add thousands of points stay linear.
    if (closed && points_.size() > 1) {
        // Drops the closing point and takes the length back to the last real point. The polyline
        // must have been built with the current kind and closed values, as it is then one entry
        // longer than the earlier points.
        internal_.pop_back();
        length_ = internal_.back().l;
    }
    Append(points_.back());
    if (closed) Append(points_.front());
}

void CPath::Reverse() {
    std::reverse(points_.begin(), points_.end());
    Recompute();
}

CPath::Point CPath::Position(double p) const {
    if (internal_.empty()) return {0, 0, 100};
    auto at = [this](size_t i) {
        return Point{internal_[i].x, internal_[i].y, internal_[i].speed};
    };
    if (internal_.size() == 1 || length_ == 0) return at(0);
    p = std::clamp(p, 0.0, 1.0);
    if (p == 0) return at(0);
    if (p == 1) return at(internal_.size() - 1);
    // Finds the last segment starting at or before the target; stopping at size - 2 keeps i + 1 in
    // range. For (0,0), (30,0), (30,10) the length is 40: p = 0.875 gives target 35, segment 1, t
    // = 0.5 and the point (30,5).
    const double target = p * length_;
    size_t i = 0;
    while (i < internal_.size() - 2 && target >= internal_[i + 1].l) ++i;
    const InternalPoint& a = internal_[i];
    const InternalPoint& b = internal_[i + 1];
    if (b.l - a.l == 0) return at(i);
    const double t = (target - a.l) / (b.l - a.l);
    return {a.x + t * (b.x - a.x), a.y + t * (b.y - a.y), a.speed + t * (b.speed - a.speed)};
}

}  // namespace quillon
