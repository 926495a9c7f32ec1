/*
 * Builds boolean cell masks from images or stored records, and answers whether a placed mask
 * touches a point, rectangle, ellipse, line or another mask. Build sizes the mask, settles its box
 * and lets FillShape set the cells; Read decodes ready cells instead. A collision test makes a
 * CellMapper, which turns a room point back into a mask cell by undoing the placement. The area
 * tests pass it to AnyPoint, which scans the overlap of the boxes up to the first hit, so the
 * placement's box must already match its position, scale and angle.
 */
#include "graphics/Sprite_Mask.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "graphics/BM32_Bitmap.h"
#include "support/Support_Stream.h"

namespace quillon {

namespace {
// Alpha is the fourth byte of a four-byte pixel. The coordinates are not checked, so callers must
// stay inside the image.
uint8_t AlphaAt(const TBitmap32& image, int32_t x, int32_t y) {
    return image.pixels[(size_t(y) * size_t(image.width) + size_t(x)) * 4 + 3];
}

// Room points one test may visit. Only instances scaled to absurd sizes reach it; the
// test then answers false instead of running for hours.
constexpr double kMaxTestedPoints = double(int64_t(1) << 26);

// Cosine and sine of an angle in degrees, exact at quarter turns, so that a sprite
// turned by 90 degrees maps whole cells onto whole cells instead of falling a cell
// short where the rounding error of cos(90) is negative.
void CosSin(double degrees, double& c, double& s) {
    // fmod keeps the sign, so negative angles are lifted by a full turn: -90 becomes 270, quarter
    // 3, giving c = 0 and s = -1.
    double turn = std::fmod(degrees, 360.0);
    if (turn < 0) turn += 360;
    if (turn == 0 || turn == 90 || turn == 180 || turn == 270) {
        const int quarter = int(turn / 90);
        constexpr double kCos[4] = {1, 0, -1, 0};
        constexpr double kSin[4] = {0, 1, 0, -1};
        c = kCos[quarter];
        s = kSin[quarter];
        return;
    }
    const double radians = degrees * std::numbers::pi / 180.0;
    c = std::cos(radians);
    s = std::sin(radians);
}

// A mask coordinate from a real: its floor, or -1 (never solid) when it is not a
// number or lies beyond any mask.
int32_t Cell(double value) {
    const double f = std::floor(value);
    // The range test comes before the conversion because converting a real outside int32 is
    // undefined; NaN fails it too. Flooring sends -0.25 to -1, where truncation would widen cell 0
    // to both sides of zero.
    return f >= 0 && f < double(INT32_MAX) ? int32_t(f) : -1;
}

int32_t Cell(int64_t value) { return value >= 0 && value < INT32_MAX ? int32_t(value) : -1; }

// The three ways of mapping a room point into mask cells.
enum class Rule { kIdentity, kScaled, kRotated };

bool Plain(const MaskPlacement& p) { return p.xscale == 1 && p.yscale == 1 && p.angle == 0; }

// Keeps references to the mask and placement, so it must not outlive the test that creates it.
class CellMapper {
public:
    CellMapper(const TMask& mask, const MaskPlacement& placement, Rule rule)
        : mask_(mask), p_(placement), rule_(rule) {
        // The angle is negated because the mapping runs backwards, from room to mask. At 90
        // degrees c = 0 and s = -1, so a point 5 above the position lands 5 cells right of the
        // origin.
        CosSin(-placement.angle, c_, s_);
    }

    bool Solid(int64_t x, int64_t y) const {
        if (rule_ == Rule::kIdentity) {
            return mask_.Bit(Cell(x - p_.x + p_.origin_x), Cell(y - p_.y + p_.origin_y));
        }
        // The casts select the overload for reals; without them this would call itself forever.
        return Solid(double(x), double(y));
    }

