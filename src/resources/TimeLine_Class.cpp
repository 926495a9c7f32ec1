/*
 * Reads a time line's moments in stored order and searches them by step. The two position searches
 * stop at the first step that fails their test, so they rely on ascending steps, which Read does
 * not check.
 */
#include "resources/TimeLine_Class.h"

#include "resources/Resource_List.h"
#include "support/Support_Stream.h"

namespace quillon {

bool CTimeLine::Read(CStream& stream, const CFunctionBinder& binder) {
    moments.clear();
    if (stream.ReadInteger() != kTimeLineRecordVersion) return false;
    int32_t count = 0;
    if (!ReadCount(stream, 8, count)) return false;
    moments.resize(size_t(count));
    for (Moment& moment : moments) {
        moment.step = stream.ReadInteger();
        if (!moment.event.Read(stream, binder)) return false;
    }
    return true;
}

int32_t CTimeLine::FindMoment(int32_t step) const {
    for (size_t i = 0; i < moments.size(); ++i) {
        if (moments[i].step == step) return int32_t(i);
    }
    return -1;
}

// With steps 10, 20 and 30, position 15 or 20 gives 1, and 31 gives 3, one past the last index.
int32_t CTimeLine::FirstMomentFrom(double position) const {
    if (moments.empty()) return -1;
    size_t i = 0;
    while (i < moments.size() && moments[i].step < position) ++i;
    return int32_t(i);
}

// With steps 10, 20 and 30, position 25 gives 1 and position 5 gives -1.
int32_t CTimeLine::LastMomentUpTo(double position) const {
    int32_t found = -1;
    for (size_t i = 0; i < moments.size() && moments[i].step <= position; ++i) found = int32_t(i);
    return found;
}

}  // namespace quillon
