// Picture files as games load them at run time into sprites: the input is read as an
// animated GIF (every frame drawn onto the canvas) and as a strip of a file of any kind
// (Windows bitmap, PNG, JPEG, GIF), each subimage prepared with its background removed
// and its edges smoothed.
#include "Fuzz_Support.h"
#include "resources/Sprite_Class.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace quillon;
    for (const char* name : {"picture.gif", "picture.png"}) {
        fuzz::WriteInput(name, data, size);
        CSprite sprite;
        sprite.LoadImageFile(name, 3, true, true, 0, 0);
    }
    fuzz::ClearWorkingDirectory();
    return 0;
}
