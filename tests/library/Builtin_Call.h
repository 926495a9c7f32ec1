// Calls built-in functions through the registry, as compiled code does: by name, with the
// argument count checked against the registered one and all 16 argument slots filled.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "app/Builtin_Tables.h"
#include "code/Code_Function.h"
#include "code/RValue.h"
#include "debug/Code_Error.h"

namespace quillon::test {

inline const RFunction* FindBuiltin(std::string_view name) {
    RegisterBuiltins();
    for (const RFunction& f : BuiltinFunctions()) {
        if (f.name == name) return &f;
    }
    return nullptr;
}

inline RValue Call(std::string_view name, const std::vector<RValue>& arguments = {}) {
    const RFunction* f = FindBuiltin(name);
    if (f == nullptr) {
        ADD_FAILURE() << "no built-in function " << name;
        return RValue();
    }
    const int argc = static_cast<int>(arguments.size());
    if ((f->argc != kAnyArgumentCount && f->argc != argc) || argc > kMaxArguments) {
        ADD_FAILURE() << name << " called with " << argc << " arguments, registered " << f->argc;
        return RValue();
    }
    RValue args[kMaxArguments];
    for (int i = 0; i < argc; ++i) args[i] = arguments[i];
    RValue result;
    f->handler(nullptr, nullptr, argc, args, result);
    return result;
}

inline RValue Str(std::string_view text) { return RValue(text); }

// Forgets earlier reports so that a test sees only what its own calls reported.
inline void ClearErrors() {
    Errors().error_last.clear();
    Errors().error_occurred = false;
}

// The message reported since the last ClearErrors, without the run-time header that
// names the event, or "" when none was.
inline std::string ReportedError() {
    if (!Errors().error_occurred) return std::string();
    const std::string header = RuntimeErrorHeader(false);
    const std::string& last = Errors().error_last;
    return last.starts_with(header) ? last.substr(header.size()) : last;
}

// Same kind and same value; reals compare exactly.
inline ::testing::AssertionResult SameValue(const RValue& actual, const RValue& expected) {
    if (actual.kind() != expected.kind()) {
        return ::testing::AssertionFailure()
               << "kind " << actual.kind() << " (real " << ::testing::PrintToString(actual.real())
               << ", text \""
               << actual.text() << "\"), expected kind " << expected.kind();
    }
    if (actual.isString() ? actual.text() == expected.text() : actual.real() == expected.real()) {
        return ::testing::AssertionSuccess();
    }
    if (actual.isString()) {
        return ::testing::AssertionFailure()
               << "text \"" << actual.text() << "\", expected \"" << expected.text() << "\"";
    }
    return ::testing::AssertionFailure() << "real " << ::testing::PrintToString(actual.real())
                                         << ", expected " << ::testing::PrintToString(expected.real());
}

}  // namespace quillon::test
