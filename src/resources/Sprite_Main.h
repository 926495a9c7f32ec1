// The sprite list: every sprite of the game by index.
#pragma once

#include "resources/Resource_List.h"
#include "resources/Sprite_Class.h"

namespace quillon {

inline constexpr int32_t kSpriteSectionVersion = 800;

CResourceList<CSprite>& Sprites();

// The wrapped sprites section; replaces every sprite.
bool LoadSpriteSection(CStream& stream);

}  // namespace quillon
