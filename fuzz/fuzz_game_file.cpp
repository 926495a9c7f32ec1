// The game file reader and the whole start-up up to the first step: settings, every
// resource section, preparation (compiling all code, included files, extension
// packages) and the start of the first room with its create and room start events.
// The input is the game data from the magic number on.
#include "Fuzz_Support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    quillon::fuzz::StartGameData(data, size);
    quillon::fuzz::EndRun();
    quillon::fuzz::ClearWorkingDirectory();
    return 0;
}
