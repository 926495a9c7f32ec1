/*
 * Builds small games in memory from code strings and plays them headless, recording what they
 * trace. The record makers assemble objects, sprites and rooms into resources, which are packed to
 * bytes and read back by the game's own reader, so that each test goes through loading too. The
 * trace function writes to one log shared by the whole process, which SetUp empties and TraceText
 * joins into a single string. A test needs SetUp, then Start or Load, then Steps; TearDown ends a
 * game that is still in a room and resets the stores.
 */
#include "app/Builtin_Tables.h"
#include "runtime/Game_Fixture.h"

#include <random>

#include "app/Runner_Form.h"
#include "code/Code_Constant.h"
#include "code/Code_Function.h"
#include "code/Variable_BuiltIn.h"
#include "debug/Code_Error.h"
#include "platform/Platform.h"
#include "runner/Option_Main.h"
#include "runtime/Room_Main.h"
#include "runtime/Run_Main.h"
#include "support/Code_Harness.h"
#include "support/Store_Reset.h"
#include "support/Support_Stream.h"

namespace quillon::test {

namespace {
// A local static outlives each game, so a trace can still be read after TearDown; SetUp is what
// clears it.
std::vector<std::string>& TraceLog() {
    static std::vector<std::string> log;
    return log;
}

void Trace(CInstance*, CInstance*, int argc, RValue* args, RValue&) {
    std::string line;
    for (int i = 0; i < argc; ++i) {
        if (i > 0) line += ' ';
        line += ShowText(args[i]);
    }
    TraceLog().push_back(line);
}

void RegisterOnce() {
    RegisterBuiltins();
    // SetUp runs many times in one process, so the lookup keeps trace from being added twice.
    if (int id = 0; !FindFunction("trace", id)) AddFunction("trace", Trace, kAnyArgumentCount);
}
}  // namespace

pack::ActionRecord CodeAction(const std::string& code) { return pack::CodeActionRecord(code); }

pack::ActionRecord FunctionAction(const std::string& function, std::vector<std::string> arguments) {
    pack::ActionRecord action;
    action.execution = 1;
    action.function_name = function;
    action.argument_count = static_cast<int32_t>(arguments.size());
    // Must come before the move below, which empties arguments. Kind 0 has the text compiled as an
    // expression.
    action.argument_kinds.assign(arguments.size(), 0);
    action.argument_texts = std::move(arguments);
    return action;
}

pack::ObjectEventRecord CodeEvent(int32_t type, int32_t number, const std::string& code) {
    return pack::CodeEventRecord(type, number, code);
}

pack::ObjectRecord Object(std::vector<pack::ObjectEventRecord> events, int32_t parent) {
    pack::ObjectRecord object;
    object.events = std::move(events);
    object.parent = parent;
    return object;
}

// Pixels and mask are filled completely, so precise and box collisions agree. The mask's right and
// bottom are inclusive: size 16 gives 15.
pack::SpriteRecord SquareSprite(int32_t size, int32_t origin) {
    pack::SpriteRecord sprite;
    sprite.origin_x = sprite.origin_y = origin;
    pack::ImageRecord image;
    image.width = image.height = size;
    image.pixels.assign(size_t(size) * size_t(size) * 4, 0xFF);
    sprite.subimages = {image};
    pack::MaskRecord mask;
    mask.width = mask.height = size;
    mask.right = mask.bottom = size - 1;
    mask.bits.assign(size_t(size) * size_t(size), 1);
    sprite.masks = {mask};
    return sprite;
}

pack::RoomRecord Room(std::vector<int32_t> objects) {
    pack::RoomRecord room;
    // The first instance gets 100001, and numbering starts afresh in each room.
    int32_t id = 100000;
    for (int32_t object : objects) {
        pack::InstanceRecord instance;
        instance.object = object;
        instance.id = ++id;
        room.instances.push_back(instance);
    }
    return room;
}

pack::GameResources Game(std::vector<pack::ObjectRecord> objects, std::vector<pack::RoomRecord> rooms) {
    pack::GameResources game = pack::EmptyGame();
    game.objects.slots.clear();
    for (size_t i = 0; i < objects.size(); ++i) {
        game.objects.slots.push_back(pack::Named<pack::ObjectRecord>{"obj" + std::to_string(i), objects[i]});
    }
    game.rooms.slots.clear();
    game.room_order.clear();
    // Ends as the highest placed id, so that instances created in play get the ids after it:
    // 100004 placed means 100005 is next.
    int32_t lastId = 100000;
    for (size_t i = 0; i < rooms.size(); ++i) {
        game.rooms.slots.push_back(pack::Named<pack::RoomRecord>{"room" + std::to_string(i), rooms[i]});
        game.room_order.push_back(static_cast<int32_t>(i));
        for (const pack::InstanceRecord& instance : rooms[i].instances) lastId = std::max(lastId, instance.id);
    }
    game.last_instance_id = lastId;
    return game;
}

void GameTest::SetUp() {
    platform::ChooseBackend(true);
    RegisterOnce();
    TraceLog().clear();
    ResetStores(ResetScope::kAll);
}

void GameTest::TearDown() {
    if (CurrentRoom()) EndGame();
    ResetStores(ResetScope::kAll);
}

bool GameTest::Load(const pack::GameFile& game) {
    // The fixed seed makes the packed bytes the same on every run.
    std::mt19937 random(5);
    CStream stream(pack::WriteGameData(game, random));
    stream.Seek(4);  // after the magic number
    return ReadGameData(stream) && PrepareGame();
}

namespace {
pack::GameFile Packed(const pack::GameResources& resources, const pack::SettingsRecord& settings, int32_t gameId) {
    pack::GameFile game;
    game.settings = settings;
    game.game_id = gameId;
    game.sections = pack::WriteSections(resources);
    return game;
}
}  // namespace

bool GameTest::Load(const pack::GameResources& resources, const pack::SettingsRecord& settings, int32_t gameId) {
    return Load(Packed(resources, settings, gameId));
}

void GameTest::Start(const pack::GameFile& game) {
    // Leaves only this function on failure: the game isn't started, but the calling test goes on.
    ASSERT_TRUE(Load(game)) << Errors().error_last;
    Control().running = true;
    StartGame();
    // A change asked for while the first room starts happens before the first step.
    HandlePendingChange();
}

void GameTest::Start(const pack::GameResources& resources, const pack::SettingsRecord& settings) {
    Start(Packed(resources, settings, kGameId));
}

// Stops at the step that ends the game and returns false; the remaining steps are not taken.
bool GameTest::Steps(int count) {
    for (int i = 0; i < count; ++i) {
        DoStep();
        if (!HandlePendingChange()) return false;
    }
    return true;
}

std::vector<std::string>& GameTest::Trace() { return TraceLog(); }

std::string GameTest::TraceText() const {
    std::string text;
    for (const std::string& line : TraceLog()) {
        if (!text.empty()) text += " | ";
        text += line;
    }
    return text;
}

}  // namespace quillon::test
