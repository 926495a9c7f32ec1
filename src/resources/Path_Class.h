// CPath: the points of a path and the fine polyline computed from them, which
// instances follow.
#pragma once

#include <cstdint>
#include <vector>

namespace quillon {

class CStream;

inline constexpr int32_t kPathRecordVersion = 530;
inline constexpr int32_t kPathSmooth = 1;

class CPath {
public:
    struct Point {
        double x = 0, y = 0, speed = 0;
    };
    struct InternalPoint {
        double x = 0, y = 0, speed = 0;
        double l = 0;  // path length from the start to this point
    };

    int32_t kind = 0;  // 1 smooth curve, anything else straight lines
    bool closed = true;
    int32_t precision = 4;

    const std::vector<Point>& Points() const { return points_; }
    const std::vector<InternalPoint>& InternalPoints() const { return internal_; }
    double Length() const { return length_; }

    // The record (version 530); the polyline is computed after reading.
    bool Read(CStream& stream);
    // The point at the fraction p (clamped to 0..1) of the length along the polyline;
    // (0, 0, 100) for a path without points.
    Point Position(double p) const;

    // Editing the points (the polyline follows at once).
    void Clear();
    void AddPoint(double x, double y, double speed);
    void Reverse();

private:
    void Recompute();
    void Append(const Point& p);
    void Subdivide(int32_t depth, const Point& s, const Point& c, const Point& e);

    std::vector<Point> points_;
    std::vector<InternalPoint> internal_;
    double length_ = 0;
};

}  // namespace quillon
