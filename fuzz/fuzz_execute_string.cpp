// execute_string on an instance of the sandbox game, in secure mode, in a scratch working
// directory. Hostile code may loop or wait for ever, which is the game's own choice and
// not a fault of the runner: inputs that name a loop, a wait or another way to run code
// are skipped (execute_string itself, execute_file, scripts, events).
#include <string_view>

#include "Fuzz_Support.h"

namespace {
bool MayRunForEver(std::string_view text) {
    // Loop keywords as whole words; waits and other ways to run code anywhere in a name.
    static constexpr std::string_view kLoops[] = {"while", "do", "for", "repeat", "until"};
    static constexpr std::string_view kParts[] = {"sleep", "wait", "execute", "script", "event",
                                                  "room_goto", "game_restart", "game_load"};
    for (std::string_view part : kParts) {
        if (text.find(part) != std::string_view::npos) return true;
    }
    const auto isNameChar = [](char c) {
        return c == '_' || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
    };
    for (size_t start = 0; start < text.size();) {
        if (!isNameChar(text[start])) {
            ++start;
            continue;
        }
        size_t end = start;
        while (end < text.size() && isNameChar(text[end])) ++end;
        for (std::string_view loop : kLoops) {
            if (text.substr(start, end - start) == loop) return true;
        }
        start = end;
    }
    return false;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace quillon;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    if (MayRunForEver(text)) return -1;  // not added to the corpus
    fuzz::StartSandboxGame();
    fuzz::Call("execute_string", {RValue(text)}, fuzz::FirstInstance());
    fuzz::EndRun();
    fuzz::ClearWorkingDirectory();
    return 0;
}
