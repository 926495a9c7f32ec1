/*
 * Holds the one path list, built on first use, and loads it through CPath::Read.
 */
#include "resources/Path_Main.h"

namespace quillon {

CResourceList<CPath>& Paths() {
    static CResourceList<CPath> list;
    return list;
}

bool LoadPathSection(CStream& stream) {
    return LoadWrappedSection(stream, Paths(), kPathSectionVersion);
}

}  // namespace quillon
