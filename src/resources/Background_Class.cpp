/*
 * Fills a background's bitmap from a picture file, a game-file record or a stored file, and
 * manages the texture made from it. LoadImageFile and LoadStored make the texture themselves. Read
 * fills the bitmap alone, so CreateTexture has to follow before the background has a texture.
 */
#include "resources/Background_Class.h"

#include <memory>

#include "graphics/Graphics_Texture.h"
#include "resources/Sprite_Class.h"
#include "support/Support_Stream.h"

namespace quillon {

void CBackground::Clear() {
    FreeTexture(texture);
    texture = -1;
    image = TBitmap32();
}

void CBackground::CreateTexture() {
    FreeTexture(texture);
    texture = TextureFromImage(image);
}

bool CBackground::LoadImageFile(const std::string& fileName, bool removeBackground, bool smooth) {
    Clear();
    if (!image.LoadFromFile(fileName)) return false;
    PrepareImage(image, removeBackground, smooth);
    CreateTexture();
    return true;
}

bool CBackground::Read(CStream& stream) {
    Clear();
    if (stream.ReadInteger() != kBackgroundRecordVersion) return false;
    return image.Read(stream);
}

bool CBackground::LoadStored(const std::string& fileName) {
    try {
        std::unique_ptr<CStream> file = CStream::FromFile(fileName);
        if (file->ReadInteger() != kStoredResourceMagic) return false;
        std::unique_ptr<CStream> body = file->ReadCompressed();
        if (body->ReadInteger() != kBackgroundRecordVersion) return false;
        // One boolean and six int32 values of the authoring tool that the runner ignores.
        body->Skip(4 * 7);
        // Decoding into a local bitmap keeps the present image and texture when the read fails or
        // throws; the members change after the last check has passed.
        TBitmap32 loaded;
        if (!loaded.Read(*body)) return false;
        BleedColours(loaded);
        image = std::move(loaded);
        CreateTexture();
        return true;
    } catch (const StreamError&) {
        return false;
    }
}

}  // namespace quillon
