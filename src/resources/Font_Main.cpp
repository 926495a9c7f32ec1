#include "resources/Font_Main.h"

namespace quillon {

CResourceList<CFont>& Fonts() {
    static CResourceList<CFont> list;
    return list;
}

bool LoadFontSection(CStream& stream) {
    return LoadWrappedSection(stream, Fonts(), kFontSectionVersion);
}

}  // namespace quillon
