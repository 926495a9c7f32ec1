// Runs one drag-and-drop action for a (self, other) pair.
//
// An action either calls a function (a built-in, a script or an extension function)
// with its evaluated arguments, or runs its compiled code with the arguments put into
// argument0...; a question turns the result into a yes/no answer. The control
// structure of an action list (blocks, else, repeat, exit, applies-to) is the event
// runner's (runtime/Event_Main); compiling an action is the resources' (CAction).
#pragma once

#include <array>
#include <cstdint>
#include <memory>

#include "code/RValue.h"

namespace quillon {

class CCode;
class CInstance;

inline constexpr int kMaxActionArguments = 8;

enum ActionExecution : int32_t { kExecuteNothing = 0, kExecuteFunction = 1, kExecuteCode = 2 };

// Argument kinds of an action record, and what compiling makes of them: an expression
// (with its compiled code) or a constant value.
inline constexpr int32_t kArgumentExpression = 0;
inline constexpr int32_t kArgumentText = 1;
inline constexpr int32_t kArgumentStringOrExpression = 2;
inline constexpr int32_t kArgumentLongText = 15;
inline constexpr int32_t kArgumentConstant = -1;

// What running an action reads of it; the resource CAction holds the rest of its record.
struct RAction {
    int32_t execution = kExecuteNothing;
    int32_t function_index = -1;
    int32_t argument_count = 0;  // 0..8
    std::array<int32_t, kMaxActionArguments> argument_kinds{};
    std::array<RValue, kMaxActionArguments> argument_values;
    bool use_relative = false;
    bool relative = false;
    bool is_not = false;  // the question's answer is negated
    // The compiled code (execution 2) and argument expressions, made by the compile
    // step of start-up; shared so that events stay copyable.
    std::shared_ptr<CCode> compiled_code;
    std::array<std::shared_ptr<CCode>, kMaxActionArguments> argument_code;
};

// Runs a normal action; `result` receives what the function or code produced.
void RunAction(CInstance* self, CInstance* other, const RAction& action, RValue& result);
// Runs a question action: true when the result is a real >= 0.5, inverted by `not`.
bool AskAction(CInstance* self, CInstance* other, const RAction& action);

// Runs script `index` as the library's script-calling functions do: a run-time error in
// it is reported once it has returned. False when it failed or names no script.
bool CallScriptReport(int index, CInstance* self, CInstance* other, RValue& result, const RValue* args, int argc);

}  // namespace quillon
