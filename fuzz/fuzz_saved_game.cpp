// Saved-game loading: the sandbox game starts, the input is loaded as a saved game, and
// one step runs on whatever state it restored.
#include <fstream>

#include "Fuzz_Support.h"
#include "runtime/Room_Main.h"
#include "runtime/Run_Main.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    quillon::fuzz::Sandbox();
    quillon::fuzz::SandboxGameData();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace quillon;
    const pack::Bytes& game = fuzz::SandboxGameData();
    if (!fuzz::StartGameData(game.data(), game.size())) __builtin_trap();  // our own game must start
    {
        std::ofstream file("input.sav", std::ios::binary | std::ios::trunc);
        file.write(reinterpret_cast<const char*>(data), std::streamsize(size));
    }
    if (LoadGame("input.sav")) {
        DoStep();
        HandlePendingChange();
    }
    fuzz::EndRun();
    return 0;
}
