/*
 * Evaluates the language's operators on values whose kinds are known only at run time. Two reals
 * are computed in ApplyBinaryReals, while any other pair goes to ApplyBinaryMixed, which accepts
 * string joining, string comparison and a real times a string. Failures come back as constant
 * message texts, and the result is left unwritten in that case. Truth values are the reals 1 and
 * 0, and a real counts as true from 0.5 upwards.
 */
#include "code/Code_Operator.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace quillon {

namespace {
double Truth(bool value) { return value ? 1.0 : 0.0; }

// Picks the message for operand kinds an operator does not accept; the comparisons, including `=`,
// share one text.
const char* KindError(int32_t op) {
    switch (op) {
        case kTokPlus: return "Wrong type of arguments to +.";
        case kTokMinus: return "Wrong type of arguments to -.";
        case kTokTimes: return "Wrong type of arguments to *.";
        case kTokDivide: return "Wrong type of arguments to /.";
        case kTokDiv: return "Wrong type of arguments to div.";
        case kTokMod: return "Wrong type of arguments to mod.";
        case kTokAnd: return "Wrong type of arguments for &&.";
        case kTokOr: return "Wrong type of arguments for ||.";
        case kTokXor: return "Wrong type of arguments for ^^.";
        case kTokBitOr: return "Wrong type of arguments for |.";
        case kTokBitAnd: return "Wrong type of arguments for &.";
        case kTokBitXor: return "Wrong type of arguments for ^.";
        case kTokShiftLeft: return "Wrong type of arguments for <<.";
        case kTokShiftRight: return "Wrong type of arguments for >>.";
        default: return IsComparison(op) ? "Cannot compare arguments."
                                         : "Internal error: unknown binary operator.";
    }
}

double Shift(int64_t value, int64_t count, bool left) {
    // C++ leaves shifts by 64 or more undefined, so they give 0 here. The test also keeps the
    // negation below from overflowing on the smallest integer.
    if (count >= 64 || count <= -64) return 0.0;
    const uint64_t bits = static_cast<uint64_t>(value);
    // A negative count shifts the other way, as the integer it is.
    if (count < 0) {
        // Shifting 8 left by -2 becomes a right shift by 2 and gives 2.
        count = -count;
        left = !left;
    }
    // The shift works on unsigned bits, so a right shift fills with zeros instead of the sign: -1
    // >> 60 gives 15.
    const uint64_t shifted = left ? bits << count : bits >> count;
    return static_cast<double>(static_cast<int64_t>(shifted));
}
}  // namespace

// The operand is read into x before out is written, so both may be the same value.
const char* ApplyUnary(int32_t op, const RValue& operand, RValue& out) {
    if (!operand.isReal()) return "Wrong type of arguments to unary operator.";
    const double x = operand.real();
    switch (op) {
        case kTokNot: out = Truth(x < 0.5); return nullptr;
        case kTokMinus: out = -x; return nullptr;
        case kTokPlus: out = x; return nullptr;
        // The complement is taken on the rounded 64-bit integer: ~5 gives -6.
        case kTokBitNot: out = static_cast<double>(~RoundToInt(x)); return nullptr;
        default: return "Internal error: unknown unary operator.";
    }
}

const char* ApplyBinaryReals(int32_t op, double a, double b, double& out) {
    switch (op) {
        case kTokPlus: out = a + b; return nullptr;
        case kTokMinus: out = a - b; return nullptr;
        case kTokTimes: out = a * b; return nullptr;
        case kTokDivide:
            if (b == 0.0) return "Division by 0.";
            out = a / b;
            return nullptr;
        case kTokDiv:
            if (b == 0.0) return "Division by 0.";
            // Truncates towards zero, so -7 div 2 is -3.
            out = std::trunc(a / b);
            return nullptr;
        case kTokMod:
            if (b == 0.0) return "Modulo by 0.";
            // Uses the same truncation as div, so the remainder takes the sign of a: -7 mod 3 is
            // -7 - (-2 * 3) = -1.
            out = a - std::trunc(a / b) * b;
            return nullptr;
        case kTokAnd: out = Truth(a >= 0.5 && b >= 0.5); return nullptr;
        case kTokOr: out = Truth(a >= 0.5 || b >= 0.5); return nullptr;
        case kTokXor: out = Truth((a >= 0.5) != (b >= 0.5)); return nullptr;
        case kTokBitOr: out = static_cast<double>(RoundToInt(a) | RoundToInt(b)); return nullptr;
        case kTokBitAnd: out = static_cast<double>(RoundToInt(a) & RoundToInt(b)); return nullptr;
        case kTokBitXor: out = static_cast<double>(RoundToInt(a) ^ RoundToInt(b)); return nullptr;
        case kTokShiftLeft: out = Shift(RoundToInt(a), RoundToInt(b), true); return nullptr;
        case kTokShiftRight: out = Shift(RoundToInt(a), RoundToInt(b), false); return nullptr;
        default:
            if (!IsComparison(op)) return "Internal error: unknown binary operator.";
            // Comparing the difference applies the epsilon: 0.1 + 0.2 equals 0.3 although the
            // doubles differ slightly.
            out = Truth(Compare(op, a - b));
            return nullptr;
    }
}

const char* ApplyBinaryMixed(int32_t op, const RValue& a, const RValue& b, RValue& out) {
    if (a.isString() && b.isString()) {
        if (op == kTokPlus) {
            if (!FitsString(a.text().size(), b.text().size())) return kStringTooLong;
            // The joined text is built apart from out, which may therefore be a or b itself.
            std::string joined;
            joined.reserve(a.text().size() + b.text().size());
            joined.append(a.text()).append(b.text());
            out = RValue(joined);
            return nullptr;
        }
        if (IsComparison(op)) {
            const int order = a.text().compare(b.text());
            // The order is reduced to -1, 0 or 1, so the epsilon meant for reals cannot make two
            // different strings equal.
            out = Truth(Compare(op, order < 0 ? -1.0 : order > 0 ? 1.0 : 0.0));
            return nullptr;
        }
        return KindError(op);
    }
    if (op == kTokTimes && a.isReal() && b.isString()) {
        // Only the real-first order repeats: 3 * "ab" gives "ababab", while "ab" * 3 is a kind
        // error. A negative count becomes 0.
        const int64_t times = std::max<int64_t>(RoundToInt(a.real()), 0);
        const std::string_view piece = b.text();
        // Dividing the limit avoids the overflow that multiplying the count by the length could
        // cause; the empty test prevents a division by zero.
        if (!piece.empty() && static_cast<uint64_t>(times) > kMaxStringLength / piece.size()) return kStringTooLong;
        out = RValue::Repeated(piece, static_cast<size_t>(times));
        return nullptr;
    }
    return KindError(op);
}

}  // namespace quillon
