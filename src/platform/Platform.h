// Process-wide platform choices made once from the command line.
#pragma once

namespace quillon::platform {

struct Options {
    // No visible window and no sound device; dialogs print to standard error and take
    // their default answer.
    bool headless = false;
};

Options& GetOptions();

// Maps the game's priority setting (0 normal, 1 high, 2 highest) to the nice value where
// the system allows it; a refusal is silently accepted.
void SetProcessPriority(int level);

}  // namespace quillon::platform
