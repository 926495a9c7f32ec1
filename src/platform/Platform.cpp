#include "platform/Platform.h"

#include "platform/Platform_Process.h"

namespace quillon::platform {

Options& GetOptions() {
    static Options options;
    return options;
}

void SetProcessPriority(int level) {
    // The game setting's 1 and 2 are the script levels of the same names: an above-normal
    // thread, and the high class with the highest thread. 0 leaves the priority alone.
    if (level == 1 || level == 2) SetProgramPriority(level);
}

}  // namespace quillon::platform
