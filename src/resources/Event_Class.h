// CEvent: the list of actions of one event of an object or one time-line moment.
#pragma once

#include <cstdint>
#include <vector>

#include "resources/Action_Class.h"

namespace quillon {

inline constexpr int32_t kEventRecordVersion = 400;

class CEvent {
public:
    std::vector<CAction> actions;

    // The record (version 400). Another version leaves the event empty and reads
    // nothing more; the enclosing reader goes on. False only for a bad action record.
    bool Read(CStream& stream, const CFunctionBinder& binder);
};

}  // namespace quillon
