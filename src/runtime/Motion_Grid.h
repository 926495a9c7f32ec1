// Grid-based motion planning: grids of free and forbidden cells over the room and the
// shortest path between two cells, breadth first, with or without diagonal moves.
//
// RMotionState holds all motion-planning state of the running game (the grids and the
// potential-field settings); every game start renews it through the reset point.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "code/Code_Function.h"
#include "runtime/Motion_Potential.h"

namespace quillon {

class CGrid {
public:
    int32_t left = 0, top = 0;
    int32_t cell_width = 1, cell_height = 1;
    int32_t hcells = 0, vcells = 0;
    // Column after column: the cell (i, j) is cells[i * vcells + j]; 0 free, -1
    // forbidden, during a search a visited cell's distance + 1.
    std::vector<int32_t> cells;

    int32_t& Cell(int32_t i, int32_t j) { return cells[size_t(i) * size_t(vcells) + size_t(j)]; }
    bool Inside(int32_t i, int32_t j) const { return i >= 0 && j >= 0 && i < hcells && j < vcells; }
};

struct RMotionState {
    PotentialSettings potential;
    std::vector<std::unique_ptr<CGrid>> grids;  // id = slot; null = free slot
};

RMotionState& MotionState();
void ResetMotionState();

// mp_grid_create, mp_grid_destroy, mp_grid_clear_all, mp_grid_clear_cell,
// mp_grid_clear_rectangle, mp_grid_add_cell, mp_grid_add_rectangle,
// mp_grid_add_instances, mp_grid_path.
std::span<const FunctionDef> GridFunctions();

}  // namespace quillon
