#include "platform/Platform.h"

#include <sys/resource.h>

namespace quillon::platform {

Options& GetOptions() {
    static Options options;
    return options;
}

void SetProcessPriority(int level) {
    int nice = 0;
    if (level == 1) nice = -5;
    else if (level == 2) nice = -10;
    else return;
    // Raising priority needs a privilege most users lack; the game runs either way.
    (void)setpriority(PRIO_PROCESS, 0, nice);
}

}  // namespace quillon::platform
