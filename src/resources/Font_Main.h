// The font list: every font of the game by index, the default font of text drawing, the
// fonts' textures, and the fonts made while the game runs.
#pragma once

#include <string>

#include "graphics/Graphics_Text.h"
#include "resources/Font_Class.h"
#include "resources/Resource_List.h"

namespace quillon {

inline constexpr int32_t kFontSectionVersion = 800;

CResourceList<CFont>& Fonts();

// The wrapped fonts section; replaces every font.
bool LoadFontSection(CStream& stream);

// Makes the texture of every font (the device exists), or forgets them (it went).
void CreateAllFontTextures();
void ForgetFontTextures();

// The font that text drawing uses for a font index: that font when it exists, else the
// default font (Arial, 12 points, characters 32 ... 127), rendered the first time it is
// needed.
RTextFont TextFont(int32_t index);

// New fonts and replacements ("__newfont" + index); the replacements keep the slot's
// name and free the old font's texture. A sprite font needs an existing sprite.
int32_t AddFont(const std::string& name, int32_t size, bool bold, bool italic, int32_t first, int32_t last);
int32_t AddFontFromSprite(int32_t sprite, int32_t first, bool proportional, int32_t separation);
bool ReplaceFont(int64_t index, const std::string& name, int32_t size, bool bold, bool italic, int32_t first,
                 int32_t last);
bool ReplaceFontFromSprite(int64_t index, int32_t sprite, int32_t first, bool proportional, int32_t separation);
bool DeleteFont(int64_t index);

}  // namespace quillon
