/*
 * Holds the font list and a fallback font, and gives text drawing a common view of sheet fonts and
 * sprite fonts. TextFont looks up the index and turns to the fallback when there is no such font.
 * Added fonts go to the end of the list, while replaced ones are rebuilt in place and keep their
 * index. After ForgetFontTextures, CreateAllFontTextures remakes the textures of the listed fonts,
 * and the fallback gets its own at its next use.
 */
#include "resources/Font_Main.h"

#include <memory>

#include "graphics/Graphics_D3D.h"
#include "resources/Sprite_Main.h"

namespace quillon {

CResourceList<CFont>& Fonts() {
    static CResourceList<CFont> list;
    return list;
}

bool LoadFontSection(CStream& stream) {
    return LoadWrappedSection(stream, Fonts(), kFontSectionVersion);
}

namespace {

// Hands out the slot itself, possibly null, so ForgetFontTextures can test for the fallback font
// without rendering it.
std::unique_ptr<CFont>& DefaultFontSlot() {
    static std::unique_ptr<CFont> font;
    return font;
}

const CFont& DefaultFont() {
    std::unique_ptr<CFont>& font = DefaultFontSlot();
    if (!font) {
        font = std::make_unique<CFont>();
        font->CreateFromSystemFont("Arial", 12, false, false, 32, 127);
    }
    // A font rendered before the device existed gets its texture once there is one.
    if (font->texture < 0 && Device()) font->CreateTexture();
    return *font;
}

}  // namespace

void CreateAllFontTextures() {
    for (int32_t i = 0; i < Fonts().Count(); ++i) {
        if (CFont* font = Fonts().Get(i)) font->CreateTexture();
    }
}

// Drops the ids without freeing them, for textures that went with the device. The -1 also makes
// DefaultFont create its texture again.
void ForgetFontTextures() {
    for (int32_t i = 0; i < Fonts().Count(); ++i) {
        if (CFont* font = Fonts().Get(i)) font->texture = -1;
    }
    if (DefaultFontSlot()) DefaultFontSlot()->texture = -1;
}

RTextFont TextFont(int32_t index) {
    const CFont* font = Fonts().Get(index);
    if (!font) font = &DefaultFont();
    RTextFont view;
    view.first = font->first;
    view.last = font->last;
    // This points into the font, so a view must not be kept after the font is deleted.
    view.glyphs = &font->glyphs;
    view.texture = font->texture;
    if (font->sprite >= 0) {
        view.sprite_font = true;
        // The sprite is looked up at every call, so its current textures and origin are used. If
        // it is gone, the view is still marked as a sprite font but gets no subimages.
        if (const CSprite* sprite = Sprites().Get(font->sprite)) {
            view.subimages = sprite->textures;
            view.origin_x = sprite->origin_x;
            view.origin_y = sprite->origin_y;
        }
    }
    return view;
}

namespace {

int32_t AppendFont(std::unique_ptr<CFont> font) {
    // The count before appending is the new font's index: with 7 entries it becomes 7, named
    // "__newfont7".
    const int32_t index = Fonts().Count();
    Fonts().Append("__newfont" + std::to_string(index), std::move(font));
    return index;
}

}  // namespace

int32_t AddFont(const std::string& name, int32_t size, bool bold, bool italic, int32_t first, int32_t last) {
    auto font = std::make_unique<CFont>();
    font->CreateFromSystemFont(name, size, bold, italic, first, last);
    return AppendFont(std::move(font));
}

int32_t AddFontFromSprite(int32_t sprite, int32_t first, bool proportional, int32_t separation) {
    const CSprite* source = Sprites().Get(sprite);
    if (!source) return -1;
    auto font = std::make_unique<CFont>();
    font->CreateFromSprite(sprite, *source, first, proportional, separation);
    return AppendFont(std::move(font));
}

bool ReplaceFont(int64_t index, const std::string& name, int32_t size, bool bold, bool italic, int32_t first,
                 int32_t last) {
    CFont* font = Fonts().Get(index);
    if (!font) return false;
    font->CreateFromSystemFont(name, size, bold, italic, first, last);
    return true;
}

bool ReplaceFontFromSprite(int64_t index, int32_t sprite, int32_t first, bool proportional, int32_t separation) {
    CFont* font = Fonts().Get(index);
    const CSprite* source = Sprites().Get(sprite);
    // Both are checked before CreateFromSprite clears the font, so a missing sprite leaves the old
    // font as it was.
    if (!font || !source) return false;
    font->CreateFromSprite(sprite, *source, first, proportional, separation);
    return true;
}

bool DeleteFont(int64_t index) {
    // The texture has to go before Delete, while the font holding its id can still be reached.
    if (CFont* font = Fonts().Get(index)) font->FreeTexture();
    return Fonts().Delete(index);
}

}  // namespace quillon
