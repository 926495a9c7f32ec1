// Mathematics, randomness, conversion and string functions of the script language.
//
// Everything here is a pure function of its arguments except the random functions, which
// share the program's one generator with every other module that draws numbers
// (particles, data-structure shuffles, random motion), so that a game which sets the seed
// gets the same behaviour again. Depends on RValue, the function registry and the error
// entry only.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "code/Code_Function.h"

namespace quillon {

// The shared random generator: one 32-bit seed; each step replaces it by
// seed * 134775813 + 1 (mod 2^32).

// Advances the generator once and returns the new seed.
uint32_t RandomNext();
// Advances once; the new seed divided by 2^32, in [0, 1).
double RandomUniform();
// Advances once; (n * seed) >> 32, an integer from 0 to n - 1 for n > 0. This is the draw
// behind `irandom`, `choose` and the shuffles.
int64_t RandomDraw(int64_t n);
void RandomSetSeed(uint32_t seed);
uint32_t RandomGetSeed();
// Seeds from the clock; called when a game starts or restarts.
void RandomizeSeed();

// The fixed messages of this module, in one place so that tests compare them with the
// texts players see.
inline constexpr char kMessageRealError[] = "Error in function real().";
inline constexpr char kMessageSqrtNegative[] = "Cannot apply sqrt to negative number.";
inline constexpr char kMessageExpError[] = "Error in function exp().";
inline constexpr char kMessageLnError[] = "Error in function ln().";
inline constexpr char kMessageLog2Error[] = "Error in function log2().";
inline constexpr char kMessageLog10Error[] = "Error in function log10().";
inline constexpr char kMessageLognError[] = "Error in function logn().";
inline constexpr char kMessagePowerError[] = "Error in function power().";
inline constexpr char kMessageArcsinError[] = "Error in function arcsin().";
inline constexpr char kMessageArccosError[] = "Error in function arccos().";
inline constexpr char kMessageArctanError[] = "Error in function arctan().";
inline constexpr char kMessageArctan2Error[] = "Error in function arctan2().";
// A result longer than a string can hold (kMaxStringLength) is refused rather than
// truncated.
inline constexpr char kMessageStringRepeatError[] = "Error in function string_repeat().";
inline constexpr char kMessageStringReplaceAllError[] =
    "Error in function string_replace_all().";
inline constexpr char kMessageStringReplaceError[] = "Error in function string_replace().";
inline constexpr char kMessageStringInsertError[] = "Error in function string_insert().";

// The registration table of this module.
std::span<const FunctionDef> MathFunctions();

}  // namespace quillon
