// Saved-game loading: the sandbox game starts, the input is loaded as a saved game, and
// one step runs on whatever state it restored.
#include "Fuzz_Support.h"
#include "runtime/Room_Main.h"
#include "runtime/Run_Main.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace quillon;
    fuzz::StartSandboxGame();
    fuzz::WriteInput("input.sav", data, size);
    if (LoadGame("input.sav")) {
        DoStep();
        HandlePendingChange();
    }
    fuzz::EndRun();
    return 0;
}
