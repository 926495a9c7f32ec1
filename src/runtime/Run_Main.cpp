#include "runtime/Run_Main.h"

#include <chrono>
#include <thread>

#include "debug/Code_Error.h"
#include "platform/Platform.h"
#include "platform/Signals.h"

namespace quillon {

namespace {
// Steps per second until rooms set their own speed.
constexpr int kDefaultRoomSpeed = 30;

void DoStep() { ++Control().step_count; }
}  // namespace

RunControl& Control() {
    static RunControl control;
    return control;
}

void EndGame() { Control().running = false; }

void RunGame() {
    RunControl& control = Control();
    control.running = true;
    control.step_count = 0;
    using Clock = std::chrono::steady_clock;
    const auto period = std::chrono::microseconds(1000000 / kDefaultRoomSpeed);
    auto next = Clock::now();
    while (control.running) {
        if (control.max_steps && control.step_count >= *control.max_steps) break;
        DoStep();
        if (Errors().aborting || platform::StopRequested()) break;
        if (!platform::GetOptions().headless) {
            next += period;
            std::this_thread::sleep_until(next);
        }
    }
    control.running = false;
}

}  // namespace quillon
