// The font list: every font of the game by index.
#pragma once

#include "resources/Font_Class.h"
#include "resources/Resource_List.h"

namespace quillon {

inline constexpr int32_t kFontSectionVersion = 800;

CResourceList<CFont>& Fonts();

// The wrapped fonts section; replaces every font.
bool LoadFontSection(CStream& stream);

}  // namespace quillon
