#include "platform/Signals.h"

#include <csignal>
#include <unistd.h>

namespace quillon::platform {

namespace {
volatile std::sig_atomic_t g_stopRequests = 0;

void OnStopSignal(int signal) {
    // A second request means the game did not come to a stop: leave at once.
    if (g_stopRequests > 0) _exit(128 + signal);
    g_stopRequests = 1;
}
}  // namespace

void InstallStopHandlers() {
    struct sigaction action {};
    action.sa_handler = OnStopSignal;
    sigemptyset(&action.sa_mask);
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
}

bool StopRequested() { return g_stopRequests > 0; }

}  // namespace quillon::platform
