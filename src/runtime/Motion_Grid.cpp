/*
 * Keeps the grids behind the `mp_grid_*` built-ins and finds ways through them with a
 * breadth-first search. A script holds a grid by its slot in `MotionState().grids`, and each
 * built-in turns that number back into a grid through `GridOf`. One integer per cell serves both
 * as map and as scratch space: 0 is free, `kForbidden` is blocked, and positive values are marks
 * of a running search. `mp_grid_path` has `Search` write those marks, walks them back from the
 * goal, and must wipe them before it returns, since the next search takes only cells holding 0.
 */
#include "runtime/Motion_Grid.h"

#include <algorithm>
#include <cmath>
#include <deque>
#include <string>

#include "debug/Code_Error.h"
#include "graphics/Graphics_Draw.h"
#include "resources/Path_Main.h"
#include "runtime/Event_Main.h"
#include "runtime/Instance_Class.h"
#include "runtime/Run_Handle_Collision.h"

namespace quillon {

namespace {
// 2^24 cells (64 MiB): far beyond any room's need, small enough to allocate.
constexpr int64_t kMaxGridCells = int64_t(1) << 24;
// Must stay negative: the search skips every cell that is not 0, and the wipe after it resets only
// values from 1 up, so blocked cells survive both.
constexpr int32_t kForbidden = -1;

int32_t Int(const RValue& value) { return RoundInt(value.real()); }

// Null for a number outside the slots and for a destroyed grid; callers then do nothing. The state
// keeps ownership.
CGrid* GridOf(const RValue& id) {
    const int64_t slot = RoundToInt(id.real());
    auto& grids = MotionState().grids;
    return slot >= 0 && slot < int64_t(grids.size()) ? grids[size_t(slot)].get() : nullptr;
}

// The cell of a room point; false when the point lies outside the grid's area (or is
// not a number).
bool CellOf(const CGrid& grid, double x, double y, int32_t& i, int32_t& j) {
    // Floor, not truncation: with left 0 and width 32, x = -5 gives column -1 and is refused,
    // where truncation would give column 0.
    const double column = std::floor((x - grid.left) / grid.cell_width);
    const double row = std::floor((y - grid.top) / grid.cell_height);
    // Written as a negated conjunction because comparisons with NaN are false, so NaN is refused
    // too. It comes before the casts, which are undefined for values outside int32.
    if (!(column >= 0 && column < grid.hcells && row >= 0 && row < grid.vcells)) return false;
    i = int32_t(column);
    j = int32_t(row);
    return true;
}

// Calls set(i, j) for every cell touched by the rectangle, clamped to the grid.
template <class Set>
void ForCellsOf(const CGrid& grid, double x1, double y1, double x2, double y2, Set set) {
    // Coordinates far outside the grid clamp before conversion.
    const auto clampColumn = [&](double x) {
        // The limits lie one cell beyond each side, so a rectangle wholly outside yields an empty
        // range: with 10 columns, one to the right gives i0 = 10 and i1 = 9.
        return std::clamp<double>(std::floor((x - grid.left) / grid.cell_width), -1, grid.hcells);
    };
    const auto clampRow = [&](double y) {
        return std::clamp<double>(std::floor((y - grid.top) / grid.cell_height), -1, grid.vcells);
    };
    // Min and max accept the corners in either order. The far edge is inclusive: at width 32 and
    // left 0, x from 0 to 31 touches column 0 only, 0 to 32 also column 1.
    const int32_t i0 = std::max(0, int32_t(clampColumn(std::min(x1, x2))));
    const int32_t i1 = std::min(grid.hcells - 1, int32_t(clampColumn(std::max(x1, x2))));
    const int32_t j0 = std::max(0, int32_t(clampRow(std::min(y1, y2))));
    const int32_t j1 = std::min(grid.vcells - 1, int32_t(clampRow(std::max(y1, y2))));
    for (int32_t i = i0; i <= i1; ++i) {
        for (int32_t j = j0; j <= j1; ++j) set(i, j);
    }
}

void mp_grid_create(CInstance*, CInstance*, int, RValue* args, RValue& result) {
    const int32_t hcells = Int(args[2]), vcells = Int(args[3]);
    const int32_t cellWidth = Int(args[4]), cellHeight = Int(args[5]);
    // Sizes below 1 are refused because the cell look-ups divide by them. The product is taken in
    // 64 bits, as two int32 counts can overflow 32. Zero counts pass and make a grid without
    // cells.
    if (hcells < 0 || vcells < 0 || cellWidth < 1 || cellHeight < 1 || int64_t(hcells) * vcells > kMaxGridCells) {
        ReportRuntimeError("Cannot create a grid of " + std::to_string(hcells) + " x " + std::to_string(vcells) +
                               " cells of " + std::to_string(cellWidth) + " x " + std::to_string(cellHeight) +
                               " pixels.",
                           false);
        result = -1.0;
        return;
    }
    auto grid = std::make_unique<CGrid>();
    grid->left = Int(args[0]);
    grid->top = Int(args[1]);
    grid->hcells = hcells;
    grid->vcells = vcells;
    grid->cell_width = cellWidth;
    grid->cell_height = cellHeight;
    grid->cells.assign(size_t(hcells) * size_t(vcells), 0);
    auto& grids = MotionState().grids;
    // The first emptied slot is reused: after grid 1 of 0, 1, 2 is destroyed, the next grid gets
    // number 1 again.
    auto slot = std::find(grids.begin(), grids.end(), nullptr);
    if (slot == grids.end()) slot = grids.insert(grids.end(), nullptr);
    *slot = std::move(grid);
    result = double(slot - grids.begin());
}

void mp_grid_destroy(CInstance*, CInstance*, int, RValue* args, RValue&) {
    // The slot is emptied, not erased, so the numbers of later grids stay valid.
    if (GridOf(args[0])) MotionState().grids[size_t(RoundToInt(args[0].real()))].reset();
}

void mp_grid_clear_all(CInstance*, CInstance*, int, RValue* args, RValue&) {
    if (CGrid* grid = GridOf(args[0])) std::fill(grid->cells.begin(), grid->cells.end(), 0);
}

template <int32_t Value>
void SetCell(CInstance*, CInstance*, int, RValue* args, RValue&) {
    CGrid* grid = GridOf(args[0]);
    const int32_t i = Int(args[1]), j = Int(args[2]);
    if (grid && grid->Inside(i, j)) grid->Cell(i, j) = Value;
}

template <int32_t Value>
void SetRectangle(CInstance*, CInstance*, int, RValue* args, RValue&) {
    CGrid* grid = GridOf(args[0]);
    if (!grid) return;
    ForCellsOf(*grid, args[1].real(), args[2].real(), args[3].real(), args[4].real(),
               [&](int32_t i, int32_t j) { grid->Cell(i, j) = Value; });
}

void mp_grid_add_instances(CInstance* self, CInstance* other, int, RValue* args, RValue&) {
    CGrid* grid = GridOf(args[0]);
    if (!grid) return;
    const bool precise = args[2].real() >= 0.5;
    for (CInstance* instance : DesignatedInstances(self, other, Int(args[1]))) {
        ForCellsOf(*grid, instance->bbox_left, instance->bbox_top, instance->bbox_right, instance->bbox_bottom,
                   [&](int32_t i, int32_t j) {
                       int32_t& cell = grid->Cell(i, j);
                       // Skips the costlier shape test for cells already blocked, for instance by
                       // an earlier instance.
                       if (cell == kForbidden) return;
                       const double x = grid->left + double(i) * grid->cell_width;
                       const double y = grid->top + double(j) * grid->cell_height;
                       // The tested area ends one short of the next cell, so neighbours do not
                       // share an edge: at width 32, 0 to 31 and then 32 to 63.
                       if (!precise ||
                           RectangleIn(instance, true, x, y, x + grid->cell_width - 1, y + grid->cell_height - 1)) {
                           cell = kForbidden;
                       }
                   });
    }
}

struct Step {
    int32_t di, dj;
};
constexpr Step kOrthogonal[] = {{-1, 0}, {1, 0}, {0, -1}, {0, 1}};
constexpr Step kSearchDiagonals[] = {{-1, 1}, {-1, -1}, {1, 1}, {1, -1}};
// The walk back takes the first match, so this order decides between equally short ways; changing
// it changes the resulting paths.
constexpr Step kWalkDiagonals[] = {{-1, 1}, {1, 1}, {-1, -1}, {1, -1}};

// A diagonal move must not cut the corner of a forbidden cell: both cells beside it
// on that corner must be open.
bool CornerOpen(CGrid& grid, int32_t i, int32_t j, const Step& d) {
    return grid.Inside(i + d.di, j) && grid.Inside(i, j + d.dj) && grid.Cell(i + d.di, j) != kForbidden &&
           grid.Cell(i, j + d.dj) != kForbidden;
}

// Breadth first from the start cell (value 1); true when the goal cell was taken from
// the queue. Visited cells keep their distance + 1.
bool Search(CGrid& grid, int32_t si, int32_t sj, int32_t gi, int32_t gj, bool diagonal) {
    std::deque<std::pair<int32_t, int32_t>> queue;
    // Starts at 1 because 0 means unvisited.
    grid.Cell(si, sj) = 1;
    queue.emplace_back(si, sj);
    while (!queue.empty()) {
        // Plain names, not a structured binding: the lambda below captures them.
        const int32_t i = queue.front().first, j = queue.front().second;
        queue.pop_front();
        if (i == gi && j == gj) return true;
        const int32_t next = grid.Cell(i, j) + 1;
        const auto visit = [&](const Step& d) {
            const int32_t ni = i + d.di, nj = j + d.dj;
            if (!grid.Inside(ni, nj) || grid.Cell(ni, nj) != 0) return;
            // Marked when queued, not when taken out, so no cell enters the queue twice.
            grid.Cell(ni, nj) = next;
            queue.emplace_back(ni, nj);
        };
        for (const Step& d : kOrthogonal) visit(d);
        if (!diagonal) continue;
        for (const Step& d : kSearchDiagonals) {
            if (CornerOpen(grid, i, j, d)) visit(d);
        }
    }
    return false;
}

void mp_grid_path(CInstance*, CInstance*, int, RValue* args, RValue& result) {
    result = 0.0;
    CGrid* grid = GridOf(args[0]);
    CPath* path = Paths().Get(Int(args[1]));
    if (!grid || !path) return;
    const double xs = args[2].real(), ys = args[3].real(), xg = args[4].real(), yg = args[5].real();
    const bool diagonal = args[6].real() >= 0.5;
    int32_t si = 0, sj = 0, gi = 0, gj = 0;
    // `CellOf` fills the indices that the later `Cell` reads use, so this order matters. On
    // failure the path keeps its old points.
    if (!CellOf(*grid, xs, ys, si, sj) || !CellOf(*grid, xg, yg, gi, gj) || grid->Cell(si, sj) != 0 ||
        grid->Cell(gi, gj) != 0) {
        return;
    }
    if (Search(*grid, si, sj, gi, gj, diagonal)) {
        path->Clear();
        path->AddPoint(xg, yg, 100);
        int32_t i = gi, j = gj;
        // Each step goes to a neighbour marked one lower. A goal marked 4 adds the middles of
        // cells 4, 3 and 2; the start cell, marked 1, contributes only the exact start point. With
        // start and goal in one cell, the path is just the two given points.
        while (grid->Cell(i, j) > 1) {
            path->AddPoint(grid->left + double(i) * grid->cell_width + grid->cell_width / 2,
                           grid->top + double(j) * grid->cell_height + grid->cell_height / 2, 100);
            const int32_t want = grid->Cell(i, j) - 1;
            const auto leadsBack = [&](const Step& d) {
                return grid->Inside(i + d.di, j + d.dj) && grid->Cell(i + d.di, j + d.dj) == want;
            };
            // Straight steps are preferred over diagonal ones, though both count as one move in
            // the search.
            const Step* back = std::find_if(std::begin(kOrthogonal), std::end(kOrthogonal), leadsBack);
            if (back == std::end(kOrthogonal) && diagonal) {
                back = std::find_if(std::begin(kWalkDiagonals), std::end(kWalkDiagonals),
                                    [&](const Step& d) { return CornerOpen(*grid, i, j, d) && leadsBack(d); });
                if (back == std::end(kWalkDiagonals)) break;
            } else if (back == std::end(kOrthogonal)) {
                break;
            }
            i += back->di;
            j += back->dj;
        }
        path->AddPoint(xs, ys, 100);
        // The points were gathered from goal to start.
        path->Reverse();
        result = 1.0;
    }
    // Runs after a failed search too, since that also leaves marks.
    for (int32_t& cell : grid->cells) {
        if (cell >= 1) cell = 0;
    }
}

// Every cell as a filled rectangle in the drawing alpha: green when free, red when
// forbidden.
void mp_grid_draw(CInstance*, CInstance*, int, RValue* args, RValue&) {
    CGrid* grid = GridOf(args[0]);
    if (!grid) return;
    const uint32_t free = DrawingColour(0x008000), forbidden = DrawingColour(0x0000FF);
    for (int32_t i = 0; i < grid->hcells; ++i) {
        for (int32_t j = 0; j < grid->vcells; ++j) {
            const uint32_t colour = grid->Cell(i, j) == kForbidden ? forbidden : free;
            const double x = grid->left + double(i) * grid->cell_width, y = grid->top + double(j) * grid->cell_height;
            DrawRectangle(x, y, x + grid->cell_width, y + grid->cell_height, {colour, colour, colour, colour}, false);
        }
    }
}

// The number is the argument count; it must cover the highest `args` index the function reads, as
// none of them checks the count itself.
const FunctionDef kGridFunctions[] = {
    {"mp_grid_create", mp_grid_create, 6},
    {"mp_grid_destroy", mp_grid_destroy, 1},
    {"mp_grid_clear_all", mp_grid_clear_all, 1},
    {"mp_grid_clear_cell", SetCell<0>, 3},
    {"mp_grid_clear_rectangle", SetRectangle<0>, 5},
    {"mp_grid_add_cell", SetCell<kForbidden>, 3},
    {"mp_grid_add_rectangle", SetRectangle<kForbidden>, 5},
    {"mp_grid_add_instances", mp_grid_add_instances, 3},
    {"mp_grid_path", mp_grid_path, 7},
    {"mp_grid_draw", mp_grid_draw, 1},
};
}  // namespace

RMotionState& MotionState() {
    static RMotionState state;
    return state;
}

// Replacing the state frees its grids, so pointers from `GridOf` must not be kept across this
// call.
void ResetMotionState() { MotionState() = RMotionState{}; }

std::span<const FunctionDef> GridFunctions() { return kGridFunctions; }

}  // namespace quillon
