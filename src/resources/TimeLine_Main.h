// The time line list: every time line of the game by index.
#pragma once

#include "resources/Resource_List.h"
#include "resources/TimeLine_Class.h"

namespace quillon {

inline constexpr int32_t kTimeLineSectionVersion = 800;

CResourceList<CTimeLine>& TimeLines();

// The wrapped time lines section; replaces every time line. Scripts and extension
// packages must be loaded first: actions bind to them.
bool LoadTimeLineSection(CStream& stream);

// Compiles the actions of every moment of every time line; false at the first failure.
bool CompileTimeLines();

}  // namespace quillon