    bool Solid(double x, double y) const {
        const double dx = x - p_.x, dy = y - p_.y;
        // With scale 2 and origin 4, a point 5 to the right gives 6.5, cell 6. A negative scale
        // mirrors about the origin. A zero scale yields infinity or NaN, which Cell turns into -1,
        // so nothing is solid.
        if (rule_ == Rule::kScaled) return mask_.Bit(Cell(p_.origin_x + dx / p_.xscale), Cell(p_.origin_y + dy / p_.yscale));
        // The rotation is undone before the scale, the reverse of scaling the image first and then
        // turning it.
        return mask_.Bit(Cell((dx * c_ + dy * s_) / p_.xscale + p_.origin_x),
                         Cell((dy * c_ - dx * s_) / p_.yscale + p_.origin_y));
    }

private:
    const TMask& mask_;
    const MaskPlacement& p_;
    Rule rule_;
    double c_ = 1, s_ = 0;
};

// Whether `hit` holds at some integer point of the inclusive rectangle, columns from
// the left, each column from the top.
template <class Hit>
bool AnyPoint(int64_t left, int64_t top, int64_t right, int64_t bottom, Hit hit) {
    if (left > right || top > bottom) return false;
    // Multiplied as reals, since two sides near 2^32 would overflow int64.
    if (double(right - left + 1) * double(bottom - top + 1) > kMaxTestedPoints) return false;
    for (int64_t x = left; x <= right; ++x) {
        for (int64_t y = top; y <= bottom; ++y) {
            if (hit(x, y)) return true;
        }
    }
    return false;
}
}  // namespace

// Empties all cells but leaves the box alone; the caller has to set it.
void TMask::Resize(int32_t w, int32_t h) {
    width = w;
    height = h;
    bits_.assign(size_t(w) * size_t(h), 0);
}

bool TMask::Read(CStream& stream) {
    if (stream.ReadInteger() != kMaskRecordVersion) return false;
    const int32_t w = stream.ReadInteger();
    const int32_t h = stream.ReadInteger();
    const int32_t boxLeft = stream.ReadInteger();
    const int32_t boxRight = stream.ReadInteger();
    const int32_t boxBottom = stream.ReadInteger();
    const int32_t boxTop = stream.ReadInteger();
    if (w < 0 || h < 0) return false;
    const size_t at = stream.Position();
    // Even the largest int32 sizes give 2^64 - 2^34 + 4 bytes, which still fits in uint64.
    const uint64_t bytes = uint64_t(w) * uint64_t(h) * 4;
    // Testing the position first keeps the subtraction from wrapping. No member has changed yet,
    // so a throw here leaves the mask as it was.
    if (at > stream.Size() || bytes > stream.Size() - at) throw StreamError("mask bits past the end of the stream");
    // Decoded in place from the stream's buffer: a game holds millions of mask cells.
    const uint8_t* raw = stream.Bytes().data() + at;
    width = w;
    height = h;
    bits_.resize(size_t(bytes / 4));
    for (uint8_t& bit : bits_) {
        const int32_t value = int32_t(uint32_t(raw[0]) | uint32_t(raw[1]) << 8 | uint32_t(raw[2]) << 16 |
                                      uint32_t(raw[3]) << 24);
        bit = value > 0 ? 1 : 0;  // the stream's boolean rule
        raw += 4;
    }
    // The loop read the buffer directly, so the stream must be moved past the bits for whatever
    // follows.
    stream.Seek(at + size_t(bytes));
    left = boxLeft;
    right = boxRight;
    bottom = boxBottom;
    top = boxTop;
    return true;
}

// Sets the bits inside the current box by shape; an image is needed for precise.
void TMask::FillShape(const TBitmap32* image, const MaskOptions& options) {
    const double cx = (left + right) / 2.0, cy = (top + bottom) / 2.0;
    // The half cell extends the radii to the outer edges of the border cells: a box from 0 to 15
    // has centre 7.5 and radius 8.
    const double rx = cx - left + 0.5, ry = cy - top + 0.5;
    // The box may reach beyond the mask after Read or Merge; clipping keeps SetBit, which checks
    // nothing, within the cells.
    for (int32_t y = std::max(top, 0); y <= std::min(bottom, height - 1); ++y) {
        for (int32_t x = std::max(left, 0); x <= std::min(right, width - 1); ++x) {
            bool solid = false;
            switch (options.shape) {
                case kMaskPrecise: solid = image && AlphaAt(*image, x, y) > options.tolerance; break;
                case kMaskRectangle: solid = true; break;
                case kMaskEllipse:
                case kMaskDiamond: {
                    if (rx <= 0 || ry <= 0) break;
                    const double dx = (x - cx) / rx, dy = (y - cy) / ry;
                    // In a 16 x 16 box, cell (0, 7) gives 0.9375 and 0.0625: the ellipse sum is
                    // about 0.88, solid, while the diamond sum is exactly 1, not solid.
                    solid = options.shape == kMaskEllipse ? dx * dx + dy * dy < 1
                                                          : std::abs(dx) + std::abs(dy) < 1;
                    break;
                }
                default: break;
            }
            // Writes empty cells as well, so earlier bits inside the box are lost.
            SetBit(x, y, solid);
        }
    }
}

TMask TMask::Build(const TBitmap32& image, const MaskOptions& options) {
    TMask mask;
    mask.Resize(image.width, image.height);
    switch (options.box_kind) {
        case kBoxAutomatic:
            // Starts inverted so that the first solid pixel sets all four sides: in a 16 x 16
            // image, a lone pixel at (3, 5) gives the box 3, 5, 3, 5.
            mask.left = image.width - 1;
            mask.top = image.height - 1;
            mask.right = 0;
            mask.bottom = 0;
            for (int32_t y = 0; y < image.height; ++y) {
                for (int32_t x = 0; x < image.width; ++x) {
                    if (AlphaAt(image, x, y) <= options.tolerance) continue;
                    mask.left = std::min(mask.left, x);
                    mask.top = std::min(mask.top, y);
                    mask.right = std::max(mask.right, x);
                    mask.bottom = std::max(mask.bottom, y);
                }
            }
            break;
        case kBoxFullImage:
            mask.left = 0;
            mask.top = 0;
            mask.right = image.width - 1;
            mask.bottom = image.height - 1;
            break;
        // Also takes unknown kinds. A manual box wholly outside the image ends up inverted, and
        // FillShape then sets nothing.
        default:
            mask.left = std::max(options.manual.left, 0);
            mask.top = std::max(options.manual.top, 0);
            mask.right = std::min(options.manual.right, image.width - 1);
            mask.bottom = std::min(options.manual.bottom, image.height - 1);
            break;
    }
    mask.FillShape(&image, options);
    return mask;
}

// The mask keeps its own size, even when the other image is larger and stretches the box beyond
// it.
void TMask::Merge(const TBitmap32& image, const MaskOptions& options) {
    const TMask other = Build(image, options);
    left = std::min(left, other.left);
    top = std::min(top, other.top);
    right = std::max(right, other.right);
    bottom = std::max(bottom, other.bottom);
    switch (options.shape) {
        case kMaskPrecise:
            // Adds solid cells one by one instead of calling FillShape, which would clear those of
            // the earlier images.
            for (int32_t x = 0; x < std::min(width, other.width); ++x) {
                for (int32_t y = 0; y < std::min(height, other.height); ++y) {
                    if (other.Bit(x, y)) SetBit(x, y, true);
                }
            }
            break;
        case kMaskEllipse:
        case kMaskDiamond: FillShape(nullptr, options); break;
        // Rectangle is named explicitly because unknown shapes arrive here too, and FillShape
        // would leave their cells empty.
        default: FillShape(nullptr, MaskOptions{options.tolerance, kMaskRectangle, options.box_kind, options.manual}); break;
    }
}

bool TMask::CollidesMask(const MaskPlacement& mine, const TMask& other, const MaskPlacement& theirs) const {
    // One rule serves both masks, so the cheaper ones apply only when both placements allow them.
    const Rule rule = Plain(mine) && Plain(theirs)              ? Rule::kIdentity
                      : mine.angle == 0 && theirs.angle == 0 ? Rule::kScaled
                                                              : Rule::kRotated;
    const CellMapper a(*this, mine, rule), b(other, theirs, rule);
    return AnyPoint(std::max(mine.box.left, theirs.box.left), std::max(mine.box.top, theirs.box.top),
                    std::min(mine.box.right, theirs.box.right), std::min(mine.box.bottom, theirs.box.bottom),
                    [&](int64_t x, int64_t y) { return a.Solid(x, y) && b.Solid(x, y); });
}

bool TMask::CollidesPoint(const MaskPlacement& mine, int32_t x, int32_t y) const {
    // Tests the one point directly, without consulting the box. The scaled rule gives a plain
    // placement the same cells as the identity rule.
    return CellMapper(*this, mine, mine.angle != 0 ? Rule::kRotated : Rule::kScaled).Solid(int64_t(x), int64_t(y));
}

bool TMask::CollidesRectangle(const MaskPlacement& mine, int32_t left, int32_t top, int32_t right,
                              int32_t bottom) const {
    const CellMapper map(*this, mine, Plain(mine) ? Rule::kIdentity : Rule::kRotated);
    return AnyPoint(std::max(mine.box.left, left), std::max(mine.box.top, top), std::min(mine.box.right, right),
                    std::min(mine.box.bottom, bottom), [&](int64_t x, int64_t y) { return map.Solid(x, y); });
}

bool TMask::CollidesEllipse(const MaskPlacement& mine, int32_t left, int32_t top, int32_t right,
                            int32_t bottom) const {
    // A flat ellipse has no inside to divide by; it is its rectangle.
    if (left == right || top == bottom) return CollidesRectangle(mine, left, top, right, bottom);
    const double cx = (double(left) + right) / 2, rx = (double(right) - left) / 2;
    const double cy = (double(top) + bottom) / 2, ry = (double(bottom) - top) / 2;
    const CellMapper map(*this, mine, Plain(mine) ? Rule::kIdentity : Rule::kRotated);
    return AnyPoint(std::max(mine.box.left, left), std::max(mine.box.top, top), std::min(mine.box.right, right),
                    std::min(mine.box.bottom, bottom), [&](int64_t x, int64_t y) {
                        const double dx = (double(x) - cx) / rx, dy = (double(y) - cy) / ry;
                        // Here the rim counts: from 0 to 10 the centre and radius are 5, so x = 0
                        // on the middle row gives exactly 1.
                        return dx * dx + dy * dy <= 1 && map.Solid(x, y);
                    });
}

bool TMask::CollidesLine(const MaskPlacement& mine, int32_t x1, int32_t y1, int32_t x2, int32_t y2) const {
    // A straight line is a rectangle one pixel thick. Only y is sorted, as x1 <= x2 is expected
    // from the caller.
    if (x1 == x2 || y1 == y2) return CollidesRectangle(mine, x1, std::min(y1, y2), x2, std::max(y1, y2));
    const CellMapper map(*this, mine, Rule::kRotated);
    // Walks the longer axis one room pixel at a time, within the box.
    const bool steep = std::abs(int64_t(x2) - x1) < std::abs(int64_t(y2) - y1);
    // Both coordinates swap together, so the line stays the same and the walked one ascends.
    if (steep && y1 > y2) std::swap(x1, x2), std::swap(y1, y2);
    if (!steep && x1 > x2) std::swap(x1, x2), std::swap(y1, y2);
    // Never steeper than 1 per step, so the walk leaves no gaps; the divisor is nonzero because
    // straight lines have already returned.
    const double slope = steep ? double(int64_t(x2) - x1) / double(int64_t(y2) - y1)
                               : double(int64_t(y2) - y1) / double(int64_t(x2) - x1);
    // Only the walked axis is clipped to the box. If the other coordinate leaves it, the mask's
    // own bounds decide.
    const int64_t from = steep ? std::max(y1, mine.box.top) : std::max(x1, mine.box.left);
    const int64_t to = steep ? std::min(mine.box.bottom, y2) : std::min(mine.box.right, x2);
    if (double(to) - double(from) > kMaxTestedPoints) return false;
    for (int64_t v = from; v <= to; ++v) {
        // Computed afresh from the endpoint, so rounding does not build up and a clipped start
        // needs no correction: from (0, 0) to (10, 4), v = 5 gives y = 2.
        const bool hit = steep ? map.Solid(x1 + double(v - y1) * slope, double(v))
                               : map.Solid(double(v), y1 + double(v - x1) * slope);
        if (hit) return true;
    }
    return false;
}

}  // namespace quillon
