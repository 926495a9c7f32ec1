/*
 * Implements the script functions for type tests and conversion, random numbers, arithmetic and
 * strings. Each handler reads its arguments from an RValue array and writes its answer to result;
 * the table near the end pairs script names with handlers and argument counts, and MathFunctions
 * hands that table out. Simple numeric functions are lambdas wrapped by RealFunction, or by
 * CheckedFunction where a non-finite result has to be reported. The random functions share one
 * seed, which every draw advances, so the order of draws determines the values. String handlers
 * work on bytes with 1-based positions, and those that can grow a text check the length limit
 * before building it.
 */
#include "library/Function_Math.h"

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cmath>
#include <numbers>
#include <optional>
#include <string_view>
#include <utility>

#include "debug/Code_Error.h"
#include "runtime/Instance_Class.h"

namespace quillon {

namespace {

// The whole state of the generator. It starts at 0, so the sequence is the same in each run until
// RandomSetSeed or RandomizeSeed changes it.
uint32_t g_seed = 0;

// floor, ceil and irandom give 32-bit integers; larger magnitudes wrap around as 32-bit
// arithmetic does. A value with no integer at all gives 0 rather than undefined bits.
int32_t WrapToInt32(double integral) {
    if (!std::isfinite(integral)) return 0;
    // fmod keeps the sign of its operand, so the remainder lies between -2^32 and 2^32. For
    // example, 3000000000 stays as it is and ends up as -1294967296 after the signed cast.
    double low = std::fmod(integral, 4294967296.0);
    // A negative double must not be cast to an unsigned type, as that is undefined. Adding 2^32
    // first turns -1 into 4294967295, which the final cast reads as -1 again.
    if (low < 0) low += 4294967296.0;
    return static_cast<int32_t>(static_cast<uint32_t>(low));
}

// ---- Conversion -------------------------------------------------------------------

// A decimal number: optional sign, digits with an optional '.', optional exponent. At
// least one mantissa digit; nothing else (no hexadecimal, no "inf" or "nan").
bool IsDecimalNumber(std::string_view text) {
    size_t i = 0;
    // Skips a run of digits from i onwards and returns its length, which may be 0; the caller
    // decides whether an empty run is acceptable.
    const auto digits = [&] {
        const size_t start = i;
        while (i < text.size() && text[i] >= '0' && text[i] <= '9') ++i;
        return i - start;
    };
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
    // Digits before and after the point are counted together, so "5." and ".5" both pass while "."
    // alone fails.
    size_t mantissa_digits = digits();
    if (i < text.size() && text[i] == '.') {
        ++i;
        mantissa_digits += digits();
    }
    if (mantissa_digits == 0) return false;
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        ++i;
        if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
        // An exponent mark needs digits after it: "1e" and "1e+" are rejected.
        if (digits() == 0) return false;
    }
    // Leftover text makes the whole string invalid. "0x10" stops at the x, and "12abc" at the a.
    return i == text.size();
}

// Blanks are the space and every control character.
std::string_view TrimBlanks(std::string_view text) {
    while (!text.empty() && static_cast<unsigned char>(text.front()) <= ' ') text.remove_prefix(1);
    while (!text.empty() && static_cast<unsigned char>(text.back()) <= ' ') text.remove_suffix(1);
    return text;
}

void F_IsReal(CInstance*, CInstance*, int, RValue* args, RValue& result) {
    result = args[0].isReal() ? 1.0 : 0.0;
}

void F_IsString(CInstance*, CInstance*, int, RValue* args, RValue& result) {
    result = args[0].isString() ? 1.0 : 0.0;
}

// Reals pass through unchanged. Text is trimmed, checked against the strict grammar of
// IsDecimalNumber and only then parsed, because from_chars by itself would accept "inf", "nan" or
// a number followed by other text.
void F_Real(CInstance*, CInstance*, int, RValue* args, RValue& result) {
    if (args[0].isReal()) {
        result = args[0];
        return;
    }
    std::string_view text = TrimBlanks(args[0].text());
    // This 0 is the answer for blank text, which is no error, and also stays in place when the
    // conversion fails and the end of the function reports it.
    result = 0.0;
    if (text.empty()) return;
    double value = 0.0;
    if (IsDecimalNumber(text)) {
        if (text.front() == '+') text.remove_prefix(1);  // from_chars takes no plus sign
        const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
        // A well-formed number can still be out of range for a double, such as "1e999"; from_chars
        // then returns an error and control falls through to the report.
        if (error == std::errc() && end == text.data() + text.size()) {
            result = value;
            return;
        }
    }
    ReportRuntimeError(kMessageRealError, false);
}

void F_String(CInstance*, CInstance*, int, RValue* args, RValue& result) {
    result = args[0].isString() ? args[0] : RValue(RealToString(args[0].real()));
}

// Pads the formatted number on the left to a minimum width given by the second argument; the third
// gives the decimals. A string argument is returned as it is, without padding.
void F_StringFormat(CInstance*, CInstance*, int, RValue* args, RValue& result) {
    if (args[0].isString()) {
        result = args[0];
        return;
    }
    // Eighteen digits is the precision of the format; more decimals than that say nothing.
    const int decimals = static_cast<int>(std::clamp<int64_t>(RoundToInt(args[2].real()), 0, 18));
    std::optional<std::string> text = FormatReal(args[0].real(), decimals, 18);
    const int64_t total = RoundToInt(args[1].real());
    // The width is checked before the padding below, so an oversized request never allocates the
    // spaces.
    if (!text || total > static_cast<int64_t>(kMaxStringLength)) {
        result = RValue("ERROR");
        return;
    }
    // The comparison is signed so that a negative width adds nothing instead of turning into a
    // huge unsigned count. A text of 4 characters with a width of 8 gets 4 spaces; a longer text
    // is not cut.
    if (total > static_cast<int64_t>(text->size())) text->insert(0, static_cast<size_t>(total) - text->size(), ' ');
    result = RValue(*text);
}

// ---- Random numbers ---------------------------------------------------------------

// The size of the range that `irandom(x)` draws from: floor(x) + 1.
int64_t IrandomCount(double x) { return int64_t{WrapToInt32(std::floor(x))} + 1; }

void F_Random(CInstance*, CInstance*, int, RValue* args, RValue& result) {
    result = RandomUniform() * args[0].real();
}

// The difference may be negative, so the two bounds can come in either order.
void F_RandomRange(CInstance*, CInstance*, int, RValue* args, RValue& result) {
    const double low = args[0].real();
    result = low + RandomUniform() * (args[1].real() - low);
}

// The upper bound is included: irandom(5) draws from 6 choices, 0 to 5, and irandom(3.7) from 4, 0
// to 3.
void F_Irandom(CInstance*, CInstance*, int, RValue* args, RValue& result) {
    result = static_cast<double>(RandomDraw(IrandomCount(args[0].real())));
}

// Both ends are included. For 3 and 7 the count is 5, the draw gives 0 to 4, and adding low gives
// 3 to 7. The bounds are held in 64 bits because the full 32-bit range has 2^32 values, too many
// for a 32-bit count.
void F_IrandomRange(CInstance*, CInstance*, int, RValue* args, RValue& result) {
    const int64_t low = WrapToInt32(std::floor(args[0].real()));
    const int64_t high = WrapToInt32(std::floor(args[1].real()));
    result = static_cast<double>(low + RandomDraw(high - low + 1));
}

// Without arguments the draw over zero choices is 0 and picks the unused first slot,
// which holds real 0.
void F_Choose(CInstance*, CInstance*, int argc, RValue* args, RValue& result) {
    // The draw advances the seed even when there are no arguments or just one, so such a call
    // still shifts later random values.
    result = args[RandomDraw(argc)];
}

void F_RandomSetSeed(CInstance*, CInstance*, int, RValue* args, RValue&) {
    RandomSetSeed(static_cast<uint32_t>(RoundToInt(args[0].real())));
}

// Returns the current state, not the value last set, since each draw overwrites the seed. It is
// shown as a signed number: a seed of 3000000000 reads as -1294967296, and passing that to
// random_set_seed restores the same 32 bits.
void F_RandomGetSeed(CInstance*, CInstance*, int, RValue*, RValue& result) {
    result = static_cast<double>(static_cast<int32_t>(RandomGetSeed()));
}

void F_Randomize(CInstance*, CInstance*, int, RValue*, RValue&) { RandomizeSeed(); }

// ---- Arithmetic -------------------------------------------------------------------

// Calls F with the real fields of the first N arguments.
template <auto F, size_t... I>
auto ApplyToReals(const RValue* args, std::index_sequence<I...>) {
    // The index pack expands to args[0].real(), args[1].real() and so on, so F must take exactly
    // as many parameters as there are indices.
    return F(args[I].real()...);
}

// A plain function of N reals.
template <auto F, size_t N>
void RealFunction(CInstance*, CInstance*, int, RValue* args, RValue& result) {
    // The passed argument count is ignored and N values are read regardless, so N must agree with
    // the count in the function's table entry.
    result = static_cast<double>(ApplyToReals<F>(args, std::make_index_sequence<N>()));
}

// A function of N reals computed in extended precision; a fault (invalid operand, division
// by zero, overflow) shows as a result that is not finite once back in double precision,
// and reports kMessage with the result 0.
template <auto F, const char* kMessage, size_t N>
void CheckedFunction(CInstance*, CInstance*, int, RValue* args, RValue& result) {
    // The check comes after narrowing to double, so exp(1000) counts as an overflow even where
    // long double could hold it. ln(0) gives minus infinity and ln(-1) gives NaN, and both are
    // caught the same way. Underflow to 0 is finite and passes.
    const double value = static_cast<double>(ApplyToReals<F>(args, std::make_index_sequence<N>()));
    if (std::isfinite(value)) {
        result = value;
    } else {
        ReportRuntimeError(kMessage, false);
        result = 0.0;
    }
}

// Tests the operand beforehand rather than the result afterwards, as CheckedFunction does.
void F_Sqrt(CInstance*, CInstance*, int, RValue* args, RValue& result) {
    const double x = args[0].real();
    if (x < 0) {
        ReportRuntimeError(kMessageSqrtNegative, false);
        result = 0.0;
        return;
    }
    result = std::sqrt(x);
}

// Values closer to zero than 1e-13 count as zero, so rounding residue such as 1e-14 has no sign.
double Sign(double x) {
    if (x <= -1e-13) return -1;
    if (x >= 1e-13) return 1;
    return 0;
}

// An integer within 0.0001 is taken as exact, so that lengthdir_x(10, 90) is 0.
double SnapToInteger(double value) {
    const double nearest = std::nearbyint(value);
    // The snap applies to any value this close to an integer, not just to rounding residue:
    // lengthdir_x(0.00005, 0) is 0 as well.
    return std::fabs(value - nearest) < 0.0001 ? nearest : value;
}


// kMin 1 for min, 0 for max. While the result is a real, the real fields compare; while
// it is a string, the texts do (a real then counts as the empty text).
template <int kMin>
void F_MinMax(CInstance*, CInstance*, int argc, RValue* args, RValue& result) {
    result = 0.0;
    if (argc == 0) return;
    result = args[0];
    for (int i = 1; i < argc; ++i) {
        const RValue& arg = args[i];
        // The type of the best value so far selects the comparison. When an argument of the other
        // type wins, the remaining ones are compared by the other field, so with mixed arguments
        // the order can affect the outcome. The comparisons are strict, so the first of several
        // equal arguments is kept.
        const bool better = result.isReal()
                                ? (kMin ? arg.real() < result.real() : arg.real() > result.real())
                                : (kMin ? arg.text() < result.text() : arg.text() > result.text());
        if (better) result = arg;
    }
}

void F_Mean(CInstance*, CInstance*, int argc, RValue* args, RValue& result) {
    double sum = 0;
    for (int i = 0; i < argc; ++i) sum += args[i].real();
    // Without arguments the mean is 0, which avoids dividing 0 by 0.
    result = argc == 0 ? 0.0 : sum / argc;
}

// The first argument with fewer than n/2 arguments below it and at least n/2 at or below
// it: the middle value, the lower middle one for an even count.
void F_Median(CInstance*, CInstance*, int argc, RValue* args, RValue& result) {
    result = 0.0;
    // Kept as a double so that an odd count has a true half. For 5, 1, 3, 9 the half is 2: 5 has
    // two values below it and fails, 1 has only itself at or below and fails, 3 has one below and
    // two at or below and is returned.
    const double half = argc / 2.0;
    for (int i = 0; i < argc; ++i) {
        const double v = args[i].real();
        int below = 0;
        int at_or_below = 0;
        // Counting against all arguments costs quadratic time but needs no sorted copy and leaves
        // the arguments in place.
        for (int j = 0; j < argc; ++j) {
            below += args[j].real() < v;
            at_or_below += args[j].real() <= v;
        }
        if (below < half && at_or_below >= half) {
            result = args[i];
            return;
        }
    }
}

// ---- Strings ----------------------------------------------------------------------

// Positions and counts are rounded; int64 keeps every sum here free of overflow.
int64_t IntArg(const RValue& value) { return RoundToInt(value.real()); }
// Signed, so that lengths can be compared with script positions that may be negative and
// subtracted without wrapping.
int64_t Length(std::string_view s) { return static_cast<int64_t>(s.size()); }

// Up to `count` bytes from the 1-based `index`; an index below 1 counts as 1.
std::string_view CopyRange(std::string_view s, int64_t index, int64_t count) {
    // Raising the index does not shorten the count: index -2 with count 3 on "hello" gives "hel".
    index = std::max<int64_t>(index, 1);
    // substr throws when its start lies beyond the end, so such an index has to be answered here.
    // A count that runs past the end needs no test, as substr cuts it.
    if (count <= 0 || index > Length(s)) return {};
    return s.substr(static_cast<size_t>(index - 1), static_cast<size_t>(count));
}

// Non-overlapping occurrences of a non-empty `sub`, scanning left to right.
size_t CountOccurrences(std::string_view s, std::string_view sub) {
    // Each search resumes after the previous match, so "aa" occurs twice in "aaaa" and once in
    // "aaa". With an empty sub the position would never advance and the loop would not end, hence
    // the callers test for it first.
    size_t count = 0;
    for (size_t at = s.find(sub); at != std::string_view::npos; at = s.find(sub, at + sub.size())) {
        ++count;
    }
    return count;
}

// Only the low 8 bits of the rounded code count, so chr(321) is the same as chr(65), "A".
void F_Chr(CInstance*, CInstance*, int, RValue* args, RValue& result) {
    const char code = static_cast<char>(static_cast<uint8_t>(IntArg(args[0])));
    result = RValue(std::string_view(&code, 1));
}

// Goes through uint8_t so that bytes from 128 up give 128 to 255, not negative numbers where char
// is signed. Empty text gives 0.
void F_Ord(CInstance*, CInstance*, int, RValue* args, RValue& result) {
    const std::string_view s = args[0].text();
    result = s.empty() ? 0.0 : static_cast<double>(static_cast<uint8_t>(s[0]));
}

void F_StringLength(CInstance*, CInstance*, int, RValue* args, RValue& result) {
    result = static_cast<double>(args[0].text().size());
}

// Turns the 0-based offset into a 1-based position, leaving 0 to mean not found: "lo" in "hello"
// is at offset 3 and gives 4. An empty sub is handled apart because find would report it at offset
// 0.
void F_StringPos(CInstance*, CInstance*, int, RValue* args, RValue& result) {
    const std::string_view sub = args[0].text();
    const size_t at = sub.empty() ? std::string_view::npos : args[1].text().find(sub);
    result = at == std::string_view::npos ? 0.0 : static_cast<double>(at + 1);
}

void F_StringCopy(CInstance*, CInstance*, int, RValue* args, RValue& result) {
    result = RValue(CopyRange(args[0].text(), IntArg(args[1]), IntArg(args[2])));
}

// Inherits the rules of CopyRange: an index below 1 gives the first byte, one past the end gives
// empty text.
void F_StringCharAt(CInstance*, CInstance*, int, RValue* args, RValue& result) {
    result = RValue(CopyRange(args[0].text(), IntArg(args[1]), 1));
}

void F_StringDelete(CInstance*, CInstance*, int, RValue* args, RValue& result) {
    std::string s = args[0].textCopy();
    const int64_t index = IntArg(args[1]);
    const int64_t count = IntArg(args[2]);
    // Unlike in CopyRange, an index below 1 is not raised to 1; nothing is deleted. The upper
    // bound keeps erase from throwing, and erase itself cuts an excessive count, so deleting 10
    // from position 4 of "hello" leaves "hel".
    if (index >= 1 && index <= Length(s) && count > 0) {
        s.erase(static_cast<size_t>(index - 1), static_cast<size_t>(count));
    }
    result = RValue(s);
}

// The first argument is the text to insert, the second the text that receives it. The combined
// length is checked before anything is copied.
void F_StringInsert(CInstance*, CInstance*, int, RValue* args, RValue& result) {
    if (!FitsString(args[0].text().size(), args[1].text().size())) {
        ReportRuntimeError(kMessageStringInsertError, false);
        result = RValue("");
        return;
    }
    std::string s = args[1].textCopy();
    // Length + 1 is the position after the last byte, so larger indexes append: "X" into "abc" at
    // 9 gives "abcX", and at 0 it gives "Xabc".
    const int64_t index = std::clamp<int64_t>(IntArg(args[2]), 1, Length(s) + 1);
    s.insert(static_cast<size_t>(index - 1), args[0].text());
    result = RValue(s);
}

// kUpper 1 for string_upper, 0 for string_lower; only ASCII letters change.
template <int kUpper>
void F_StringCase(CInstance*, CInstance*, int, RValue* args, RValue& result) {
    std::string s = args[0].textCopy();
    for (char& c : s) {
        if (kUpper && c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
        if (!kUpper && c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    result = RValue(s);
}

void F_StringRepeat(CInstance*, CInstance*, int, RValue* args, RValue& result) {
    const std::string_view s = args[0].text();
    const int64_t times = IntArg(args[1]);
    result = RValue("");
    if (times < 1 || s.empty()) return;
    // Dividing the limit avoids a product that could overflow. With a limit of 10 and a text of 3
    // bytes, 3 repeats pass and 4 do not. The empty text has already returned, so the divisor is
    // not 0.
    if (static_cast<uint64_t>(times) > kMaxStringLength / s.size()) {
        ReportRuntimeError(kMessageStringRepeatError, false);
        return;
    }
    result = RValue::Repeated(s, static_cast<size_t>(times));
}

// Bits of kKeep: 1 keeps the letters A-Z and a-z, 2 keeps the digits 0-9.
template <int kKeep>
void F_StringFilter(CInstance*, CInstance*, int, RValue* args, RValue& result) {
    std::string kept;
    for (char c : args[0].text()) {
        const bool letter = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
        const bool digit = c >= '0' && c <= '9';
        // Signs and decimal points are neither letters nor digits, so string_digits turns "-1.5"
        // into "15".
        if (((kKeep & 1) && letter) || ((kKeep & 2) && digit)) kept.push_back(c);
    }
    result = RValue(kept);
}

// Replaces the first occurrence only. An empty or absent sub leaves the text unchanged.
void F_StringReplace(CInstance*, CInstance*, int, RValue* args, RValue& result) {
    std::string s = args[0].textCopy();
    const std::string_view sub = args[1].text();
    const size_t at = sub.empty() ? std::string::npos : s.find(sub);
    if (at != std::string::npos) {
        // sub was found inside s, so the subtraction cannot wrap below zero.
        if (!FitsString(s.size() - sub.size(), args[2].text().size())) {
            ReportRuntimeError(kMessageStringReplaceError, false);
            result = RValue("");
            return;
        }
        s.replace(at, sub.size(), args[2].text());
    }
    result = RValue(s);
}

// Works in two passes: the first counts the matches to learn the final length, the second builds
// the text once that length is known to fit.
void F_StringReplaceAll(CInstance*, CInstance*, int, RValue* args, RValue& result) {
    const std::string_view s = args[0].text();
    const std::string_view sub = args[1].text();
    const std::string_view replacement = args[2].text();
    if (sub.empty()) {
        result = args[0];
        return;
    }
    const size_t count = CountOccurrences(s, sub);
    // Negative when the replacement is shorter. Replacing "X" by "--" in "aXbX" has a growth of 1
    // and two matches, so the final length is 4 + 2 * 1 = 6.
    const int64_t growth = Length(replacement) - Length(sub);
    if (Length(s) + static_cast<int64_t>(count) * growth > static_cast<int64_t>(kMaxStringLength)) {
        ReportRuntimeError(kMessageStringReplaceAllError, false);
        result = RValue("");
        return;
    }
    std::string replaced;
    size_t from = 0;
    // The search runs over the original text and resumes after each match, so inserted text is not
    // searched again and replacing "a" by "aa" ends normally.
    for (size_t at = s.find(sub); at != std::string_view::npos; at = s.find(sub, from)) {
        replaced.append(s.substr(from, at - from)).append(replacement);
        from = at + sub.size();
    }
    replaced.append(s.substr(from));
    result = RValue(replaced);
}

// Here the text searched for is the first argument, whereas string_replace and string_replace_all
// take it second.
void F_StringCount(CInstance*, CInstance*, int, RValue* args, RValue& result) {
    const std::string_view sub = args[0].text();
    result = sub.empty() ? 0.0 : static_cast<double>(CountOccurrences(args[1].text(), sub));
}

// Each entry holds the script name, the handler and the argument count, which must cover every
// argument the handler reads. floor and ceil wrap to 32 bits, but round does not. arcsin and
// arccos rely on the square root of a negative number: outside -1 to 1, (1 + x) * (1 - x) is below
// zero, the result is NaN, and CheckedFunction reports it.
const FunctionDef kMathFunctions[] = {
    {"is_real", F_IsReal, 1},
    {"is_string", F_IsString, 1},
    {"real", F_Real, 1},
    {"string", F_String, 1},
    {"string_format", F_StringFormat, 3},

    {"random", F_Random, 1},
    {"random_range", F_RandomRange, 2},
    {"irandom", F_Irandom, 1},
    {"irandom_range", F_IrandomRange, 2},
    {"choose", F_Choose, kAnyArgumentCount},
    {"random_set_seed", F_RandomSetSeed, 1},
    {"random_get_seed", F_RandomGetSeed, 0},
    {"randomize", F_Randomize, 0},

    {"abs", RealFunction<[](double x) { return std::fabs(x); }, 1>, 1},
    {"round", RealFunction<[](double x) { return static_cast<double>(RoundToInt(x)); }, 1>, 1},
    {"floor", RealFunction<[](double x) { return static_cast<double>(WrapToInt32(std::floor(x))); }, 1>, 1},
    {"ceil", RealFunction<[](double x) { return static_cast<double>(WrapToInt32(std::ceil(x))); }, 1>, 1},
    {"sign", RealFunction<Sign, 1>, 1},
    {"frac", RealFunction<[](double x) { return x - std::trunc(x); }, 1>, 1},
    {"sqrt", F_Sqrt, 1},
    {"sqr", RealFunction<[](double x) { return x * x; }, 1>, 1},
    {"exp", CheckedFunction<[](long double x) { return std::exp(x); }, kMessageExpError, 1>, 1},
    {"ln", CheckedFunction<[](long double x) { return std::log(x); }, kMessageLnError, 1>, 1},
    {"log2", CheckedFunction<[](long double x) { return std::log2(x); }, kMessageLog2Error, 1>, 1},
    {"log10", CheckedFunction<[](long double x) { return std::log10(x); }, kMessageLog10Error, 1>, 1},
    {"logn", CheckedFunction<[](long double n, long double x) { return std::log2(x) / std::log2(n); },
                             kMessageLognError, 2>, 2},
    {"power", CheckedFunction<[](long double x, long double n) { return std::pow(x, n); },
                              kMessagePowerError, 2>, 2},
    {"sin", RealFunction<[](double x) { return std::sin(x); }, 1>, 1},
    {"cos", RealFunction<[](double x) { return std::cos(x); }, 1>, 1},
    {"tan", RealFunction<[](double x) { return std::tan(x); }, 1>, 1},
    {"arcsin", CheckedFunction<[](long double x) { return std::atan2(x, std::sqrt((1 + x) * (1 - x))); },
                               kMessageArcsinError, 1>, 1},
    {"arccos", CheckedFunction<[](long double x) { return std::atan2(std::sqrt((1 + x) * (1 - x)), x); },
                               kMessageArccosError, 1>, 1},
    {"arctan", CheckedFunction<[](long double x) { return std::atan2(x, 1.0L); }, kMessageArctanError, 1>, 1},
    {"arctan2", CheckedFunction<[](long double y, long double x) { return std::atan2(y, x); },
                                kMessageArctan2Error, 2>, 2},
    {"degtorad", RealFunction<[](double x) { return x * std::numbers::pi / 180; }, 1>, 1},
    {"radtodeg", RealFunction<[](double x) { return x * 180 / std::numbers::pi; }, 1>, 1},
    {"min", F_MinMax<1>, kAnyArgumentCount},
    {"max", F_MinMax<0>, kAnyArgumentCount},
    {"min3", F_MinMax<1>, 3},
    {"max3", F_MinMax<0>, 3},
    {"mean", F_Mean, kAnyArgumentCount},
    {"median", F_Median, kAnyArgumentCount},

    {"point_distance", RealFunction<[](double x1, double y1, double x2, double y2) {
                                        return std::sqrt((x2 - x1) * (x2 - x1) + (y2 - y1) * (y2 - y1));
                                    }, 4>, 4},
    {"point_direction", RealFunction<PointDirection, 4>, 4},
    {"lengthdir_x", RealFunction<[](double len, double dir) {
                                     return SnapToInteger(len * std::cos(dir * std::numbers::pi / 180));
                                 }, 2>, 2},
    {"lengthdir_y", RealFunction<[](double len, double dir) {
                                     // The minus sign makes y grow downwards, so lengthdir_y(10,
                                     // 90) is -10.
                                     return SnapToInteger(-len * std::sin(dir * std::numbers::pi / 180));
                                 }, 2>, 2},

    {"chr", F_Chr, 1},
    {"ord", F_Ord, 1},
    {"string_length", F_StringLength, 1},
    {"string_pos", F_StringPos, 2},
    {"string_copy", F_StringCopy, 3},
    {"string_char_at", F_StringCharAt, 2},
    {"string_delete", F_StringDelete, 3},
    {"string_insert", F_StringInsert, 3},
    {"string_lower", F_StringCase<0>, 1},
    {"string_upper", F_StringCase<1>, 1},
    {"string_repeat", F_StringRepeat, 2},
    {"string_letters", F_StringFilter<1>, 1},
    {"string_digits", F_StringFilter<2>, 1},
    {"string_lettersdigits", F_StringFilter<3>, 1},
    {"string_replace", F_StringReplace, 3},
    {"string_replace_all", F_StringReplaceAll, 3},
    {"string_count", F_StringCount, 2},
};

}  // namespace

// A linear congruential step; unsigned arithmetic supplies the modulus of 2^32 by wrapping. With
// this multiplier and an odd increment, the seed passes through all 2^32 values before it repeats.
uint32_t RandomNext() {
    g_seed = g_seed * 134775813u + 1u;
    return g_seed;
}

// The largest seed, 4294967295, still gives less than 1, so the result lies in [0, 1). Both the
// seed and the quotient are exact in a double.
double RandomUniform() { return RandomNext() / 4294967296.0; }

// Scales the seed to the count instead of taking a remainder, so the high bits decide. The lowest
// bit of this generator merely alternates, and seed % 2 would do the same. With n = 6 and a seed
// of 2^31 the result is 3.
int64_t RandomDraw(int64_t n) {
    // (n * seed) >> 32 without overflowing 64 bits, for counts up to 2^32 (irandom_range
    // over the whole 32-bit range) and negative counts, which draw from n + 1 to 0: split
    // n into high * 2^32 + low with low in [0, 2^32).
    const uint64_t seed = RandomNext();
    const int64_t high = n >> 32;
    const uint64_t low = static_cast<uint64_t>(n) & 0xFFFFFFFFu;
    // low and seed are both below 2^32, so their product fits in 64 unsigned bits. The high part
    // needs no shift, as its factor 2^32 cancels: for n = 2^32, high is 1, low is 0 and the result
    // is the seed itself.
    return high * static_cast<int64_t>(seed) + static_cast<int64_t>((low * seed) >> 32);
}

void RandomSetSeed(uint32_t seed) { g_seed = seed; }

uint32_t RandomGetSeed() { return g_seed; }

void RandomizeSeed() {
    const auto ticks = static_cast<uint64_t>(
        std::chrono::system_clock::now().time_since_epoch().count());
    // Folds the upper half of the clock count into the lower, so that both contribute to the 32
    // bits kept.
    g_seed = static_cast<uint32_t>(ticks ^ (ticks >> 32));
}

// The span refers to a static array, so it stays valid for as long as the program runs.
std::span<const FunctionDef> MathFunctions() { return kMathFunctions; }

}  // namespace quillon
