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

}  // namespace quillon
