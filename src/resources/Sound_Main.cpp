#include "resources/Sound_Main.h"

namespace quillon {

CResourceList<CSound>& Sounds() {
    static CResourceList<CSound> list;
    return list;
}

bool LoadSoundSection(CStream& stream) {
    return LoadWrappedSection(stream, Sounds(), kSoundSectionVersion);
}

}  // namespace quillon
