// The unary and binary operators of the language with their exact type rules.
//
// Both routines return null on success or the error message on failure; the caller
// records it at the operand's position. The interpreter calls them on every operation
// and the tree pass calls them to fold constants, so both see the same rules. Two reals
// take the inline path; strings and mixed kinds go out of line.
#pragma once

#include <cstdint>

#include "code/Code_Phase1.h"
#include "code/RValue.h"

namespace quillon {

// The error of an operation whose string result would exceed kMaxStringLength.
inline constexpr const char* kStringTooLong = "String too long.";

// Reals that differ by less than this compare equal.
constexpr double kCompareEpsilon = 1e-13;

// The comparison operators (and `=` inside expressions).
inline bool IsComparison(int32_t op) { return (op >= kTokLess && op <= kTokGreater) || op == kTokAssign; }

// The truth of a comparison whose operands differ by d (a - b, or the string order).
[[gnu::always_inline]] inline bool Compare(int32_t op, double d) {
    // The test of most counted loops, ahead of the switch's range checks.
    if (op == kTokLess) return d < -kCompareEpsilon;
    switch (op) {
        case kTokLessEqual: return d <= kCompareEpsilon;
        case kTokEqual:
        case kTokAssign: return d > -kCompareEpsilon && d < kCompareEpsilon;
        case kTokNotEqual: return d < -kCompareEpsilon || d > kCompareEpsilon;
        case kTokGreaterEqual: return d >= -kCompareEpsilon;
        default: return d > kCompareEpsilon;  // kTokGreater
    }
}

const char* ApplyUnary(int32_t op, const RValue& operand, RValue& out);
const char* ApplyBinaryMixed(int32_t op, const RValue& a, const RValue& b, RValue& out);
const char* ApplyBinaryReals(int32_t op, double a, double b, double& out);

// A binary operator on two reals; the result of every one of them is a real.
inline const char* ApplyReals(int32_t op, double x, double y, double& out) {
    // The hottest operators first; everything else goes through one switch.
    switch (op) {
        case kTokPlus: out = x + y; return nullptr;
        case kTokMinus: out = x - y; return nullptr;
        case kTokTimes: out = x * y; return nullptr;
        case kTokLess: out = Compare(kTokLess, x - y) ? 1.0 : 0.0; return nullptr;
        default: return ApplyBinaryReals(op, x, y, out);
    }
}

// The same into a value, which keeps what it held on error.
inline const char* ApplyReals(int32_t op, double x, double y, RValue& out) {
    double result = 0;
    const char* error = ApplyReals(op, x, y, result);
    if (!error) out = result;
    return error;
}

inline const char* ApplyBinary(int32_t op, const RValue& a, const RValue& b, RValue& out) {
    if (a.isReal() && b.isReal()) return ApplyReals(op, a.real(), b.real(), out);
    return ApplyBinaryMixed(op, a, b, out);
}

}  // namespace quillon
