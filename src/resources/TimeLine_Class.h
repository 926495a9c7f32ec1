// CTimeLine: moments (steps in ascending order), each with the actions to run at it.
#pragma once

#include <cstdint>
#include <vector>

#include "resources/Event_Class.h"

namespace quillon {

inline constexpr int32_t kTimeLineRecordVersion = 500;

class CTimeLine {
public:
    struct Moment {
        int32_t step = 0;
        CEvent event;
    };
    std::vector<Moment> moments;

    // The record (version 500): moment count, then per moment its step and an event.
    bool Read(CStream& stream, const CFunctionBinder& binder);

    // The moment whose step equals the step exactly, or -1.
    int32_t FindMoment(int32_t step) const;
    // -1 without moments; else the first moment whose step is >= position, or the
    // count when every step is smaller.
    int32_t FirstMomentFrom(double position) const;
    // The last moment whose step is <= position, or -1.
    int32_t LastMomentUpTo(double position) const;
};

}  // namespace quillon
