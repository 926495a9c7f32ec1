// The object list: every object of the game by index, and the parent-chain walk.
#pragma once

#include "resources/Object_Class.h"
#include "resources/Resource_List.h"

namespace quillon {

inline constexpr int32_t kObjectSectionVersion = 800;

CResourceList<CObject>& Objects();

// The wrapped objects section; replaces every object. Scripts and extension packages
// must be loaded first: actions bind to them.
bool LoadObjectSection(CStream& stream);

// Follows the parent chain of an existing object, starting with its parent, while the
// index is an existing object: true when some parent equals ancestor. A chain that
// loops (possible only in a damaged game) ends after as many steps as there are
// objects.
bool IsDescendantOf(int32_t object, int32_t ancestor);

// Compiles the actions of every event of every object; false at the first failure.
bool CompileObjects();

}  // namespace quillon
