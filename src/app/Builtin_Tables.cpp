/*
 * Connects the separate parts of the program to the language's registries and to the common reset
 * point. RegisterBuiltins fills the function and variable registries from the tables the modules
 * hand out, then sets up constants, the error sink and instance access, and ends by calling
 * RegisterStores. That second function does no resetting itself: it passes on functions, each with
 * a scope, that run later when a game starts or everything is cleared. The order of its lines
 * therefore matters as much as their content.
 */
#include "app/Builtin_Tables.h"

#include "app/Input_Record.h"
#include "code/Code_Constant.h"
#include "code/Code_Exec.h"
#include "code/Code_Function.h"
#include "code/Code_Phase2.h"
#include "code/Code_Variable.h"
#include "code/Variable_BuiltIn.h"
#include "code/Variable_Class.h"
#include "debug/Code_Error.h"
#include "library/Function_Data_Structures.h"
#include "library/Function_File.h"
#include "library/Function_Graphics.h"
#include "library/Function_Math.h"
#include "library/Function_Misc.h"
#include "library/Function_Resource.h"
#include "library/Function_Sound.h"
#include "library/Function_Text.h"
#include "resources/Background_Main.h"
#include "resources/Constant_Main.h"
#include "resources/Extension_Main.h"
#include "resources/Font_Main.h"
#include "resources/Object_Main.h"
#include "resources/Path_Main.h"
#include "resources/Room_Main.h"
#include "resources/Script_Main.h"
#include "resources/Sound_Main.h"
#include "resources/Sprite_Main.h"
#include "resources/TimeLine_Main.h"
#include "resources/Trigger_Main.h"
#include "runner/DataNew_Class.h"
#include "runner/Help_Main.h"
#include "runner/Runner_Splash.h"
#include "runner/Option_Main.h"
#include "runtime/Event_Main.h"
#include "runtime/Function_Action.h"
#include "runtime/Function_Instance.h"
#include "runtime/Motion_Grid.h"
#include "runtime/Motion_Potential.h"
#include "runtime/Run_Handle_Collision.h"
#include "runtime/IO_Main.h"
#include "runtime/Instance_Class.h"
#include "runner/Run_Score.h"
#include "runner/Support_Message.h"
#include "runtime/Room_Draw.h"
#include "runtime/Run_Handle_Interaction.h"
#include "runtime/Room_Main.h"
#include "runtime/Run_Main.h"
#include "sound/Sound_DirectX.h"
#include "support/Store_Reset.h"

