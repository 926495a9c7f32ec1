// Runs one drag-and-drop action for a (self, other) pair, and compiles the code that
// actions, scripts and triggers carry before the game starts.
//
// An action either calls a function (a built-in, a script or an extension function)
// with its evaluated arguments, or runs its compiled code with the arguments put into
// argument0...; a question turns the result into a yes/no answer. The control
// structure of an action list (blocks, else, repeat, exit, applies-to) is the event
// runner's (runtime/Event_Main).
#pragma once

#include <memory>
#include <string>

namespace quillon {

class CAction;
class CCode;
class CEvent;
class CInstance;
class RValue;

// Runs a normal action; `result` receives what the function or code produced.
void RunAction(CInstance* self, CInstance* other, const CAction& action, RValue& result);
// Runs a question action: true when the result is a real >= 0.5, inverted by `not`.
bool AskAction(CInstance* self, CInstance* other, const CAction& action);

// Runs script `index` as the library's script-calling functions do: a run-time error in
// it is reported once it has returned. False when it failed or names no script.
bool CallScriptReport(int index, CInstance* self, CInstance* other, RValue& result, const RValue* args, int argc);

// The compile steps of game preparation; each reports its own fatal error and gives
// false at the first failure. Actions: variable and code actions become code, the code
// is compiled as a program and each argument becomes a constant or a compiled
// expression ("COMPILATION ERROR in code action", "COMPILATION ERROR in argument N").
bool CompileScripts();
bool CompileTimeLines();
bool CompileObjects();
bool CompileTriggers();

// Lets code name resources (objects, sprites, ..., rooms, trigger constants) as
// constants holding their index; done before the game's constants are defined.
void InstallResourceNameFinder();

// The compiled condition of a trigger, or null (no trigger or nothing compiled).
const CCode* TriggerCondition(int32_t index);

// Forgets the compiled scripts and trigger conditions, as before any game was prepared.
void ResetCompiledCode();

}  // namespace quillon
