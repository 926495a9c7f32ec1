#include "Fuzz_Support.h"

#include <cstdlib>
#include <exception>
#include <filesystem>
#include <random>
#include <string>

#include "code/Code_Constant.h"
#include "code/Code_Function.h"
#include "code/Variable_BuiltIn.h"
#include "debug/Code_Error.h"
#include "platform/Platform.h"
#include "runner/Option_Main.h"
#include "runner/Runner_Form.h"
#include "runner/Support_Stream.h"
#include "runner/Temp_Directory.h"
#include "runtime/Instance_Class.h"
#include "runtime/Room_Main.h"
#include "runtime/Run_Main.h"
#include "writer/Game_Writer.h"

namespace quillon::fuzz {

namespace fs = std::filesystem;

namespace {
fs::path& ScratchFolder() {
    static fs::path folder;
    return folder;
}

void RemoveScratch() {
    RemoveTempDirectory();
    std::error_code ignored;
    fs::remove_all(ScratchFolder(), ignored);
}

pack::ActionRecord CodeAction(const std::string& code) {
    pack::ActionRecord action;
    action.kind = 7;
    action.execution = 2;
    action.argument_count = 1;
    action.argument_kinds = {1};
    action.argument_texts = {code};
    return action;
}

pack::ObjectEventRecord CodeEvent(int32_t type, int32_t number, const std::string& code) {
    pack::ObjectEventRecord event;
    event.type = type;
    event.number = number;
    event.event.actions = {CodeAction(code)};
    return event;
}
}  // namespace

void Sandbox() {
    if (!ScratchFolder().empty()) return;
    ScratchFolder() = fs::temp_directory_path() / ("quillon-fuzz-" + std::to_string(std::random_device{}()));
    fs::create_directories(ScratchFolder() / "work");
    setenv("XDG_DATA_HOME", (ScratchFolder() / "data").c_str(), 1);
    fs::current_path(ScratchFolder() / "work");
    std::atexit(RemoveScratch);
    platform::GetOptions().headless = true;
    SecureMode() = true;
    CreateTempDirectory(ScratchFolder());
    RegisterBuiltinFunctions();
    RegisterBuiltinVariables();
    RegisterBuiltinConstants();
}

void ClearWorkingDirectory() {
    std::error_code error;
    for (const fs::directory_entry& entry : fs::directory_iterator(fs::current_path(), error)) {
        fs::remove_all(entry.path(), error);
    }
}

pack::GameResources SandboxGame() {
    pack::GameResources game = pack::EmptyGame();
    pack::ObjectRecord mover;
    mover.events = {
        CodeEvent(0, 0, "hp = 3; name = 'mover'; alarm[0] = 2; speed = 1; direction = 45; list[2, 1] = id"),
        CodeEvent(3, 0, "x += 1; if (x > 40) x = 0; global.steps += 1"),
        CodeEvent(2, 0, "alarm[0] = 3; instance_create(x, y, obj_follower)"),
    };
    pack::ObjectRecord follower;
    follower.parent = 0;
    follower.persistent = true;
    follower.events = {CodeEvent(0, 0, "hp = 1; target = instance_nearest(x, y, obj_mover)")};
    game.objects.slots = {pack::Named<pack::ObjectRecord>{"obj_mover", mover},
                          pack::Named<pack::ObjectRecord>{"obj_follower", follower}};
    pack::RoomRecord first, second;
    int32_t id = 100000;
    for (int32_t object : {0, 0, 1}) {
        pack::InstanceRecord instance;
        instance.object = object;
        instance.id = ++id;
        instance.x = 10 * id % 200;
        instance.y = 20;
        first.instances.push_back(instance);
    }
    first.creation_code = "global.steps = 0; global.name = 'first'";
    second.persistent = true;
    game.rooms.slots = {pack::Named<pack::RoomRecord>{"room_first", first},
                        pack::Named<pack::RoomRecord>{"room_second", second}};
    game.room_order = {0, 1};
    game.last_instance_id = id;
    pack::ScriptRecord script;
    script.source = "return argument0 + argument1";
    game.scripts.slots = {pack::Named<pack::ScriptRecord>{"scr_add", script}};
    pack::PathRecord path;
    path.points = {{0, 0, 100}, {50, 10, 100}, {20, 60, 50}};
    game.paths.slots = {pack::Named<pack::PathRecord>{"path_zig", path}};
    game.library_init_code = {"global.lives_left = 3"};
    return game;
}

pack::Bytes GameData(const pack::GameResources& resources) {
    pack::GameFile game;
    game.game_id = 17;
    game.settings.display_errors = false;
    game.sections = pack::WriteSections(resources);
    std::mt19937 random(17);
    return pack::WriteGameData(game, random);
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

void EndRun() {
    if (CurrentRoom()) EndGame();
    Control() = RunControl{};
    Errors() = ErrorState{};
    Settings() = GameSettings{};
}

CInstance* FirstInstance() {
    CRoomState* room = CurrentRoom();
    return room && !room->lists.instances.empty() ? room->lists.instances.front() : nullptr;
}

RValue Call(std::string_view name, const std::vector<RValue>& arguments, CInstance* self) {
    RValue result;
    for (const RFunction& f : BuiltinFunctions()) {
        if (f.name != name) continue;
        RValue args[kMaxArguments];
        for (size_t i = 0; i < arguments.size() && i < size_t(kMaxArguments); ++i) args[i] = arguments[i];
        f.handler(self, self, int(arguments.size()), args, result);
        return result;
    }
    std::abort();  // a target names a function that does not exist
}

}  // namespace quillon::fuzz
