// Data structures for scripts: stacks, queues, lists, maps, priority queues and grids.
//
// Each kind has its own table of numbered containers; scripts hold only the number. A
// destroyed container leaves an empty slot that the next create of that kind reuses
// (lowest first). Containers hold RValues of either kind and live until the game destroys
// them or the program ends. Every container has a string form (hexadecimal text of a
// CStream) so that games can save them. Depends on RValue, CStream, the error entry and
// the shared random generator of Function_Math (shuffles).
#pragma once

#include <span>

#include "code/Code_Function.h"
#include "code/RValue.h"

namespace quillon {

// The comparison of every search, sort and ordered structure: -1, 0 or 1. Two reals are
// equal within the program-wide precision (`ds_set_precision`, initially 1e-8; with
// precision 0 a relative tolerance of 1e-12, at least 1e-12); two strings compare by
// their bytes; a real is smaller than a string.
int CompareValues(const RValue& a, const RValue& b);

// The fixed messages of this module.
inline constexpr char kMessageNoDataStructure[] = "Data structure with index does not exist.";
// A grid whose cells would not fit in memory is refused instead of ending the program.
inline constexpr char kMessageGridTooLarge[] = "Grid size is too large.";

// The most cells a grid may have (2 GiB of values).
inline constexpr int64_t kMaxGridCells = int64_t{1} << 27;

// The registration table of this module.
std::span<const FunctionDef> DataStructureFunctions();

// Destroys every data structure and restores the comparison precision.
void ResetDataStructures();

}  // namespace quillon
