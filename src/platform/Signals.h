// Termination requests (SIGINT, SIGTERM): the game ends at the next step, as if it had
// asked to end, so that the normal clean-up runs and removes the temporary directory.
#pragma once

namespace quillon::platform {

void InstallStopHandlers();
bool StopRequested();

}  // namespace quillon::platform
