// Files, INI files, the registry and programs: the built-in functions scripts use to reach
// the file system, one INI file at a time, the registry store, and other programs; and the
// secure-mode decision that limits them.
//
// File names go through the path layer (platform/Platform_Path.h). Depends on the error
// entry (debug/Code_Error.h) and the secure-mode flag (runner/Option_Main.h).
//
// This header also holds the small adapters with which a library module turns a plain C++
// function into a built-in handler in one line.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "code/Code_Function.h"
#include "code/RValue.h"

namespace quillon {

// What the file functions need from the running program; start-up fills it in. (The
// game's own registry key is named by the game id of the runner state.)
struct FileFunctionContext {
    std::vector<std::string> parameters;     // [0] the program's own path, then its parameters
    std::function<void()> process_messages;  // run every 50 ms while execute_program waits
};

FileFunctionContext& FileContext();

// The secure-mode preference of the user's registry: on when the key
// "\Software\Quillon\Version 8\Preferences" holds "Warning" set to true and, when it holds
// "QuillonRunning" too, that is true as well. Start-up stores the answer in SecureMode().
bool ReadSecureModePreference();

std::span<const FunctionDef> FileFunctionTable();

// Closes every file, INI file and search without writing anything more, and sets the
// registry root back to the current user's.
void ResetFileFunctions();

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
