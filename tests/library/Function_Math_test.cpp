/*
 * Checks the built-in math, string, conversion and random functions by calling them by name, the
 * way a script would, and comparing the returned value and the reported error text. Most tests are
 * tables of calls that go through one shared runner, which also demands that no error was
 * reported; the tests of failing input expect a fixed message together with a result of 0 or an
 * empty string. The error report and the random seed are state that outlives a call, so errors are
 * cleared before a checked call and sequences start by setting the seed. The last tests cover size
 * limits and random input, where lengths and contents are checked against each other instead of
 * against fixed answers.
 */
#include "library/Function_Math.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>
#include <random>
#include <string>
#include <vector>

#include "library/Builtin_Call.h"

namespace quillon {
namespace {

using test::Call;
using test::ClearErrors;
using test::ReportedError;
using test::SameValue;
using test::Str;

const double kNaN = std::numeric_limits<double>::quiet_NaN();
const double kInf = std::numeric_limits<double>::infinity();
const double kPi = std::numbers::pi;

// The expected value is an RValue like the arguments, so one table can mix calls that give numbers
// with calls that give strings.
struct CallCase {
    const char* name;
    std::vector<RValue> args;
    RValue expected;
};

// Runs each case and checks the exact result and that nothing was reported.
void ExpectResults(const std::vector<CallCase>& cases) {
    for (const CallCase& c : cases) {
        // Without this, a report left by an earlier call could be blamed on this case.
        ClearErrors();
        const RValue result = Call(c.name, c.args);
        // The failure message prints the first argument both as a number and as text, since a case
        // may hold either. The empty check is needed because calls such as min with no arguments
        // have no args[0].
        EXPECT_TRUE(SameValue(result, c.expected)) << c.name << " case with first argument "
                                                   << ::testing::PrintToString(c.args.empty() ? 0.0 : c.args[0].real())
                                                   << " \"" << (c.args.empty() ? "" : c.args[0].text()) << "\"";
        EXPECT_EQ(ReportedError(), "") << c.name;
    }
}

TEST(FunctionMath, RegistersEveryFunctionWithItsArgumentCount) {
    // A count of -1 marks a function that takes a varying number of arguments. Such functions are
    // called further down with none, one or several values, while min3 and max3 have a fixed count
    // of 3.
    const std::vector<std::pair<const char*, int>> expected = {
        {"is_real", 1}, {"is_string", 1}, {"real", 1}, {"string", 1}, {"string_format", 3},
        {"random", 1}, {"random_range", 2}, {"irandom", 1}, {"irandom_range", 2}, {"choose", -1},
        {"random_set_seed", 1}, {"random_get_seed", 0}, {"randomize", 0}, {"abs", 1}, {"round", 1},
        {"floor", 1}, {"ceil", 1}, {"sign", 1}, {"frac", 1}, {"sqrt", 1}, {"sqr", 1}, {"exp", 1},
        {"ln", 1}, {"log2", 1}, {"log10", 1}, {"logn", 2}, {"power", 2}, {"sin", 1}, {"cos", 1},
        {"tan", 1}, {"arcsin", 1}, {"arccos", 1}, {"arctan", 1}, {"arctan2", 2}, {"degtorad", 1},
        {"radtodeg", 1}, {"min", -1}, {"max", -1}, {"min3", 3}, {"max3", 3}, {"mean", -1},
        {"median", -1}, {"point_distance", 4}, {"point_direction", 4}, {"lengthdir_x", 2},
        {"lengthdir_y", 2}, {"chr", 1}, {"ord", 1}, {"string_length", 1}, {"string_pos", 2},
        {"string_copy", 3}, {"string_char_at", 2}, {"string_delete", 3}, {"string_insert", 3},
        {"string_lower", 1}, {"string_upper", 1}, {"string_repeat", 2}, {"string_letters", 1},
        {"string_digits", 1}, {"string_lettersdigits", 1}, {"string_replace", 3},
        {"string_replace_all", 3}, {"string_count", 2},
    };
    // The size check catches a function added to the table but not listed here; the loop below
    // catches a missing name or a changed count. A new function therefore needs a line in this
    // list.
    ASSERT_EQ(MathFunctions().size(), expected.size());
    for (const auto& [name, argc] : expected) {
        const RFunction* f = test::FindBuiltin(name);
        // This must be an ASSERT, because the next line dereferences f.
        ASSERT_NE(f, nullptr) << name;
        EXPECT_EQ(f->argc, argc) << name;
    }
}

TEST(FunctionMath, MessagesAreTheFixedTexts) {
    const std::vector<std::pair<std::string_view, std::string_view>> messages = {
        {kMessageRealError, "Error in function real()."},
        {kMessageSqrtNegative, "Cannot apply sqrt to negative number."},
        {kMessageExpError, "Error in function exp()."},
        {kMessageLnError, "Error in function ln()."},
        {kMessageLog2Error, "Error in function log2()."},
        {kMessageLog10Error, "Error in function log10()."},
        {kMessageLognError, "Error in function logn()."},
        {kMessagePowerError, "Error in function power()."},
        {kMessageArcsinError, "Error in function arcsin()."},
        {kMessageArccosError, "Error in function arccos()."},
        {kMessageArctanError, "Error in function arctan()."},
        {kMessageArctan2Error, "Error in function arctan2()."},
    };
    // Comparing string_views compares characters, so a changed letter or full stop fails here.
    for (const auto& [actual, expected] : messages) EXPECT_EQ(actual, expected);
}

TEST(FunctionMath, TypeTests) {
    // The type follows the value's kind, not its content: the text "1.5" is not a real, and an
    // empty string is still a string.
    ExpectResults({
        {"is_real", {1.5}, 1.0},
        {"is_real", {Str("1.5")}, 0.0},
        {"is_string", {Str("")}, 1.0},
        {"is_string", {0.0}, 0.0},
    });
}

TEST(FunctionMath, StringOfReals) {
    // Whole numbers print without decimals and others with two. Once a fraction needs more than
    // ten integer digits the exponent form takes over, and the digits are counted after rounding:
    // 9999999999.999 would become 10000000000.00, which has eleven, so it prints as
    // 9.999999999999e+09. The literal -9007199254740993.0 has no exact double and is already
    // -9007199254740992 before the call. A tiny negative value loses its minus sign, and NaN and
    // infinity give ERROR as ordinary text with no report.
    ExpectResults({
        {"string", {3.0}, Str("3")},
        {"string", {-0.0}, Str("0")},
        {"string", {100.0}, Str("100")},
        {"string", {-42.0}, Str("-42")},
        {"string", {1.0 / 3}, Str("0.33")},
        {"string", {2.5}, Str("2.50")},
        {"string", {0.5}, Str("0.50")},
        {"string", {-1.25}, Str("-1.25")},
        {"string", {2.0 / 3}, Str("0.67")},
        {"string", {123456789.126}, Str("123456789.13")},
        {"string", {1e15}, Str("1000000000000000")},          // integral: no exponent
        {"string", {-9007199254740993.0}, Str("-9007199254740992")},
        {"string", {9999999999.5}, Str("9999999999.50")},     // ten integer digits
        {"string", {12345678901.5}, Str("1.23456789015e+10")}, // eleven
        {"string", {-12345678901.25}, Str("-1.234567890125e+10")},
        {"string", {9999999999.999}, Str("9.999999999999e+09")}, // rounds up to eleven digits
        {"string", {1e20}, Str("1e+20")},                       // beyond the 64-bit integers
        {"string", {1e-7}, Str("0.00")},
        {"string", {-1e-7}, Str("0.00")},
        {"string", {kNaN}, Str("ERROR")},
        {"string", {kInf}, Str("ERROR")},
        {"string", {Str("as is")}, Str("as is")},
    });
    // 0.125 is exact in binary, so this is a true tie between 0.12 and 0.13, and it goes to the
    // even digit.
    EXPECT_EQ(RealToString(0.125), "0.12");
}

TEST(FunctionMath, StringFormat) {
    // The arguments are value, total width and decimals. The width is a minimum that pads on the
    // left: 3.142 has five characters, so width 8 adds three spaces, while 1234.5 is not cut to
    // width 2. Negative decimals count as 0. A string argument comes back unpadded, and an absurd
    // width such as 1e12 gives ERROR without a report.
    ExpectResults({
        {"string_format", {3.14159, 8.0, 3.0}, Str("   3.142")},
        {"string_format", {1234.5, 2.0, 1.0}, Str("1234.5")},
        {"string_format", {-2.6, 6.0, 0.0}, Str("    -3")},
        {"string_format", {5.0, 0.0, -3.0}, Str("5")},
        {"string_format", {0.5, 0.0, 40.0}, Str("0.500000000000000000")},  // 18 decimals at most
        {"string_format", {7.0, 4.5, 1.0}, Str(" 7.0")},                   // width rounds to 4
        {"string_format", {1e20, 0.0, 2.0}, Str("1e+20")},
        {"string_format", {123456789012345678.0, 0.0, 0.0}, Str("123456789012345680")},
        {"string_format", {Str("abc"), 10.0, 2.0}, Str("abc")},
        {"string_format", {kNaN, 10.0, 2.0}, Str("ERROR")},
        {"string_format", {1.0, 1e12, 0.0}, Str("ERROR")},
    });
}

TEST(FunctionMath, RealOfText) {
    struct Case {
        const char* text;
        double expected;
        bool reports;
    };
    // Blanks around the number are dropped, and empty or blank text is 0 without a report.
    // Otherwise the whole text must be one decimal number, so 12abc gives 0 and a report instead
    // of 12. Forms that C's strtod would accept, such as 0x10, inf and nan, are refused too, as is
    // 1e999, which overflows a double.
    const Case cases[] = {
        {"  12.5 ", 12.5, false}, {"", 0, false}, {" \t\r\n", 0, false}, {"-3e2", -300, false},
        {"+4", 4, false}, {".5", 0.5, false}, {"5.", 5, false}, {"1E-2", 0.01, false},
        {"007", 7, false}, {"abc", 0, true}, {"12abc", 0, true}, {"1e", 0, true},
        {"1.2.3", 0, true}, {"0x10", 0, true}, {"inf", 0, true}, {"nan", 0, true},
        {"- 5", 0, true}, {".", 0, true}, {"e5", 0, true}, {"+", 0, true}, {"1,5", 0, true},
        {"1e999", 0, true}, {"--1", 0, true}, {"1 2", 0, true},
    };
    for (const Case& c : cases) {
        ClearErrors();
        EXPECT_TRUE(SameValue(Call("real", {Str(c.text)}), c.expected)) << '"' << c.text << '"';
        EXPECT_EQ(ReportedError(), c.reports ? "Error in function real()." : "") << '"' << c.text << '"';
    }
    // A real argument is handed back as it is, with no trip through text.
    ExpectResults({{"real", {-7.25}, -7.25}});
}

TEST(FunctionMath, Arithmetic) {
    // round sends ties to the even neighbour (2.5 to 2, 3.5 to 4) and does not wrap, as 1e15
    // shows. floor and ceil wrap to signed 32 bits: ceil of 2147483647.5 is 2147483648, which
    // becomes -2147483648. sign treats values very close to zero as 0: 1e-14 gives 0, but 1e-13
    // gives 1. logn takes the base first, so base 2 of 8 is 3.
    ExpectResults({
        {"abs", {-3.5}, 3.5},
        {"round", {2.5}, 2.0},
        {"round", {3.5}, 4.0},
        {"round", {-2.5}, -2.0},
        {"round", {1e15 + 0.5}, 1e15},
        {"floor", {-1.5}, -2.0},
        {"ceil", {-1.5}, -1.0},
        {"floor", {3e9}, 3e9 - 4294967296.0},       // 32-bit results wrap
        {"ceil", {2147483647.5}, -2147483648.0},
        {"floor", {-2147483648.5}, 2147483647.0},
        {"floor", {kNaN}, 0.0},
        {"sign", {1e-14}, 0.0},
        {"sign", {-1e-13}, -1.0},
        {"sign", {1e-13}, 1.0},
        {"sign", {-0.5}, -1.0},
        {"frac", {-1.25}, -0.25},
        {"frac", {3.75}, 0.75},
        {"sqrt", {16.0}, 4.0},
        {"sqrt", {-0.0}, -0.0},
        {"sqr", {-3.0}, 9.0},
        {"exp", {0.0}, 1.0},
        {"exp", {-1000.0}, 0.0},  // underflow is no fault
        {"log2", {8.0}, 3.0},
        {"log10", {1000.0}, 3.0},
        {"logn", {2.0, 8.0}, 3.0},
        {"power", {2.0, 10.0}, 1024.0},
        {"power", {-2.0, 3.0}, -8.0},
        {"power", {0.0, 0.0}, 1.0},
        {"sin", {0.0}, 0.0},
        {"cos", {0.0}, 1.0},
        {"arccos", {1.0}, 0.0},
        {"arcsin", {1.0}, kPi / 2},
        {"arccos", {-1.0}, kPi},
        {"arctan", {1.0}, kPi / 4},
        {"arctan2", {1.0, 0.0}, kPi / 2},
        {"arctan2", {0.0, 0.0}, 0.0},
        {"degtorad", {180.0}, kPi},
        {"radtodeg", {kPi}, 180.0},
    });
    // These arguments or results have no exact double, so a small tolerance replaces the exact
    // comparison. For exp(709) the allowed 1e293 is a relative error of only about 1e-15.
    EXPECT_NEAR(Call("ln", {std::numbers::e}).real(), 1.0, 1e-15);
    EXPECT_NEAR(Call("tan", {kPi / 4}).real(), 1.0, 1e-15);
    EXPECT_NEAR(Call("arcsin", {0.5}).real(), kPi / 6, 1e-15);
    EXPECT_NEAR(Call("exp", {709.0}).real(), 8.218407461554972e307, 1e293);
}

TEST(FunctionMath, FaultsReportTheirFunctionAndGiveZero) {
    struct Case {
        const char* name;
        std::vector<RValue> args;
        const char* message;
    };
    // The cases cover arguments outside the domain (ln of 0, arcsin of 2), a base of 1 whose
    // logarithm would be a zero divisor, a negative base with a fractional exponent, NaN input,
    // and results too large for a double such as 10 to the power 400. Underflow is not among them:
    // exp(-1000) is plain 0 in the arithmetic cases.
    const Case cases[] = {
        {"ln", {0.0}, "Error in function ln()."},
        {"ln", {-1.0}, "Error in function ln()."},
        {"log2", {0.0}, "Error in function log2()."},
        {"log10", {-1.0}, "Error in function log10()."},
        {"logn", {1.0, 5.0}, "Error in function logn()."},
        {"logn", {2.0, 0.0}, "Error in function logn()."},
        {"power", {0.0, -1.0}, "Error in function power()."},
        {"power", {-8.0, 1.0 / 3}, "Error in function power()."},
        {"power", {10.0, 400.0}, "Error in function power()."},
        {"arcsin", {2.0}, "Error in function arcsin()."},
        {"arccos", {-1.5}, "Error in function arccos()."},
        {"arctan", {kNaN}, "Error in function arctan()."},
        {"arctan2", {kNaN, 1.0}, "Error in function arctan2()."},
        {"exp", {1000.0}, "Error in function exp()."},
        {"exp", {710.0}, "Error in function exp()."},  // finite in extended precision only
        {"sqrt", {-1.0}, "Cannot apply sqrt to negative number."},
    };
    for (const Case& c : cases) {
        ClearErrors();
        // A fault still yields a usable 0, so both the value and the message are checked.
        EXPECT_TRUE(SameValue(Call(c.name, c.args), 0.0)) << c.name;
        EXPECT_EQ(ReportedError(), c.message) << c.name;
    }
}

TEST(FunctionMath, Geometry) {
    // Angles are in degrees and run counterclockwise on a screen whose y axis points down. Going
    // from (0,0) to (0,10) is therefore 270, and lengthdir_y at 90 degrees is -10. Identical
    // points give direction 0. The expected 0 and 5 from lengthdir_x are whole numbers although
    // the cosine of 90 degrees computed in doubles is about 6e-17, so a plain product would leave
    // a tiny remainder.
    ExpectResults({
        {"point_distance", {1.0, 1.0, 4.0, 5.0}, 5.0},
        {"point_direction", {0.0, 0.0, 0.0, 10.0}, 270.0},
        {"point_direction", {0.0, 0.0, 10.0, 0.0}, 0.0},
        {"point_direction", {0.0, 0.0, -10.0, 0.0}, 180.0},
        {"point_direction", {0.0, 0.0, 10.0, -10.0}, 45.0},
        {"point_direction", {0.0, 0.0, 0.0, -3.0}, 90.0},
        {"point_direction", {5.0, 5.0, 5.0, 5.0}, 0.0},
        {"point_direction", {0.0, 0.0, -10.0, 10.0}, 225.0},
        {"lengthdir_x", {10.0, 90.0}, 0.0},
        {"lengthdir_y", {10.0, 90.0}, -10.0},
        {"lengthdir_x", {10.0, 60.0}, 5.0},
        {"lengthdir_y", {10.0, 270.0}, 10.0},
    });
    EXPECT_NEAR(Call("lengthdir_x", {10.0, 45.0}).real(), 7.0710678118654755, 1e-12);
    EXPECT_NEAR(Call("lengthdir_y", {10.0, 45.0}).real(), -7.0710678118654755, 1e-12);
    EXPECT_NEAR(Call("point_direction", {0.0, 0.0, 1.0, 1.0}).real(), 315.0, 1e-12);
}

TEST(FunctionMath, MinMaxMeanMedian) {
    // Mixed arguments are compared one by one against the result so far, so order matters. In min
    // of 5, "a", 3 the string counts as 0 and beats 5; then 3 counts as an empty string, which
    // sorts before "a", and wins. mean counts a string as 0, giving 2 for "x" and 4. median sorts
    // and takes the lower middle of an even count: 1, 1, 4, 4 gives 1. Empty calls give 0.
    ExpectResults({
        {"min", {3.0, 1.0, 2.0}, 1.0},
        {"max", {3.0, 1.0, 2.0}, 3.0},
        {"min", {}, 0.0},
        {"max", {7.0}, 7.0},
        {"min", {Str("b"), Str("a"), Str("c")}, Str("a")},
        {"max", {Str("b"), Str("bb"), Str("B")}, Str("bb")},
        // A string against a real result counts as 0, a real against a string result as "".
        {"min", {5.0, Str("a"), 3.0}, 3.0},
        {"min", {-1.0, Str("a")}, -1.0},
        {"max", {Str("a"), 5.0}, Str("a")},
        {"max", {-5.0, Str("a"), Str("b")}, Str("b")},
        {"min3", {3.0, 1.0, 2.0}, 1.0},
        {"max3", {3.0, 1.0, 2.0}, 3.0},
        {"mean", {}, 0.0},
        {"mean", {1.0, 2.0, 3.0, 4.0}, 2.5},
        {"mean", {Str("x"), 4.0}, 2.0},
        {"median", {}, 0.0},
        {"median", {5.0}, 5.0},
        {"median", {1.0, 2.0, 3.0, 4.0}, 2.0},
        {"median", {3.0, 1.0, 2.0}, 2.0},
        {"median", {4.0, 1.0, 4.0, 1.0}, 1.0},
        {"median", {2.0, 2.0, 2.0, 9.0, 9.0}, 2.0},
    });
}

TEST(FunctionMath, RandomFollowsTheGenerator) {
    // The expected seeds follow the rule next = seed * 134775813 + 1 modulo 2^32. From seed 1 this
    // gives 134775814, and random scales the new seed by its argument divided by 2^32.
    Call("random_set_seed", {1.0});
    EXPECT_EQ(Call("random", {1.0}).real(), 134775814 / 4294967296.0);
    // random(2^32) shows each new seed exactly.
    EXPECT_EQ(Call("random", {4294967296.0}).real(), 3698175007.0);
    EXPECT_EQ(Call("random", {4294967296.0}).real(), 870078620.0);
    EXPECT_EQ(Call("random_get_seed").real(), 870078620.0);

    // Each of the calls below advances the seed once, so their order cannot change. The first step
    // gives 1655067934, about 0.385 of 2^32, and 100 possible values make that 38.
    Call("random_set_seed", {12345.0});
    EXPECT_EQ(Call("irandom", {99.5}).real(), 38.0);
    EXPECT_EQ(Call("irandom_range", {10.0, 20.7}).real(), 13.0);
    std::vector<RValue> sixteen;
    for (int i = 0; i < 16; ++i) sixteen.push_back(Str(std::string(1, static_cast<char>('a' + i))));
    // The third seed is 342459380, about 0.080 of 2^32. Times 16 arguments this is 1.28, cut to
    // index 1, which is "b".
    EXPECT_TRUE(SameValue(Call("choose", sixteen), Str("b")));
    EXPECT_EQ(Call("random_range", {5.0, 15.0}).real(), 5 + 2377737157 / 4294967296.0 * 10);
    // The bounds are rounded down, so -2.5 becomes -3 and there are three values up to -1. The
    // fifth seed is about 0.634 of 2^32; times 3 that is 1.90, cut to 1, and -3 + 1 is -2.
    // Truncating towards zero would give -1 instead.
    EXPECT_EQ(Call("irandom_range", {-2.5, -1.0}).real(), -2.0);
}

TEST(FunctionMath, SeedIsRoundedModulo32Bits) {
    // Each pair is the seed passed in and the seed read back. Ties go to the even integer, the
    // result is taken modulo 2^32 (4294967301 is 2^32 + 5, hence 5), and it is read back as a
    // signed 32-bit number.
    const std::vector<std::pair<double, double>> cases = {
        {-1.0, -1.0}, {4294967301.0, 5.0}, {2.5, 2.0}, {3.5, 4.0}, {2147483648.0, -2147483648.0},
    };
    for (const auto& [seed, reported] : cases) {
        Call("random_set_seed", {seed});
        EXPECT_EQ(Call("random_get_seed").real(), reported) << seed;
    }
    // Seed -1 is 2^32 - 1 to the generator. One step gives -134775813 + 1, which is 4160191484
    // modulo 2^32 and reads back as -134775812.
    Call("random_set_seed", {-1.0});
    Call("random", {1.0});
    EXPECT_EQ(Call("random_get_seed").real(), static_cast<double>(static_cast<int32_t>(4160191484u)));
}

TEST(FunctionMath, SeedReproducesSequences) {
    // Mixing four functions in one sequence shows that they draw from the same seed: if one kept
    // state of its own, setting the seed would not bring the same values back.
    const auto draw = [] {
        std::vector<double> values;
        for (int i = 0; i < 50; ++i) {
            values.push_back(Call("random", {10.0}).real());
            values.push_back(Call("irandom", {1000.0}).real());
            values.push_back(Call("choose", {1.0, 2.0, 3.0}).real());
            values.push_back(Call("random_range", {-5.0, 5.0}).real());
        }
        return values;
    };
    Call("random_set_seed", {987654.0});
    const std::vector<double> first = draw();
    Call("random_set_seed", {987654.0});
    EXPECT_EQ(draw(), first);
    Call("random_set_seed", {987655.0});
    EXPECT_NE(draw(), first);

    Call("random_set_seed", {12345.0});
    Call("randomize");
    // The new seed is not known in advance, so the test can only require that 12345 is gone.
    EXPECT_NE(Call("random_get_seed").real(), 12345.0);
}

TEST(FunctionMath, RandomIntegersStayInRange) {
    Call("random_set_seed", {4.0});
    // With nothing to choose from, the result is the number 0.
    EXPECT_EQ(Call("choose").real(), 0.0);
    for (int i = 0; i < 2000; ++i) {
        // The upper bound is inclusive but rounded down first, so 6.9 allows 0 to 6 and never 7.
        const double r = Call("irandom", {6.9}).real();
        EXPECT_TRUE(r >= 0 && r <= 6 && r == std::floor(r)) << r;
        const double s = Call("irandom_range", {-3.0, 3.0}).real();
        EXPECT_TRUE(s >= -3 && s <= 3 && s == std::floor(s)) << s;
        // This range holds 2^32 values, a count that does not fit in 32 bits and would wrap to 0
        // there.
        const double whole = Call("irandom_range", {-2147483648.0, 2147483647.0}).real();
        EXPECT_TRUE(whole >= -2147483648.0 && whole <= 2147483647.0) << whole;
        // 1 itself is out of reach, since the largest seed is 2^32 - 1 and is divided by 2^32.
        const double u = Call("random", {1.0}).real();
        EXPECT_TRUE(u >= 0 && u < 1) << u;
    }
}

// Strings are bytes with a length, so an embedded zero is ordinary content; the sv literals keep
// it, where a plain literal would end at it. Positions count from 1, and 0 means not found.
// string_pos, string_count and string_insert take the short piece first, whereas the replace
// functions take the full text first.
TEST(FunctionMath, Strings) {
    using namespace std::string_view_literals;
    // chr rounds and then works modulo 256: 321 and -191 both give 65. Out-of-range positions
    // differ by function: string_copy and string_insert move them to the nearest end, while
    // string_delete leaves the text alone. Case changes and letter filters touch only ASCII, so
    // byte C9 stays and C0 is dropped. Replacement goes left to right without overlap and never
    // searches inserted text: "aaa" with "aa" to "b" is "ba", and "xax" with "a" to "aa" ends as
    // "xaax". An empty search string matches nothing.
    ExpectResults({
        {"chr", {65.0}, Str("A")},
        {"chr", {321.0}, Str("A")},
        {"chr", {-191.0}, Str("A")},
        {"chr", {65.5}, Str("B")},
        {"chr", {0.0}, Str("\0"sv)},
        {"ord", {Str("")}, 0.0},
        {"ord", {Str("\xff")}, 255.0},
        {"ord", {Str("Az")}, 65.0},
        {"string_length", {Str("a\0b"sv)}, 3.0},
        {"string_length", {Str("")}, 0.0},

        {"string_pos", {Str("lo"), Str("hello")}, 4.0},
        {"string_pos", {Str("o"), Str("hello")}, 5.0},
        {"string_pos", {Str("hello"), Str("hello")}, 1.0},
        {"string_pos", {Str("hellos"), Str("hello")}, 0.0},
        {"string_pos", {Str(""), Str("hello")}, 0.0},
        {"string_pos", {Str("x"), Str("")}, 0.0},
        {"string_pos", {Str("b"), Str("a\0b"sv)}, 3.0},

        {"string_copy", {Str("hello"), 0.0, 2.0}, Str("he")},
        {"string_copy", {Str("hello"), 1.0, 5.0}, Str("hello")},
        {"string_copy", {Str("hello"), 5.0, 3.0}, Str("o")},
        {"string_copy", {Str("hello"), 6.0, 1.0}, Str("")},
        {"string_copy", {Str("hello"), 2.0, 0.0}, Str("")},
        {"string_copy", {Str("hello"), 2.0, -1.0}, Str("")},
        {"string_copy", {Str("hello"), -1e300, 3.0}, Str("hel")},
        {"string_copy", {Str("hello"), 2.0, 1e300}, Str("ello")},
        {"string_copy", {Str("hello"), 1e300, 1e300}, Str("")},
        {"string_copy", {Str("hello"), 2.5, 2.0}, Str("el")},
        {"string_copy", {Str(""), 1.0, 1.0}, Str("")},
        {"string_char_at", {Str("hello"), 9.0}, Str("")},
        {"string_char_at", {Str("hello"), 1.0}, Str("h")},
        {"string_char_at", {Str("hello"), 5.0}, Str("o")},
        {"string_char_at", {Str("hello"), 0.0}, Str("h")},

        {"string_delete", {Str("hello"), 2.0, 2.0}, Str("hlo")},
        {"string_delete", {Str("hello"), 0.0, 2.0}, Str("hello")},
        {"string_delete", {Str("hello"), 6.0, 1.0}, Str("hello")},
        {"string_delete", {Str("hello"), 5.0, 10.0}, Str("hell")},
        {"string_delete", {Str("hello"), 1.0, 1e300}, Str("")},
        {"string_delete", {Str("hello"), 1.0, -1.0}, Str("hello")},

        {"string_insert", {Str("XY"), Str("hello"), 1.0}, Str("XYhello")},
        {"string_insert", {Str("XY"), Str("hello"), -4.0}, Str("XYhello")},
        {"string_insert", {Str("XY"), Str("hello"), 3.0}, Str("heXYllo")},
        {"string_insert", {Str("XY"), Str("hello"), 6.0}, Str("helloXY")},
        {"string_insert", {Str("XY"), Str("hello"), 1e300}, Str("helloXY")},
        {"string_insert", {Str("XY"), Str(""), 2.0}, Str("XY")},

        {"string_lower", {Str("AbC-\xC9z")}, Str("abc-\xC9z")},
        {"string_upper", {Str("AbC-\xE9z")}, Str("ABC-\xE9Z")},
        {"string_repeat", {Str("ab"), 3.0}, Str("ababab")},
        {"string_repeat", {Str("ab"), 0.0}, Str("")},
        {"string_repeat", {Str("ab"), -2.0}, Str("")},
        {"string_repeat", {Str(""), 5.0}, Str("")},
        {"string_letters", {Str("a1-B2 c\xC0")}, Str("aBc")},
        {"string_digits", {Str("a1-B2 c\xC0")}, Str("12")},
        {"string_lettersdigits", {Str("a1-B2 c\xC0")}, Str("a1B2c")},

        {"string_replace", {Str("aXbX"), Str("X"), Str("YY")}, Str("aYYbX")},
        {"string_replace", {Str("aXbX"), Str("x"), Str("YY")}, Str("aXbX")},
        {"string_replace", {Str("abc"), Str(""), Str("YY")}, Str("abc")},
        {"string_replace", {Str("abc"), Str("abc"), Str("")}, Str("")},
        {"string_replace_all", {Str("aaa"), Str("a"), Str("b")}, Str("bbb")},
        {"string_replace_all", {Str("aaaa"), Str("aa"), Str("a")}, Str("aa")},
        {"string_replace_all", {Str("aaa"), Str("aa"), Str("b")}, Str("ba")},
        {"string_replace_all", {Str("xax"), Str("a"), Str("aa")}, Str("xaax")},
        {"string_replace_all", {Str("abab"), Str("ab"), Str("")}, Str("")},
        {"string_replace_all", {Str("abc"), Str(""), Str("x")}, Str("abc")},
        {"string_replace_all", {Str("abc"), Str("abcd"), Str("x")}, Str("abc")},
        {"string_count", {Str("aa"), Str("aaaa")}, 2.0},
        {"string_count", {Str("aa"), Str("aaa")}, 1.0},
        {"string_count", {Str("ab"), Str("xabyabab")}, 3.0},
        {"string_count", {Str(""), Str("abc")}, 0.0},
        {"string_count", {Str("x"), Str("")}, 0.0},
    });
}

TEST(FunctionMath, OversizedStringsAreRefused) {
    // 1e10 copies of two bytes exceed the limit, and 1e300 does not even fit an integer, so the
    // count has to be checked before it is converted or multiplied.
    ClearErrors();
    EXPECT_TRUE(SameValue(Call("string_repeat", {Str("ab"), 1e10}), Str("")));
    EXPECT_EQ(ReportedError(), "Error in function string_repeat().");
    ClearErrors();
    EXPECT_TRUE(SameValue(Call("string_repeat", {Str("ab"), 1e300}), Str("")));
    EXPECT_EQ(ReportedError(), "Error in function string_repeat().");
    // 2^16 occurrences each grown by 2^16 bytes pass the limit of 2^31 - 1.
    ClearErrors();
    // big is 2^17 bytes and text has 2^16 matches, so the full result would be 2^33 bytes. That is
    // 0 modulo 2^32, so a size computed in 32 bits would look tiny.
    const RValue big = Call("string_repeat", {Str(std::string(1 << 16, 'x')), 2.0});
    const RValue text = Call("string_repeat", {Str("a"), 65536.0});
    EXPECT_TRUE(SameValue(Call("string_replace_all", {text, Str("a"), big}), Str("")));
    EXPECT_EQ(ReportedError(), "Error in function string_replace_all().");
    // Two texts of 2^30 + 1 bytes each fit, but together pass the limit.
    const RValue half = Call("string_repeat", {Str("a"), 1073741825.0});
    // The exact size matters for the calls below, which pass the limit by only a few bytes, so the
    // test stops here if it is wrong.
    ASSERT_EQ(half.text().size(), 1073741825u);
    // Searching for a different byte checks the content without building a second gigabyte string
    // to compare with.
    EXPECT_EQ(half.text().find_first_not_of('a'), std::string_view::npos);
    ClearErrors();
    EXPECT_TRUE(SameValue(Call("string_insert", {half, half, 1.0}), Str("")));
    EXPECT_EQ(ReportedError(), "Error in function string_insert().");
    ClearErrors();
    // Only the first "a" is replaced, so the result would be 2^30 + 1 - 1 + 2^30 + 1 = 2^31 + 1
    // bytes, two over the limit.
    EXPECT_TRUE(SameValue(Call("string_replace", {half, Str("a"), half}), Str("")));
    EXPECT_EQ(ReportedError(), "Error in function string_replace().");
}

// Random texts (any byte, embedded zeros) and positions from far outside to just inside
// the text: results keep their lengths and contents, and under the sanitizers no call
// reads or writes outside its buffers.
TEST(FunctionMath, StringFunctionsStayInsideTheirTexts) {
    // The fixed seed makes a failing round repeat on the next run.
    std::mt19937 random(20240611);
    const auto text = [&](int max_length) {
        std::string s(random() % (max_length + 1), '\0');
        // A quarter of the bytes come from a, b and c; with fully random bytes, short pieces would
        // seldom occur in the text and the search functions would mostly find nothing.
        for (char& c : s) c = static_cast<char>(random() % 4 == 0 ? 'a' + random() % 3 : random() % 256);
        return s;
    };
    // With texts of at most 8 bytes, 7, 8 and 9 lie around the end. The large values fall outside
    // 32-bit integers, and NaN and the infinities have no integer value at all.
    const double positions[] = {-1e300, -2147483649.0, -1, 0, 0.5, 1, 1.5, 2, 3, 7, 8, 9,
                                2147483648.0, 1e300, kNaN, kInf, -kInf};
    const auto position = [&] { return positions[random() % std::size(positions)]; };
    for (int i = 0; i < 3000; ++i) {
        const std::string s = text(8);
        const std::string sub = text(3);
        const double index = position();
        const double count = position();
        // The text is copied into a std::string because the RValue returned by Call is a temporary
        // that is gone after this statement.
        const std::string copy(Call("string_copy", {Str(s), index, count}).text());
        EXPECT_LE(copy.size(), s.size());
        // What was copied must be one unbroken piece of s; an empty copy passes, as find locates
        // it at 0.
        EXPECT_NE(s.find(copy), std::string::npos);
        const std::string deleted(Call("string_delete", {Str(s), index, count}).text());
        EXPECT_LE(deleted.size(), s.size());
        const std::string inserted(Call("string_insert", {Str(sub), Str(s), index}).text());
        // An insert position is always moved into the text, so no byte may be lost even for NaN.
        EXPECT_EQ(inserted.size(), s.size() + sub.size());
        const double at = Call("string_pos", {Str(sub), Str(s)}).real();
        EXPECT_TRUE(at >= 0 && at <= static_cast<double>(s.size()));
        if (at > 0) {
            // at counts from 1 and compare from 0, hence the subtraction, which the check for at >
            // 0 keeps from wrapping.
            EXPECT_EQ(s.compare(static_cast<size_t>(at) - 1, sub.size(), sub), 0);
        }
        const RValue replaced = Call("string_replace_all", {Str(s), Str(sub), Str("#")});
        const double occurrences = Call("string_count", {Str(sub), Str(s)}).real();
        // Each match of k bytes becomes one "#", so the text shrinks by k - 1 per match: "abab"
        // with "ab" has 2 matches and goes from 4 bytes to 2. This holds only if string_count and
        // string_replace_all find the same matches. An empty piece replaces nothing, and its size
        // minus 1 would wrap around.
        const size_t shrink = sub.empty() ? 0 : static_cast<size_t>(occurrences) * (sub.size() - 1);
        EXPECT_EQ(replaced.text().size(), s.size() - shrink);
        EXPECT_LE(Call("string_char_at", {Str(s), index}).text().size(), 1u);
        // The results of these three calls are ignored; they run so that the sanitizers can watch
        // them with extreme arguments.
        Call("string_repeat", {Str(sub), count});
        Call("chr", {index});
        Call("string_format", {index, count, count});
    }
}

}  // namespace
}  // namespace quillon
