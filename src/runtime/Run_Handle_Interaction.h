// The interaction functions: messages, questions and input boxes, pop-up menus, the
// colour, file and directory dialogs, and the high-score table (its entries, its
// window's settings and its drawing). The dialogs are the platform's; headless they
// print their text to standard error and take the answer of Escape.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "code/Code_Function.h"
#include "code/RValue.h"

namespace quillon {

// The text of a message: a real as a whole number or with two decimals; each '#' a line
// break (carriage return), except "\#", which is a plain '#'.
std::string MessageText(const RValue& value);
// The integer of an answer to get_integer: optional blanks and sign around the digits;
// none for anything else.
std::optional<int64_t> IntegerAnswer(std::string_view text);

std::span<const FunctionDef> InteractionFunctions();
// The splash screens and the game information.
std::span<const FunctionDef> SplashFunctions();

}  // namespace quillon
