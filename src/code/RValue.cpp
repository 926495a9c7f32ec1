/*
 * Builds and grows the shared strings behind string values, and turns reals into text. Every
 * string buffer comes from one allocator that hands it over with a single reference, and its
 * creator then fills in length and final NUL. Number text tries the exact integer form first and
 * falls back to fixed or exponent notation.
 */
#include "code/RValue.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <new>

namespace quillon {

RValue::SharedString* RValue::Allocate(size_t capacity) {
    // The extra byte is for the final NUL, which capacity does not count. The memory is raw,
    // matching the plain operator delete in release().
    void* memory = ::operator new(offsetof(SharedString, data) + capacity + 1);
    auto* shared = static_cast<SharedString*>(memory);
    shared->refs = 1;
    shared->length = 0;
    shared->capacity = capacity;
    return shared;
}

RValue::RValue(std::string_view text) : kind_(kString) {
    // The capacity is exactly the text's length, so the first non-empty Append to this value moves
    // it to a larger buffer.
    str_ = Allocate(text.size());
    str_->length = text.size();
    if (!text.empty()) std::memcpy(str_->data, text.data(), text.size());
    str_->data[text.size()] = '\0';
}

RValue RValue::Repeated(std::string_view piece, size_t times) {
    RValue value;
    const size_t length = piece.size() * times;
    value.kind_ = kString;
    value.str_ = Allocate(length);
    value.str_->length = length;
    value.str_->data[length] = '\0';
    if (length == 0) return value;
    // Copy the piece once, then double what is there.
    std::memcpy(value.str_->data, piece.data(), piece.size());
    // The chunk is at most what is already written, so source and target do not overlap. For "ab"
    // five times, done goes 2, 4, 8, and then the last 2 bytes make 10.
    for (size_t done = piece.size(); done < length;) {
        const size_t chunk = std::min(done, length - done);
        std::memcpy(value.str_->data + done, value.str_->data, chunk);
        done += chunk;
    }
    return value;
}

void RValue::Append(std::string_view tail) {
    const std::string_view head = text();
    const size_t length = head.size() + tail.size();
    if (kind_ == kString && str_->refs == 1 && length <= str_->capacity) {
        if (!tail.empty()) std::memcpy(str_->data + head.size(), tail.data(), tail.size());
    } else {
        // Half as much again is reserved: 100 bytes get room for 150, and short strings get at
        // least 16. The old buffer is released only after both copies, because the tail may be a
        // view into it.
        SharedString* grown = Allocate(std::max<size_t>(length + length / 2, 16));
        if (!head.empty()) std::memcpy(grown->data, head.data(), head.size());
        if (!tail.empty()) std::memcpy(grown->data + head.size(), tail.data(), tail.size());
        release();
        kind_ = kString;
        str_ = grown;
    }
    str_->length = length;
    str_->data[length] = '\0';
}

int64_t RoundToNearestEven(double value) noexcept {
    if (std::isnan(value)) return 0;
    // The limits lie just inside the 64-bit range (about 9.22e18), so the cast below cannot
    // overflow.
    if (value >= 9.2e18) return INT64_MAX;
    if (value <= -9.2e18) return INT64_MIN;
    // In the default rounding mode 2.5 gives 2 and 3.5 gives 4.
    return static_cast<int64_t>(std::nearbyint(value));
}

std::optional<std::string> FormatReal(double value, int decimals, int max_integer_digits) {
    if (!std::isfinite(value)) return std::nullopt;
    char buffer[400];  // the largest double has 309 integer digits
    auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, value,
                                      std::chars_format::fixed, decimals);
    if (error != std::errc()) return std::nullopt;
    std::string text(buffer, end);
    const bool negative = text[0] == '-';
    // With no decimals there is no point to find, and the whole length counts. "-12.50" has its
    // point at 3, less 1 for the sign: 2 digits.
    const size_t integer_digits = std::min(text.find('.'), text.size()) - (negative ? 1 : 0);
    if (integer_digits > static_cast<size_t>(max_integer_digits)) {
        // Fifteen significant digits, trailing zeros of the mantissa dropped: 1.5e+20.
        const auto scientific = std::to_chars(buffer, buffer + sizeof buffer, value,
                                              std::chars_format::scientific, 14);
        if (scientific.ec != std::errc()) return std::nullopt;
        std::string_view all(buffer, static_cast<size_t>(scientific.ptr - buffer));
        const size_t e = all.find('e');
        std::string_view mantissa = all.substr(0, e);
        // "1.50000000000000e+20" becomes "1.5e+20"; for 1e20 the mantissa is cut to "1." and then
        // loses the point as well.
        mantissa = mantissa.substr(0, mantissa.find_last_not_of('0') + 1);
        if (mantissa.back() == '.') mantissa.remove_suffix(1);
        return std::string(mantissa) + std::string(all.substr(e));
    }
    // With two decimals, -0.001 is first written as "-0.00" and comes out as "0.00".
    if (negative && text.find_first_not_of("-0.") == std::string::npos) text.erase(0, 1);
    return text;
}

std::string RealToString(double value) {
    // 3.0 gives "3" and 2.5 gives "2.50". An integral value takes the integer path even past ten
    // digits, so 5e12 prints in full, while 12345678901.5 becomes "1.23456789015e+10". NaN rounds
    // to 0, fails the comparison and ends as "ERROR".
    const int64_t integer = RoundToInt(value);
    // The rounding saturates at the ends of the 64-bit range; those values are not exact.
    if (integer != INT64_MAX && integer != INT64_MIN && static_cast<double>(integer) == value) {
        return std::to_string(integer);
    }
    return FormatReal(value, 2, 10).value_or("ERROR");
}

std::string ValueText(const RValue& value) {
    return value.isString() ? value.textCopy() : RealToString(value.real());
}

}  // namespace quillon
