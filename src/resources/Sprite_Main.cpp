/*
 * Owns the sprite list, built on first use, and refills it from its section.
 */
#include "resources/Sprite_Main.h"

namespace quillon {

CResourceList<CSprite>& Sprites() {
    static CResourceList<CSprite> list;
    return list;
}

bool LoadSpriteSection(CStream& stream) {
    return LoadWrappedSection(stream, Sprites(), kSpriteSectionVersion);
}

}  // namespace quillon
