/*
 * Holds the one background list, built on first use, and fills it from its wrapped section.
 */
#include "resources/Background_Main.h"

namespace quillon {

CResourceList<CBackground>& Backgrounds() {
    static CResourceList<CBackground> list;
    return list;
}

bool LoadBackgroundSection(CStream& stream) {
    return LoadWrappedSection(stream, Backgrounds(), kBackgroundSectionVersion);
}

}  // namespace quillon
