// RValue: the one value type of the script language, a real or an 8-bit byte string.
//
// It is 16 bytes: a kind tag and either a double or a pointer to a shared,
// reference-counted string, so copying a value never copies its text. A fresh value
// is the real 0. Reading the real of a string gives 0 and the text of a real gives the
// empty string, which is what built-in handlers see when they get the other kind.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace quillon {

// The longest string the language holds: the saved forms (saved games, data-structure
// strings, variable lists) store a length as an int32. Whatever builds a string checks
// its result against this before building it. The fuzz build (fuzz/README.md) holds 16 MB
// at most, so that one input cannot spend seconds building a legal 2 GB string.
#ifdef FUZZING_BUILD_MODE_UNSAFE_FOR_PRODUCTION
inline constexpr size_t kMaxStringLength = size_t(1) << 24;
#else
inline constexpr size_t kMaxStringLength = 0x7FFFFFFF;
#endif

// Whether strings of lengths a and b joined stay within kMaxStringLength.
inline bool FitsString(size_t a, size_t b) { return a <= kMaxStringLength && b <= kMaxStringLength - a; }

class RValue {
public:
    enum Kind : int32_t { kReal = 0, kString = 1 };

    RValue() noexcept : kind_(kReal), real_(0.0) {}
    RValue(double value) noexcept : kind_(kReal), real_(value) {}  // NOLINT: implicit by design
    explicit RValue(std::string_view text);
    explicit RValue(const char* text) : RValue(std::string_view(text)) {}
    explicit RValue(const std::string& text) : RValue(std::string_view(text)) {}
    // `piece` `times` times over, built in place; the caller checks the length.
    static RValue Repeated(std::string_view piece, size_t times);

    RValue(const RValue& other) noexcept : kind_(other.kind_), bits_(other.bits_) { retain(); }
    RValue(RValue&& other) noexcept : kind_(other.kind_), bits_(other.bits_) {
        other.kind_ = kReal;
        other.real_ = 0.0;
    }
    RValue& operator=(const RValue& other) noexcept {
        other.retain();
        release();
        kind_ = other.kind_;
        bits_ = other.bits_;
        return *this;
    }
    RValue& operator=(RValue&& other) noexcept {
        if (this != &other) {
            release();
            kind_ = other.kind_;
            bits_ = other.bits_;
            other.kind_ = kReal;
            other.real_ = 0.0;
        }
        return *this;
    }
    RValue& operator=(double value) noexcept {
        release();
        kind_ = kReal;
        real_ = value;
        return *this;
    }
    ~RValue() { release(); }

    Kind kind() const noexcept { return kind_; }
    bool isReal() const noexcept { return kind_ == kReal; }
    bool isString() const noexcept { return kind_ == kString; }

    double real() const noexcept { return kind_ == kReal ? real_ : 0.0; }
    std::string_view text() const noexcept {
        return kind_ == kString ? std::string_view(str_->data, str_->length) : std::string_view();
    }
    std::string textCopy() const { return std::string(text()); }

    // The truth of a value: a real of at least 0.5; a string is false.
    bool truth() const noexcept { return kind_ == kReal && real_ >= 0.5; }

    void clear() noexcept { *this = 0.0; }

    // Makes this value the concatenation of its text and `tail`. An unshared string
    // grows in place with spare room, so repeated appends cost amortised linear time;
    // a shared one (or a real) is replaced by a fresh copy.
    void Append(std::string_view tail);

private:
    struct SharedString {
        uint32_t refs;
        size_t length;
        size_t capacity;  // bytes available for text, not counting the final NUL
        char data[1];
    };

    static SharedString* Allocate(size_t capacity);

    void retain() const noexcept {
        if (kind_ == kString) ++str_->refs;
    }
    void release() noexcept {
        if (kind_ == kString && --str_->refs == 0) ::operator delete(str_);
    }

    Kind kind_;
    union {
        double real_;
        SharedString* str_;
        uint64_t bits_;
    };
};

static_assert(sizeof(RValue) == 16, "RValue must stay small");

// Fixed-point text with `decimals` decimals, switching to exponent notation when the
// integer part would have more than `max_integer_digits` digits. A value that rounds to
// zero shows no sign, as `string(-0.0)` shows none. Nothing when there is no such text.
std::optional<std::string> FormatReal(double value, int decimals, int max_integer_digits);
// The text `string(x)` gives for a real, and drawn text and messages show: an integral
// value without fraction, any other value with two decimals, exponent notation past ten
// integer digits, "ERROR" for a value that has no such form (infinity, NaN).
std::string RealToString(double value);
// A value as text: a string as it is, a real by RealToString.
std::string ValueText(const RValue& value);

// RoundToInt for any value: NaN gives 0, values beyond the 64-bit range its limits.
int64_t RoundToNearestEven(double value) noexcept;

// Rounds to the nearest integer with halves to the even neighbour, as the language
// does wherever a real is used as an integer. Inline for the usual whole numbers
// (array indices, counters), which need no rounding.
inline int64_t RoundToInt(double value) noexcept {
    if (value > -9.2e18 && value < 9.2e18) {
        const auto whole = static_cast<int64_t>(value);
        if (static_cast<double>(whole) == value) return whole;
    }
    return RoundToNearestEven(value);
}

}  // namespace quillon
