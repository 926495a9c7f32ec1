#include "resources/TimeLine_Main.h"

namespace quillon {

CResourceList<CTimeLine>& TimeLines() {
    static CResourceList<CTimeLine> list;
    return list;
}

bool LoadTimeLineSection(CStream& stream) {
    const CFunctionBinder binder;
    return LoadWrappedSection(stream, TimeLines(), kTimeLineSectionVersion,
                              [&binder](CTimeLine& line, CStream& block) { return line.Read(block, binder); });
}

}  // namespace quillon
