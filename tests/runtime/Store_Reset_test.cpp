// The reset point is complete: after a game has filled every kind of store, one
// ResetStores(kAll) leaves each as a fresh program would see it.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>

#include "code/Code_Constant.h"
#include "code/Code_Exec.h"
#include "code/Code_Variable.h"
#include "code/Variable_BuiltIn.h"
#include "code/Variable_Class.h"
#include "debug/Code_Error.h"
#include "library/Builtin_Call.h"
#include "library/Function_File.h"
#include "resources/Trigger_Main.h"
#include "runner/Option_Main.h"
#include "runtime/Game_Fixture.h"
#include "runtime/Instance_Class.h"
#include "runtime/Room_Main.h"
#include "sound/Sound_DirectX.h"
#include "support/Store_Reset.h"
#include "writer/Sound_Writer.h"

namespace quillon {
namespace {

using test::Call;
using test::CodeEvent;
using test::Str;

class StoreReset : public test::GameTest {};

TEST_F(StoreReset, EveryStoreIsFreshAfterTheResetOfAll) {
    const std::string file = (std::filesystem::path(::testing::TempDir()) / "store_reset.txt").string();
    pack::ObjectEventRecord create = CodeEvent(0, 0,
                                               "global.total = 5; mine = 1; score = 10;\r\n"
                                               "list = ds_list_create(); ds_list_add(list, 1);\r\n"
                                               "text = file_text_open_write('" + file + "');\r\n"
                                               "ds_list_add(list + 99, 1);\r\n"
                                               "trace(list, text, kLimit, error_occurred)");
    // A relative function action leaves argument_relative set.
    pack::ActionRecord relative;
    relative.execution = 1;
    relative.function_name = "trace";
    relative.use_relative = relative.relative = true;
    relative.argument_count = 1;
    relative.argument_kinds = {0};
    relative.argument_texts = {"argument_relative"};
    create.event.actions.push_back(relative);
    pack::GameResources game = test::Game({test::Object({create})}, {test::Room({0})});
    game.constants = {{"kLimit", "42"}};
    pack::SoundRecord sound;  // preloaded: start-up opens the output and makes its sample
    sound.data = pack::SquareWav(0.1, 0.25);
    game.sounds.slots.push_back(pack::Named<pack::SoundRecord>{"snd", sound});
    game.triggers = {pack::TriggerRecord{800, "never", "return false", 0, ""}};
    FileContext().parameters = {"/games/reset", "-fast"};  // as start-up sets them
    Start(game);
    // The game filled each store: a list and a file slot taken, its constant defined, an
    // error reported, argument_relative set.
    ASSERT_EQ(TraceText(), "0 1 42 1 | 1");

    ResetStores(ResetScope::kAll);

    const int32_t firstUserId = kFirstUserVariable;
    const struct {
        const char* store;
        std::function<bool()> fresh;
    } kStores[] = {
        {"rooms and instances", [] { return CurrentRoom() == nullptr && RoomInstances().empty(); }},
        {"globals", [] { return GlobalVariables().count() == 0; }},
        {"user variable names", [&] { return VariableName(firstUserId) == "<unknown variable>"; }},
        {"game variables", [] { return GameState().score == 0; }},
        {"argument_relative", [] { return !ArgumentRelative(); }},
        {"compiled code", [] { return TriggerCondition(0) == nullptr; }},
        {"constants: the game's gone, the built-in ones kept",
         [] {
             RValue value;
             return !FindConstant("kLimit", value) && FindConstant("c_red", value);
         }},
        {"runner state", [] { return Runner().game_id == 0; }},
        {"program parameters", [] { return FileContext().parameters.empty(); }},
        {"sound system", [] { return !SoundSystem().device && SoundSystem().samples.empty(); }},
        {"errors", [] { return !Errors().error_occurred && Errors().error_last.empty(); }},
        // The next data structure and file take the first number again.
        {"data structures", [] { return Call("ds_list_create").real() == 0; }},
        {"file slots", [&] { return Call("file_text_open_write", {Str(file)}).real() == 1; }},
    };
    for (const auto& [store, fresh] : kStores) EXPECT_TRUE(fresh()) << store;

    std::filesystem::remove(file);
}

}  // namespace
}  // namespace quillon
