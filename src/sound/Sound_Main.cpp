#include "sound/Sound_Main.h"

#include "resources/Sound_Main.h"
#include "sound/Sound_DirectX.h"

namespace quillon {

bool PrepareAllSounds() {
    for (int32_t i = 0; i < Sounds().Count(); ++i) {
        CSound* sound = Sounds().Get(i);
        if (sound != nullptr && sound->preload) PrepareSound(*sound);
    }
    return true;
}

}  // namespace quillon
