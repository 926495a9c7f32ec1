// Registry of built-in functions.
//
// Every built-in function has one handler signature. The caller checks the argument
// count against the registered argc before calling, so a handler trusts its arity:
// `args` always points at kMaxArguments values, the unused ones real 0.
//
// Each library module exposes one table of FunctionDef at the bottom of its .cpp; the
// list in RegisterBuiltins (app/Builtin_Tables.cpp) fixes the order in one place, so the
// language itself knows none of the modules that fill it.
#pragma once

#include <functional>
#include <iosfwd>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "code/RValue.h"

namespace quillon {

class CCode;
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

const std::vector<RFunction>& BuiltinFunctions();

// Scripts join the function name space when the game is loaded: the loader adds every
// script by name (so that scripts can call each other), then compiles their codes. The
// code stays owned by the script resource. A script's function id is 100000 + index.
struct RScript {
    std::string name;
    CCode* code;
};
int AddScript(std::string_view name, CCode* code);  // returns the script index
void ClearScripts();
int FindScript(std::string_view name);  // index or -1
// The scripts by index. Read through ScriptAt, which is inline because every script
// call looks its script up.
extern std::vector<RScript> g_scripts;
// Null for an invalid index.
inline const RScript* ScriptAt(int index) {
    if (index < 0 || static_cast<size_t>(index) >= g_scripts.size()) return nullptr;
    return &g_scripts[static_cast<size_t>(index)];
}

// Extension functions (from extension packages) have their own calling shape: they
// can fail, which ends the calling code. Each keeps the id its package gave it, unique
// across packages, so that actions bound by that id while the game file is read call
// it: function id 500000 + that id.
using ExtensionHandler = std::function<bool(CInstance* self, CInstance* other, int argc,
                                            RValue* args, RValue& result)>;
struct RExtensionFunction {
    int id;  // the package's own id
    std::string name;
    int argc;  // kAnyArgumentCount for 0..16 arguments
    ExtensionHandler handler;
};
// Adds a function under its package's id; false (nothing added) for an id that is
// negative, already taken, or too large for a function id.
bool AddExtensionFunction(int id, std::string_view name, int argc, ExtensionHandler handler);
void ClearExtensionFunctions();
const RExtensionFunction* ExtensionFunctionAt(int id);

// Looks a called name up: scripts first, then extension functions, then built-in
// functions. Returns false when nothing has the name.
bool FindFunction(std::string_view name, int& id);
// The declared argument count of a function id: the built-in's argc, -1 for a script,
// the extension function's count, kNoSuchFunction for an id that names nothing.
int FunctionArgCount(int id);

// One line per built-in function, "name argc", for the command line.
void ListFunctions(std::ostream& out);

// ---- Handler adapters --------------------------------------------------------------------
//
// Builtin<F> calls F with the arguments converted to F's parameter types and stores F's
// result. Parameters: double (the real), int64_t (the real rounded, halves to even),
// std::string_view (the text), const RValue& (the value as it is). Results: double, bool (exactly 1 or 0), std::string, void,
// and std::optional of a result, whose empty value leaves the result at the real 0.

namespace adapt {

template <typename T>
T Argument(const RValue& value);
template <>
inline double Argument<double>(const RValue& value) { return value.real(); }
template <>
inline int64_t Argument<int64_t>(const RValue& value) { return RoundToInt(value.real()); }
template <>
inline std::string_view Argument<std::string_view>(const RValue& value) { return value.text(); }
template <>
inline const RValue& Argument<const RValue&>(const RValue& value) { return value; }

inline void Store(RValue& result, double value) { result = value; }
inline void Store(RValue& result, bool value) { result = value ? 1.0 : 0.0; }
inline void Store(RValue& result, const std::string& value) { result = RValue(value); }
template <typename T>
void Store(RValue& result, const std::optional<T>& value) {
    if (value) Store(result, *value);
}

template <typename R, typename... A>
constexpr int Arity(R (*)(A...)) { return static_cast<int>(sizeof...(A)); }

template <typename R, typename... A>
void Call(R (*function)(A...), const RValue* args, RValue& result) {
    [&]<size_t... I>(std::index_sequence<I...>) {
        if constexpr (std::is_void_v<R>) {
            function(Argument<A>(args[I])...);
        } else {
            Store(result, function(Argument<A>(args[I])...));
        }
    }(std::index_sequence_for<A...>{});
}

}  // namespace adapt

template <auto F>
void Builtin(CInstance*, CInstance*, int, RValue* args, RValue& result) {
    adapt::Call(F, args, result);
}

// A registration entry whose argument count is F's number of parameters.
template <auto F>
constexpr FunctionDef Def(const char* name) {
    return FunctionDef{name, &Builtin<F>, adapt::Arity(F)};
}

}  // namespace quillon