namespace quillon {

// The function and variable registries are checked separately, so a test that has added one
// function of its own skips the whole function list below but still gets the variables.
void RegisterBuiltins() {
    if (BuiltinFunctions().empty()) {
        // One line per module, in registration order.
        AddFunctions(MathFunctions());
        AddFunctions(DataStructureFunctions());
        AddFunctions(FileFunctionTable());
        AddFunctions(ResourceFunctions());
        AddFunctions(MiscFunctionTable());
        AddFunctions(SoundFunctions());
        AddFunctions(EventFunctions());
        AddFunctions(RoomFunctions());
        AddFunctions(InstanceFunctions());
        AddFunctions(GraphicsFunctions());
        AddFunctions(TextFunctions());
        AddFunctions(InteractionFunctions());
        AddFunctions(SplashFunctions());
        AddFunctions(RoomDrawFunctions());
        AddFunctions(ActionFunctions());
        AddFunctions(CollisionFunctions());
        AddFunctions(PathFunctions());
        AddFunctions(GridFunctions());
        // New modules are best added after this line: function ids follow the order of these
        // calls, so a line put higher up shifts the ids of the modules below it.
        AddFunctions(InputFunctions());
    }
    // Stands outside the check above, so the random draw is set even when the function registry
    // was filled beforehand.
    SetRandomDraw(RandomDraw);
    if (BuiltinVariables().empty()) {
        // The game-wide variables the language does not handle itself, then the
        // per-instance ones.
        RegisterBuiltinVariables({RoomVariables(), RoomDrawVariables(), InputVariables(), LoopVariables()});
        AddBuiltinVariables(InstanceVariables());
    }
    // From here on nothing depends on what the registries held: these calls run every time
    // RegisterBuiltins does.
    RegisterBuiltinConstants();
    InstallErrorSink();
    InstallInstanceAccess();
    RegisterStores();
}

void RegisterStores() {
    // Renewed by every game start and game_restart.
    AddStore(ResetScope::kGameStart, RandomizeSeed);
    // A recording keeps the seed drawn; a replay replaces it by the recorded one.
    AddStore(ResetScope::kGameStart, RecordOrReplaySeed);
    AddStore(ResetScope::kGameStart, ResetMotionState);

    // Every other store of the game, in reset order: what runs first goes first.
    AddStore(ResetScope::kAll, ResetRooms);
    // The window closes: textures, surfaces and the drawing state go with it.
    AddStore(ResetScope::kAll, ReleaseGraphics);
    AddStore(ResetScope::kAll, ResetInstances);
    // Assigning a fresh struct through the accessor puts the fields back to their defaults, so a
    // field added to the struct later needs no change here. The other entries of this form work
    // the same way.
    AddStore(ResetScope::kAll, [] { Control() = RunControl{}; });
    AddStore(ResetScope::kAll, [] { GameState() = RGameState{}; });
    AddStore(ResetScope::kAll, ResetInput);
    AddStore(ResetScope::kAll, ResetGlobals);
    // fill keeps the number of slots and sets each to the number 0, so no argument of the last
    // game stays readable in the next.
    AddStore(ResetScope::kAll, [] {
        ArgumentStore().fill(RValue(0.0));
        ArgumentRelative() = false;
    });
    // After the globals and instances, which keep their variables by these names' ids.
    AddStore(ResetScope::kAll, ResetUserVariables);
    AddStore(ResetScope::kAll, ClearScripts);
    AddStore(ResetScope::kAll, ResetCompiledScripts);
    AddStore(ResetScope::kAll, ResetTriggerConditions);
    AddStore(ResetScope::kAll, ResetEventTables);
    AddStore(ResetScope::kAll, ClearExtensionFunctions);
    // The finder goes before the resource lists are cleared further down. Preparing the next game
    // calls InstallResourceNameFinder again, ahead of defining its constants.
    AddStore(ResetScope::kAll, [] { SetResourceNameFinder(nullptr); });
    AddStore(ResetScope::kAll, ResetGameConstants);
    // Sound is shut down while the Sounds() list still stands; the next entry clears it.
    AddStore(ResetScope::kAll, FinishSound);
    AddStore(ResetScope::kAll, [] {
        Sprites().Clear();
        Sounds().Clear();
        Backgrounds().Clear();
        Paths().Clear();
        Scripts().Clear();
        Fonts().Clear();
        TimeLines().Clear();
        Objects().Clear();
        Rooms().Clear();
        Triggers().Clear();
        GameConstants().clear();
        ExtensionPackages().clear();
        LibraryInitCode().clear();
        RoomOrder().clear();
        // The counters go back together with the lists, so the last game's ids do not carry over
        // into the next one.
        IdCounters() = RIdCounters{};
    });
    // The information is closed before its data is replaced. Runner() holds the game file, title
    // and game id that loading fills in, and SecureMode() ends up false, so a full reset belongs
    // before a game is read and before secure mode is switched on.
    AddStore(ResetScope::kAll, [] {
        IncludedFiles().clear();
        CloseGameInformation();
        GameInformation() = RGameInformation{};
        Settings() = GameSettings{};
        SecureMode() = false;
        Runner() = RunnerState{};
    });
    AddStore(ResetScope::kAll, ResetDataStructures);
    AddStore(ResetScope::kAll, ResetFileFunctions);
    AddStore(ResetScope::kAll, [] { FileContext() = FileFunctionContext{}; });
    // This also drops the aborting flag that LoadAndRun raises when a run ends with an exception.
    AddStore(ResetScope::kAll, [] { Errors() = ErrorState{}; });
    AddStore(ResetScope::kAll, [] { ScoreSettings() = RScoreSettings{}; });
    AddStore(ResetScope::kAll, ResetSplash);
    AddStore(ResetScope::kAll, [] { MessageSettings() = RMessageSettings{}; });
}

}  // namespace quillon
