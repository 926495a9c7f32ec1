// Picture files as games load them at run time: the input is decoded as a file of any
// kind (Windows bitmap, PNG, JPEG, GIF) and every frame is drawn onto a canvas.
#include <algorithm>

#include "Fuzz_Support.h"
#include "graphics/BM32_Bitmap.h"
#include "platform/Platform_Picture.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace quillon;
    fuzz::WriteInput("picture", data, size);
    TBitmap32 image;
    image.LoadFromFile("picture");
    const platform::PictureResult decoded = platform::DecodePicture({data, size});
    if (decoded.picture) {
        TBitmap32 canvas = TBitmap32::Canvas(std::max(decoded.picture->width, 1), std::max(decoded.picture->height, 1), 0);
        for (const platform::PictureFrame& frame : decoded.picture->frames) canvas.DrawFrame(frame, decoded.picture->alpha);
    }
    fuzz::ClearWorkingDirectory();
    return 0;
}
