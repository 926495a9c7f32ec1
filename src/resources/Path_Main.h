// The path list: every path of the game by index.
#pragma once

#include "resources/Path_Class.h"
#include "resources/Resource_List.h"

namespace quillon {

inline constexpr int32_t kPathSectionVersion = 800;

CResourceList<CPath>& Paths();

// The wrapped paths section; replaces every path.
bool LoadPathSection(CStream& stream);

}  // namespace quillon
