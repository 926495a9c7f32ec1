/*
 * Carries out an action by its execution kind. A function action evaluates its arguments into a
 * local array and picks the callee by the range its id falls in; a code action puts them into the
 * shared argument store while its code runs and then puts the old ones back. Both take their
 * arguments from the same evaluator, and the question form reduces the result to a yes or no.
 */
#include "code/Event_Action.h"

#include <algorithm>
#include <array>
#include <string>
#include <utility>

#include "code/Code_Exec.h"
#include "code/Code_Function.h"
#include "debug/Code_Error.h"

namespace quillon {

namespace {
bool RelativeFor(const RAction& action) { return action.use_relative && action.relative; }

// The value of argument i: a constant, or its expression evaluated for self and other.
// A failed evaluation is reported and leaves what it produced in the slot.
void ArgumentValue(CInstance* self, CInstance* other, const RAction& action, int i, RValue& slot) {
    const size_t at = static_cast<size_t>(i);
    // An expression without compiled code falls through to the stored constant, so the slot is
    // filled either way.
    if (action.argument_kinds[at] == kArgumentExpression && action.argument_code[at]) {
        ExecuteCodeReport(self, other, *action.argument_code[at], slot);
    } else {
        slot = action.argument_values[at];
    }
}

void CallFunction(CInstance* self, CInstance* other, const RAction& action, RValue& result) {
    ArgumentRelative() = RelativeFor(action);
    std::array<RValue, kMaxArguments> args;
    // The action's argument arrays have 8 entries, so a count of 12 would still read only 8; the
    // remaining slots of args stay real 0.
    const int argc = std::min(action.argument_count, kMaxActionArguments);
    for (int i = 0; i < argc; ++i) ArgumentValue(self, other, action, i, args[static_cast<size_t>(i)]);
    // An id that matches nothing, such as the default -1, leaves this 0, which AskAction reads as
    // no.
    result = 0.0;
    const int32_t id = action.function_index;
    // The ranges are tested from the highest base down; an extension id without a function calls
    // nothing and does not fall through to the scripts.
    if (id >= kExtensionIdBase) {
        if (const RExtensionFunction* f = ExtensionFunctionAt(id - kExtensionIdBase)) {
            f->handler(self, other, argc, args.data(), result);
        }
    } else if (id >= kScriptIdBase) {
        // A failing script is reported here as the library's script-calling functions
        // do, so that its error is not lost.
        CallScriptReport(id - kScriptIdBase, self, other, result, args.data(), argc);
    } else if (id >= 0 && static_cast<size_t>(id) < BuiltinFunctions().size()) {
        BuiltinFunctions()[static_cast<size_t>(id)].handler(self, other, argc, args.data(), result);
    }
}

// The store is shared with whatever code is already running, so the first argc slots and the
// relative flag are saved before the arguments overwrite them and restored afterwards.
void RunCode(CInstance* self, CInstance* other, const RAction& action, RValue& result) {
    std::array<RValue, kMaxArguments>& store = ArgumentStore();
    const int argc = std::min(action.argument_count, kMaxActionArguments);
    std::array<RValue, kMaxActionArguments> saved;
    for (int i = 0; i < argc; ++i) saved[static_cast<size_t>(i)] = store[static_cast<size_t>(i)];
    const bool savedRelative = ArgumentRelative();
    ArgumentRelative() = RelativeFor(action);
    for (int i = 0; i < argc; ++i) ArgumentValue(self, other, action, i, store[static_cast<size_t>(i)]);
    if (action.compiled_code) ExecuteCodeReport(self, other, *action.compiled_code, result);
    for (int i = 0; i < argc; ++i) store[static_cast<size_t>(i)] = std::move(saved[static_cast<size_t>(i)]);
    ArgumentRelative() = savedRelative;
}

}  // namespace

void RunAction(CInstance* self, CInstance* other, const RAction& action, RValue& result) {
    result = 0.0;
    if (action.execution == kExecuteFunction) CallFunction(self, other, action, result);
    else if (action.execution == kExecuteCode) RunCode(self, other, action, result);
}

bool AskAction(CInstance* self, CInstance* other, const RAction& action) {
    RValue result;
    RunAction(self, other, action, result);
    const bool yes = !result.isString() && result.real() >= 0.5;
    // The inequality acts as an exclusive or: a result of 1 gives yes, and with is_not set it
    // gives no; a string counts as no before the negation.
    return yes != action.is_not;
}

bool CallScriptReport(int index, CInstance* self, CInstance* other, RValue& result, const RValue* args, int argc) {
    if (CallScript(index, self, other, result, args, argc)) return true;
    if (ErrorFlag()) {
        // The text is copied out before the flag is cleared, so the report does not depend on what
        // clearing does to the error state.
        const std::string text = Errors().text;
        ClearErrorFlag();
        ReportRuntimeError(text, false);
    }
    return false;
}

}  // namespace quillon
