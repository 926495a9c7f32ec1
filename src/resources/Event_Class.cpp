#include "resources/Event_Class.h"

#include "resources/Resource_List.h"
#include "runner/Support_Stream.h"

namespace quillon {

bool CEvent::Read(CStream& stream, const CFunctionBinder& binder) {
    actions.clear();
    if (stream.ReadInteger() != kEventRecordVersion) return true;
    int32_t count = 0;
    if (!ReadCount(stream, 4, count)) return false;
    actions.resize(size_t(count));
    for (CAction& action : actions) {
        if (!action.Read(stream, binder)) return false;
    }
    return true;
}

}  // namespace quillon
