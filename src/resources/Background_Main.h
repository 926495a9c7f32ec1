// The background list: every background of the game by index.
#pragma once

#include "resources/Background_Class.h"
#include "resources/Resource_List.h"

namespace quillon {

inline constexpr int32_t kBackgroundSectionVersion = 800;

CResourceList<CBackground>& Backgrounds();

// The wrapped backgrounds section; replaces every background.
bool LoadBackgroundSection(CStream& stream);

}  // namespace quillon
