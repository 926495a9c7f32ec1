/*
 * Holds the time lines, loads them from their section and compiles the events of their moments.
 */
#include "resources/TimeLine_Main.h"

namespace quillon {

CResourceList<CTimeLine>& TimeLines() {
    static CResourceList<CTimeLine> list;
    return list;
}

bool LoadTimeLineSection(CStream& stream) {
    const CFunctionBinder binder;
    // The lambda supplies the binder that Read needs, since the section loader passes only the
    // item and its block.
    return LoadWrappedSection(stream, TimeLines(), kTimeLineSectionVersion,
                              [&binder](CTimeLine& line, CStream& block) { return line.Read(block, binder); });
}

bool CompileTimeLines() {
    return ForEachExisting(TimeLines(), [](int32_t, CTimeLine& timeLine) {
        for (CTimeLine::Moment& moment : timeLine.moments) {
            if (!moment.event.Compile()) return false;
        }
        return true;
    });
}

}  // namespace quillon
