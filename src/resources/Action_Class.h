// CAction: one action of an event or time-line moment: a call of a function with its
// arguments, or a piece of code. Reading binds the action to its function by name;
// the texts of code and arguments stay until the compile step of start-up.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>

#include "code/RValue.h"

namespace quillon {

class CCode;
class CStream;

inline constexpr int32_t kActionRecordVersion = 440;
inline constexpr int kMaxActionArguments = 8;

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

enum ActionExecution : int32_t { kExecuteNothing = 0, kExecuteFunction = 1, kExecuteCode = 2 };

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

class CAction {
public:
    int32_t library_id = 0;
    int32_t action_id = 0;
    int32_t kind = kActionNormal;
    bool use_relative = false;
    bool question = false;
    bool use_applies_to = false;
    int32_t execution = kExecuteNothing;
    int32_t function_index = -1;
    std::string code;
    int32_t argument_count = 0;  // 0..8
    std::array<int32_t, kMaxActionArguments> argument_kinds{};
    int32_t applies_to = -1;     // -1 self, -2 other, otherwise an object index
    bool relative = false;
    std::array<std::string, kMaxActionArguments> argument_texts;
    std::array<RValue, kMaxActionArguments> argument_values;
    bool is_not = false;         // the question's answer is negated
    // The compiled code (execution 2) and argument expressions, made by the compile
    // step of start-up; shared so that events stay copyable.
    std::shared_ptr<CCode> compiled_code;
    std::array<std::shared_ptr<CCode>, kMaxActionArguments> argument_code;

    // The record (version 440), then the binding. An action that calls a function
    // (execution 1) whose name binds to nothing shows "Failed to locate action
    // function " + name at once and stays as it is. Kinds and texts beyond the eight
    // an action holds are read and dropped; the argument count is kept within 0..8.
    bool Read(CStream& stream, const CFunctionBinder& binder);
};

}  // namespace quillon
