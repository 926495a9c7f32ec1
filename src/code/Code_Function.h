// Registry of built-in functions.
//
// Every built-in function has one handler signature. The caller checks the argument
// count against the registered argc before calling, so a handler trusts its arity:
// `args` always points at kMaxArguments values, the unused ones real 0.
//
// Each library module exposes one table of FunctionDef at the bottom of its .cpp; the
// list in RegisterBuiltinFunctions (Code_Function.cpp) fixes the order in one place.
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "code/RValue.h"

namespace quillon {

class CInstance;

constexpr int kMaxArguments = 16;
constexpr int kAnyArgumentCount = -1;
constexpr int kScriptIdBase = 100000;
constexpr int kExtensionIdBase = 500000;
constexpr int kNoSuchFunction = -100;

using BuiltinHandler = void (*)(CInstance* self, CInstance* other, int argc, RValue* args,
                                RValue& result);

struct FunctionDef {
    const char* name;
    BuiltinHandler handler;
    int argc;  // kAnyArgumentCount for 0..16 arguments
};

struct RFunction {
    std::string name;  // at most 64 bytes
    BuiltinHandler handler;
    int argc;
};

// Appends a function; names longer than 64 bytes are cut. Throws std::logic_error on
// a duplicate name, which is a programming error found at start-up.
void AddFunction(std::string_view name, BuiltinHandler handler, int argc);
void AddFunctions(std::span<const FunctionDef> table);

// Registers every built-in library module's table, once, in the fixed order.
void RegisterBuiltinFunctions();

const std::vector<RFunction>& BuiltinFunctions();

}  // namespace quillon
