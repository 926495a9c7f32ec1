// The main loop: steps the game at the room speed until it ends.
#pragma once

#include <cstdint>
#include <optional>

namespace quillon {

struct RunControl {
    // End the game after this many steps, as game_end would (command line --max-steps).
    std::optional<int64_t> max_steps;
    bool running = false;
    int64_t step_count = 0;
};

RunControl& Control();

// Runs steps until the game ends; returns when it has.
void RunGame();

// Ends the game after the current step.
void EndGame();

}  // namespace quillon
