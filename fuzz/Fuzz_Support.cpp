/*
 * Confines the process to a throwaway folder, then starts and tears down games inside it and calls
 * built-in functions by name. The fuzzer's initialisation hook builds the sandbox before the first
 * input. A run then goes from StartGameData through steps or calls to EndRun, which resets the
 * stores so that one input can't influence the next. Only the scratch path and the bytes of the
 * sandbox game are kept here between runs.
 */
#include "Fuzz_Support.h"

#include <cstdlib>
#include <exception>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>

#include "Project_Reader.h"
#include "app/Builtin_Tables.h"
#include "app/Runner_Form.h"
#include "platform/Platform.h"
#include "platform/Platform_Process.h"
#include "runner/Option_Main.h"
#include "runner/Temp_Directory.h"
#include "runtime/Instance_Class.h"
#include "runtime/Room_Main.h"
#include "runtime/Run_Main.h"
#include "support/Store_Reset.h"
#include "support/Support_Stream.h"

namespace quillon::fuzz {

namespace fs = std::filesystem;

namespace {
// An empty path means that the sandbox has not been made yet, which is how Sandbox recognises a
// repeated call.
fs::path& ScratchFolder() {
    static fs::path folder;
    return folder;
}

// The temporary directory is inside the scratch folder.
void RemoveScratch() {
    std::error_code ignored;
    fs::remove_all(ScratchFolder(), ignored);
}
}  // namespace

void Sandbox() {
    if (!ScratchFolder().empty()) return;
    // The random suffix keeps fuzzers running side by side out of each other's folders.
    ScratchFolder() = fs::temp_directory_path() / ("quillon-fuzz-" + std::to_string(std::random_device{}()));
    fs::create_directories(ScratchFolder() / "work");
    platform::SetEnvironment("XDG_DATA_HOME", (ScratchFolder() / "data").string());
    fs::current_path(ScratchFolder() / "work");
    // Registered after the static path was constructed, so at exit the handler runs before that
    // path is destroyed.
    std::atexit(RemoveScratch);
    platform::ChooseBackend(true);
    CreateTempDirectory(ScratchFolder());
    RegisterBuiltins();
    SecureMode() = true;
}

void ClearWorkingDirectory() {
    std::error_code error;
    for (const fs::directory_entry& entry : fs::directory_iterator(fs::current_path(), error)) {
        fs::remove_all(entry.path(), error);
    }
}

void WriteInput(const char* name, const uint8_t* data, size_t size) {
    std::ofstream file(name, std::ios::binary | std::ios::trunc);
    file.write(reinterpret_cast<const char*>(data), std::streamsize(size));
}

pack::Bytes GameData(const pack::GameFile& game) {
    // The fixed seed puts the generator in the same state on every call, so that results can be
    // repeated.
    std::mt19937 random(17);
    return pack::WriteGameData(game, random);
}

const pack::Bytes& SandboxGameData() {
    static const pack::Bytes data = GameData(pack::ReadProject(QUILLON_SOURCE_DIR "/fuzz/sandbox"));
    return data;
}

bool StartGameData(const uint8_t* data, size_t size) {
    if (size < 4) return false;
    try {
        CStream stream(std::vector<uint8_t>(data, data + size));
        stream.Seek(4);  // the magic number, which start-up has found already
        if (!ReadGameData(stream) || !PrepareGame()) return false;
        Control().running = true;
        StartGame();
        HandlePendingChange();
        return true;
    } catch (const std::exception&) {
        return false;  // start-up reports these and ends
    }
}

void StartSandboxGame() {
    const pack::Bytes& game = SandboxGameData();
    if (!StartGameData(game.data(), game.size())) std::abort();
}

void EndRun() {
    // A start that failed early may have left no room, and then there is no game to end.
    if (CurrentRoom()) EndGame();
    ResetStores(ResetScope::kAll);
    SecureMode() = true;  // a store like any other, but the sandbox keeps it on
}

CInstance* FirstInstance() {
    CRoomState* room = CurrentRoom();
    return room && !room->lists.instances.empty() ? room->lists.instances.front() : nullptr;
}

RValue Call(std::string_view name, const std::vector<RValue>& arguments, CInstance* self) {
    RValue result;
    for (const RFunction& f : BuiltinFunctions()) {
        if (f.name != name) continue;
        // The handler gets a full-length array, in which the places after the given arguments stay
        // default-constructed.
        RValue args[kMaxArguments];
        for (size_t i = 0; i < arguments.size() && i < size_t(kMaxArguments); ++i) args[i] = arguments[i];
        f.handler(self, self, int(arguments.size()), args, result);
        return result;
    }
    std::abort();  // a target names a function that does not exist
}

}  // namespace quillon::fuzz

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    quillon::fuzz::Sandbox();
    return 0;
}
