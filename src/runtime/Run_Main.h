// The main loop: steps the game at the room speed, in the fixed order of phases, and
// carries out pending room changes between steps.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "code/Code_Variable.h"

namespace quillon {

// Pending room changes: a room index, or one of these.
constexpr int32_t kNoChange = -1;
constexpr int32_t kChangeEndGame = -100;
constexpr int32_t kChangeRestart = -200;
constexpr int32_t kChangeLoad = -300;
constexpr int32_t kChangeEndAfterError = -400;

struct RunControl {
    // End the game after this many steps, as game_end would (command line --max-steps).
    std::optional<int64_t> max_steps;
    bool running = false;  // started and not ended
    bool paused = false;   // the loop returns after the current step
    int32_t pending = kNoChange;
    int32_t step_count = 0;
    bool automatic_draw = true;  // the room is drawn after every step
};

RunControl& Control();

inline bool ChangePending() { return Control().pending != kNoChange; }
// Records a change to carry out after the current step.
void RequestChange(int32_t change);

// Hands the error module what it needs of the game: the error settings, the location
// of the running event, and a way to end the game after a fatal error.
void InstallErrorSink();

// Starts the game if it is not running, then loops until it ends or is paused; ends
// the game when it is no longer running.
void RunGame();

// One step in the exact order of phases.
void DoStep();
// Carries out the pending room change; false when the game must end.
bool HandlePendingChange();

// The loop clock: microseconds since the clock started.
int64_t LoopClock();
// Waits the given microseconds: blocks for all but the last millisecond, then polls
// the clock. Returns at once for 0 or less.
void Wait(int64_t microseconds);

// fps and the event_ variables of the running event.
std::span<const VariableDef> LoopVariables();

}  // namespace quillon
