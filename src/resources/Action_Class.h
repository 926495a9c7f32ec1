// CAction: one action of an event or time-line moment: a call of a function with its
// arguments, or a piece of code. Reading binds the action to its function by name;
// the texts of code and arguments stay until the compile step of start-up, which
// turns them into the compiled code and argument values that running reads (RAction).
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>

#include "code/Event_Action.h"
#include "code/RValue.h"

namespace quillon {

class CCode;
class CStream;

inline constexpr int32_t kActionRecordVersion = 440;

enum ActionKind : int32_t {
    kActionNormal = 0,
    kActionBeginBlock = 1,
    kActionEndBlock = 2,
    kActionElse = 3,
    kActionExit = 4,
    kActionRepeat = 5,
    kActionVariable = 6,
    kActionCode = 7,
};

// Finds the function an action names: a script of that name first (100000 + index),
// then an extension function (500000 + id), then a built-in function (its position in
// the registry). Made once per section from the lists loaded so far, so that binding
// thousands of actions costs one hash look-up each.
class CFunctionBinder {
public:
    CFunctionBinder();
    // The function index, or -1 when nothing has that name.
    int32_t Bind(std::string_view name) const;

private:
    std::unordered_map<std::string, int32_t> scripts_;
    std::unordered_map<std::string, int32_t> extensions_;
    std::unordered_map<std::string, int32_t> builtins_;
};

// The fields that running reads (execution, function index, arguments, relative,
// not, the compiled code) are those of RAction.
class CAction : public RAction {
public:
    int32_t library_id = 0;
    int32_t action_id = 0;
    int32_t kind = kActionNormal;
    bool question = false;
    bool use_applies_to = false;
    std::string code;
    int32_t applies_to = -1;     // -1 self, -2 other, otherwise an object index
    std::array<std::string, kMaxActionArguments> argument_texts;

    // The record (version 440), then the binding. An action that calls a function
    // (execution 1) whose name binds to nothing shows "Failed to locate action
    // function " + name at once and stays as it is. Kinds and texts beyond the eight
    // an action holds are read and dropped; the argument count is kept within 0..8.
    bool Read(CStream& stream, const CFunctionBinder& binder);

    // Variable and code actions become code; the code is compiled as a program, and
    // each argument becomes a constant or a compiled expression. Reports the fatal
    // error ("COMPILATION ERROR in code action", "COMPILATION ERROR in argument N")
    // and gives false at the first failure.
    bool Compile();
};

// Compiles `text` into a new code; on failure reports header + CR + the located
// message as a fatal error and gives null.
std::shared_ptr<CCode> CompileOrReport(const std::string& text, bool expression, const std::string& header);

}  // namespace quillon
