// The interpreter: runs a compiled CCode on a self and an other instance by walking
// its lowered operations (Code_Lower). Statements return a completion code; expressions are evaluated strictly
// left to right with no short-circuit. Every run-time error is recorded (Code_Error)
// at the node concerned and unwinds the whole execution.
#pragma once

#include <array>
#include <cstdint>
#include <memory>

#include "code/Code_Function.h"
#include "code/RValue.h"
#include "code/Variable_Class.h"

namespace quillon {

class CCode;
class CInstance;
struct ROp;

// Completion codes of statements.
enum Completion : int {
    kCompleted = 0,
    kFailed = -1,
    kExitCode = -2,  // exit or return
    kBreakLoop = -3,
    kContinueLoop = -4,
};

// The state of one execution of one code; `with` changes self and other in place.
struct RContext {
    CInstance* self;
    CInstance* other;
    const CCode* code;
    // One slot per local numbered by the tree pass (code->localIds); a slot whose id
    // is 0 has not been assigned yet.
    RVariable* slots;
    // Locals reached through a computed scope with an id the code never named.
    std::unique_ptr<CVariableList> otherLocals;
};

bool ExecuteCode(CInstance* self, CInstance* other, const CCode& code, RValue& result);
// ExecuteCode, then shows a failure as a non-fatal run-time error and clears it.
bool ExecuteCodeReport(CInstance* self, CInstance* other, const CCode& code, RValue& result);
// ExecuteCode; on failure the result is the string "ERROR" and the error text stays
// for the caller to word.
bool ExecuteCodeValue(CInstance* self, CInstance* other, const CCode& code, RValue& result);

// Runs script `index` with the given arguments in the argument store, restoring the
// caller's arguments afterwards. A failure's text is prefixed with the script's name.
bool CallScript(int index, CInstance* self, CInstance* other, RValue& result,
                const RValue* args, int argc);

int EvaluateExpression(RContext& context, const ROp& op, RValue& result);
int ExecuteStatement(RContext& context, const ROp& op, RValue& result);

// The 16 script arguments (argument0 ... argument15) and the relative flag.
std::array<RValue, kMaxArguments>& ArgumentStore();
bool& ArgumentRelative();

}  // namespace quillon
