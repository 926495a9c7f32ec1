// The system's clocks: the local date and time, and the time since the system started.
#pragma once

#include <cstdint>

namespace quillon::platform {

struct LocalTime {
    int year = 0, month = 0, day = 0;  // month and day from 1
    int weekday = 0;                   // 1 = Sunday
    int hour = 0, minute = 0, second = 0, millisecond = 0;
};

// The local date and time now.
LocalTime LocalNow();

// Milliseconds since the system started, time asleep included.
uint64_t UptimeMilliseconds();

}  // namespace quillon::platform
