// execute_string on an instance of the sandbox game, in secure mode, in a scratch working
// directory. Hostile code may loop or wait for ever, which is the game's own choice and
// not a fault of the runner: inputs that name a loop, a wait or another way to run code
// are skipped (execute_string itself, execute_file, scripts, events).
#include <string_view>

#include "Fuzz_Support.h"

namespace {
quillon::pack::Bytes& Game() {
    static quillon::pack::Bytes game;
    return game;
}

bool MayRunForEver(std::string_view text) {
    static constexpr std::string_view kWords[] = {"while", "do",   "for",    "repeat", "until",  "sleep",
                                                  "wait",  "execute", "script", "event",  "scr_", "room_goto",
                                                  "game_restart", "game_load"};
    for (std::string_view word : kWords) {
        if (text.find(word) != std::string_view::npos) return true;
    }
    return false;
}
}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    quillon::fuzz::Sandbox();
    Game() = quillon::fuzz::GameData(quillon::fuzz::SandboxGame());
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace quillon;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    if (MayRunForEver(text)) return -1;  // not added to the corpus
    if (!fuzz::StartGameData(Game().data(), Game().size())) __builtin_trap();  // our own game must start
    fuzz::Call("execute_string", {RValue(text)}, fuzz::FirstInstance());
    fuzz::EndRun();
    fuzz::ClearWorkingDirectory();
    return 0;
}
