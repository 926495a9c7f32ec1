/*
 * Reads two kernel clocks and turns their seconds and nanoseconds into calendar fields or one
 * millisecond count.
 */
#include "platform/Platform_Clock.h"

#include <time.h>

namespace quillon::platform {

LocalTime LocalNow() {
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    tm local{};
    localtime_r(&now.tv_sec, &local);
    // tm counts years from 1900, and months and weekdays from 0: 124, 0 and 0 become 2024, 1 and
    // 1.
    return LocalTime{local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_wday + 1,
                     local.tm_hour,        local.tm_min,     local.tm_sec,  static_cast<int>(now.tv_nsec / 1000000)};
}

uint64_t UptimeMilliseconds() {
    timespec now{};
    clock_gettime(CLOCK_BOOTTIME, &now);
    return static_cast<uint64_t>(now.tv_sec) * 1000u + static_cast<uint64_t>(now.tv_nsec) / 1000000u;
}

}  // namespace quillon::platform
