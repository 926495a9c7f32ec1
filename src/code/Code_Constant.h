// Constants: the 289 built-in constants and the game's own constants.
//
// The table is searched from the newest entry backwards, so a game constant hides a
// built-in constant of the same name. The compiler's full constant lookup (resource
// names first) is in the resolution phase.
#pragma once

#include <iosfwd>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "code/RValue.h"

namespace quillon {

void AddConstant(std::string_view name, const RValue& value);
bool FindConstant(std::string_view name, RValue& value);

// Adds the built-in constants once, at start-up.
void RegisterBuiltinConstants();
int ConstantCount();

// Defines the game's (name, value text) pairs in order: each value is compiled as an
// expression and evaluated on a fresh blank instance, so a value may use constants
// defined before it. On the first bad name or value returns false and sets `message`
// to the text of the message box the caller shows ("Constant name ... is not valid."
// or "Value for constant ... is not valid."); the game then does not start.
bool DefineGameConstants(const std::vector<std::pair<std::string, std::string>>& constants,
                         std::string& message);

// Drops the game's constants, keeping only the built-in ones.
void ResetGameConstants();

// One line per constant, "name value", the value written so that it reads back exactly.
void ListConstants(std::ostream& out);

}  // namespace quillon
