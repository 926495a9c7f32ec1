/*
 * Calls the library's miscellaneous functions by name and compares the numbers, texts and side
 * effects they produce. Dates are plain numbers, with whole days before the point and the time of
 * day as the fraction, so most date tests are tables of DateCase rows that ExpectAll sends through
 * CallWith. The remaining tests check the registered argument counts, the clipboard, the debug
 * output and the program priority. Clipboard text and priority outlast a single call, so the order
 * of calls matters inside those tests.
 */
#include <cmath>
#include <ctime>
#include <limits>
#include <map>
#include <vector>

#include "code/Code_Function.h"
#include "library/Builtin_Test_Util.h"
#include "library/Function_Misc.h"
#include "platform/Platform_Process.h"

namespace quillon::test {
namespace {

// Day numbers of some dates, counted from 30 December 1899.
constexpr double k2000Jan1 = 36526;
// 36526 plus 366 days for the leap year 2000, 365 each for 2001 and 2002, and 30 more days in
// January.
constexpr double k2003Jan31 = 37652;

// Compares the whole table in both directions, so a function that is added, dropped or renamed
// fails here until the list is updated. The count -1 marks the two functions that take a varying
// number of arguments.
TEST(MiscFunctionRegistry, ArgumentCountsAreTheDocumentedOnes) {
    std::map<std::string, int> expected = {
        {"show_debug_message", 1}, {"set_program_priority", 1}, {"clipboard_has_text", 0},
        {"clipboard_get_text", 0}, {"clipboard_set_text", 1}, {"date_current_datetime", 0},
        {"date_current_date", 0}, {"date_current_time", 0}, {"date_create_datetime", 6},
        {"date_create_date", 3}, {"date_create_time", 3}, {"date_valid_datetime", 6},
        {"date_valid_date", 3}, {"date_valid_time", 3}, {"execute_string", -1}, {"execute_file", -1},
        {"variable_global_exists", 1}, {"variable_local_exists", 1}, {"variable_global_get", 1},
        {"variable_local_get", 1}, {"variable_global_array_get", 2}, {"variable_local_array_get", 2},
        {"variable_global_array2_get", 3}, {"variable_local_array2_get", 3}, {"variable_global_set", 2},
        {"variable_local_set", 2}, {"variable_global_array_set", 3}, {"variable_local_array_set", 3},
        {"variable_global_array2_set", 4}, {"variable_local_array2_set", 4},
    };
    for (const char* name : {"date_inc_year", "date_inc_month", "date_inc_week", "date_inc_day",
                             "date_inc_hour", "date_inc_minute", "date_inc_second", "date_year_span",
                             "date_month_span", "date_week_span", "date_day_span", "date_hour_span",
                             "date_minute_span", "date_second_span", "date_compare_datetime",
                             "date_compare_date", "date_compare_time"})
        expected[name] = 2;
    for (const char* name : {"date_get_year", "date_get_month", "date_get_day", "date_get_week",
                             "date_get_hour", "date_get_minute", "date_get_second", "date_get_weekday",
                             "date_get_day_of_year", "date_get_hour_of_year", "date_get_minute_of_year",
                             "date_get_second_of_year", "date_date_of", "date_time_of",
                             "date_datetime_string", "date_date_string", "date_time_string",
                             "date_days_in_month", "date_days_in_year", "date_leap_year", "date_is_today"})
        expected[name] = 1;
    std::map<std::string, int> registered;
    for (const FunctionDef& def : MiscFunctionTable()) registered[def.name] = def.argc;
    EXPECT_EQ(registered, expected);
}

// The expected value is always a number, with 1 and 0 for yes and no. Functions that return text
// are checked separately.
struct DateCase {
    const char* function;
    std::vector<double> args;
    double expected;
};

// A braced argument list has its length fixed in the source, so each argument count needs a case
// of its own. A row with a count not listed here records a failure instead of calling anything.
RValue CallWith(const char* function, const std::vector<double>& a) {
    switch (a.size()) {
        case 1: return Call(function, {a[0]});
        case 2: return Call(function, {a[0], a[1]});
        case 3: return Call(function, {a[0], a[1], a[2]});
        case 6: return Call(function, {a[0], a[1], a[2], a[3], a[4], a[5]});
        default: ADD_FAILURE() << "no case shape for " << a.size() << " arguments"; return RValue();
    }
}

// Checks rows in order and names the function and its arguments in every failure, since all rows
// share the same source line.
void ExpectAll(const std::vector<DateCase>& cases) {
    for (const DateCase& c : cases) {
        RValue result = CallWith(c.function, c.args);
        std::string where = c.function;
        for (double a : c.args) where.append(" ").append(std::to_string(a));
        // A result that is not a number ends the whole table, because its value could not be read
        // below. A wrong number only fails its own row.
        ASSERT_TRUE(result.isReal()) << where;
        // The tolerance of 1e-9 days is under a tenth of a millisecond, so it absorbs rounding of
        // the fractions but never a wrong second.
        EXPECT_NEAR(result.real(), c.expected, 1e-9) << where;
    }
}

// Invalid input gives 0, which is also the number of 30 December 1899, so only the valid functions
// tell the two apart. Before that day the time still counts away from zero: 29 December 1899 at
// 06:00 is -1.25, not -0.75. Parts are cut to 16 bits before the range check, so 65536 seconds
// pass as 0 while -1 hours becomes 65535 and fails.
TEST(DateFunctions, CreatingAndValidating) {
    ExpectAll({
        {"date_create_date", {2001, 2, 29}, 0},
        {"date_create_date", {2000, 2, 29}, k2000Jan1 + 31 + 28},
        {"date_create_date", {1899, 12, 30}, 0},
        {"date_create_date", {1900, 1, 1}, 2},
        {"date_create_date", {1, 1, 1}, -693593},
        {"date_create_date", {9999, 12, 31}, 2958465},
        {"date_create_date", {2000, 2.5, 1}, k2000Jan1 + 31},  // halves round to even
        {"date_valid_date", {2000, 2, 29}, 1},
        {"date_valid_date", {1900, 2, 29}, 0},
        {"date_valid_date", {0, 1, 1}, 0},
        {"date_valid_date", {10000, 1, 1}, 0},
        {"date_valid_date", {-1, 1, 1}, 0},   // -1 is taken as 65535
        {"date_valid_date", {2000, 13, 1}, 0},
        {"date_valid_date", {2000, 4, 31}, 0},
        {"date_create_time", {12, 0, 0}, 0.5},
        {"date_create_time", {23, 59, 59}, 86399.0 / 86400},
        {"date_create_time", {24, 0, 0}, 1},  // the end of the day
        {"date_create_time", {24, 0, 1}, 0},
        {"date_valid_time", {24, 0, 0}, 1},
        {"date_valid_time", {0, 60, 0}, 0},
        {"date_valid_time", {-1, 0, 0}, 0},
        {"date_valid_time", {0, 0, 65536}, 1},  // 16 bits: 65536 is 0
        {"date_create_datetime", {2003, 1, 31, 6, 0, 0}, k2003Jan31 + 0.25},
        {"date_create_datetime", {1899, 12, 29, 6, 0, 0}, -1.25},
        {"date_create_datetime", {1899, 12, 29, 24, 0, 0}, 0},
        {"date_create_datetime", {2003, 1, 31, 24, 0, 0}, k2003Jan31 + 1},
        {"date_create_datetime", {2003, 2, 31, 6, 0, 0}, 0},
        {"date_valid_datetime", {2003, 1, 31, 23, 59, 59}, 1},
        {"date_valid_datetime", {2003, 1, 31, 23, 60, 0}, 0},
    });
}

TEST(DateFunctions, ComponentsOfADate) {
    const double d = k2003Jan31 + (6 * 3600 + 7 * 60 + 8) / 86400.0;  // 31 Jan 2003 06:07:08
    const double nan = std::numeric_limits<double>::quiet_NaN();
    ExpectAll({
        {"date_get_year", {d}, 2003}, {"date_get_month", {d}, 1}, {"date_get_day", {d}, 31},
        {"date_get_hour", {d}, 6}, {"date_get_minute", {d}, 7}, {"date_get_second", {d}, 8},
        {"date_get_day_of_year", {d}, 31},
        {"date_get_hour_of_year", {d}, 6 + 24 * 30},
        {"date_get_minute_of_year", {d}, 7 + 60 * (6 + 24 * 30)},
        {"date_get_second_of_year", {d}, 8 + 60 * (7 + 60 * (6 + 24 * 30))},
        {"date_get_weekday", {0}, 7},  // 30 December 1899 was a Saturday
        {"date_get_weekday", {1}, 1},
        {"date_get_weekday", {d}, 6},
        {"date_get_year", {-1.25}, 1899}, {"date_get_day", {-1.25}, 29}, {"date_get_hour", {-1.25}, 6},
        {"date_get_day_of_year", {k2000Jan1 + 365}, 366},
        {"date_get_hour", {0.999999999999}, 23},  // never hour 24
        {"date_get_year", {1e10}, 0}, {"date_get_month", {nan}, 0}, {"date_get_weekday", {-1e9}, 0},
        {"date_days_in_month", {k2000Jan1 + 31}, 29},
        {"date_days_in_month", {d}, 31},
        {"date_days_in_year", {k2000Jan1}, 366},
        {"date_days_in_year", {2 + 160}, 365},  // 1900 is no leap year
        {"date_leap_year", {k2000Jan1}, 1},
        {"date_leap_year", {2}, 0},
        {"date_date_of", {-1.25}, -1}, {"date_time_of", {-1.25}, -0.25},
        {"date_date_of", {d}, k2003Jan31},
    });
}

// Weeks start on Monday and belong to the year that holds their Thursday. So 1 January 2005, a
// Saturday, is still in week 53 of the year before, and 29 December 2008, a Monday, is already in
// week 1 of the next.
TEST(DateFunctions, IsoWeekNumbers) {
    struct Case { int y, m, d, week; };
    const Case cases[] = {
        {2005, 1, 1, 53}, {2005, 1, 3, 1}, {2008, 12, 29, 1}, {2010, 1, 3, 53},
        {2004, 12, 31, 53}, {2003, 6, 15, 24}, {2009, 12, 31, 53}, {2001, 1, 1, 1},
    };
    for (const Case& c : cases) {
        double date = Call("date_create_date", {double(c.y), double(c.m), double(c.d)}).real();
        EXPECT_EQ(Call("date_get_week", {date}).real(), c.week) << c.y << "-" << c.m << "-" << c.d;
    }
}

// Month and year steps keep the time and pull the day back to the last one of a shorter month, so
// 29 February 2004 plus a year is 28 February 2005, 365 days later. A result outside the years 1
// to 9999 gives 0. Weeks and smaller units simply add their length: 720 minutes are half a day.
TEST(DateFunctions, Increments) {
    const double jan31 = k2003Jan31 + 0.75;
    const double feb29_2004 = Call("date_create_date", {2004, 2, 29}).real();
    ExpectAll({
        {"date_inc_month", {jan31, 1}, k2003Jan31 + 28 + 0.75},  // 28 February, same time
        {"date_inc_month", {jan31, -13}, k2003Jan31 - 365 - 31 + 0.75},
        {"date_inc_month", {jan31, 0.5}, jan31},  // amounts round to even
        {"date_inc_year", {feb29_2004, 1}, feb29_2004 + 365},
        {"date_inc_year", {feb29_2004, -4}, feb29_2004 - 4 * 365 - 1},
        {"date_inc_year", {2958465, 1}, 0},  // past the year 9999
        {"date_inc_month", {-693593, -1}, 0},
        {"date_inc_month", {-1.25, 1}, 30.25},  // 29 January 1900 06:00
        {"date_inc_week", {10, 2}, 24},
        {"date_inc_day", {10.5, -3}, 7.5},
        {"date_inc_hour", {1, 6}, 1.25},
        {"date_inc_minute", {1, 720}, 1.5},
        {"date_inc_second", {1, 43200}, 1.5},
    });
}

// Spans ignore the order of the two dates and use average lengths, 365.25 days for a year and a
// twelfth of that, 30.4375, for a month. Comparisons return -1, 0 or 1. Datetimes half a
// millisecond apart count as equal, and two milliseconds apart do not. The time comparison drops
// the days, so 9.1 is earlier than 1.2.
TEST(DateFunctions, SpansAndComparisons) {
    ExpectAll({
        {"date_year_span", {0, 365.25}, 1},
        {"date_month_span", {30.4375, 0}, 1},
        {"date_week_span", {14, 0}, 2},
        {"date_day_span", {-1.5, 0}, 1.5},
        {"date_hour_span", {0, 0.5}, 12},
        {"date_minute_span", {0, 0.5}, 720},
        {"date_second_span", {0, 0.5}, 43200},
        {"date_compare_datetime", {1000, 1000 + 0.5 / 86400000}, 0},
        {"date_compare_datetime", {1000, 1000 + 2.0 / 86400000}, -1},
        {"date_compare_datetime", {2, 1}, 1},
        {"date_compare_date", {1.2, 1.9}, 0},
        {"date_compare_date", {1.9, 2.1}, -1},
        {"date_compare_date", {-0.5, 0.5}, 0},  // both truncate to day 0
        {"date_compare_date", {3, 2.5}, 1},
        {"date_compare_time", {1.25, 7.25}, 0},
        {"date_compare_time", {1.5, 1.25}, 1},
        {"date_compare_time", {9.1, 1.2}, -1},
    });
}

// The combined text leaves the time out at exactly midnight, and years are padded to four digits.
TEST(DateFunctions, TextsInTheFixedFormats) {
    const double d = k2003Jan31 + (6 * 3600 + 7 * 60 + 8) / 86400.0;
    EXPECT_EQ(Call("date_datetime_string", {d}).text(), "2003-01-31 06:07:08");
    EXPECT_EQ(Call("date_datetime_string", {k2003Jan31}).text(), "2003-01-31");
    EXPECT_EQ(Call("date_date_string", {d}).text(), "2003-01-31");
    EXPECT_EQ(Call("date_time_string", {d}).text(), "06:07:08");
    EXPECT_EQ(Call("date_time_string", {-1.25}).text(), "06:00:00");
    EXPECT_EQ(Call("date_date_string", {-693593}).text(), "0001-01-01");
    RValue invalid = Call("date_datetime_string", {1e10});
    // A date out of range gives the number 0 and not an empty text, so the type is checked along
    // with the value.
    EXPECT_TRUE(invalid.isReal() && invalid.real() == 0);
}

// The functions follow local time, hence the comparison with localtime, whose years count from
// 1900 and whose days of the year count from 0.
TEST(DateFunctions, NowAndToday) {
    double now = Call("date_current_datetime").real();
    double today = Call("date_current_date").real();
    double time = Call("date_current_time").real();
    std::time_t clock = std::time(nullptr);
    const std::tm local = *std::localtime(&clock);
    EXPECT_EQ(Call("date_get_year", {now}).real(), local.tm_year + 1900);
    EXPECT_EQ(Call("date_get_day_of_year", {now}).real(), local.tm_yday + 1);
    EXPECT_GE(time, 0);
    EXPECT_LT(time, 1);
    // The three values are read one after another, so the sum of date and time may differ from now
    // by up to a second.
    EXPECT_NEAR(today + time, now, 1.0 / 86400);
    EXPECT_EQ(Call("date_is_today", {now}).real(), 1);
    EXPECT_EQ(Call("date_is_today", {today}).real(), 1);
    // A thousandth of a day is about 86 seconds, which puts this moment late yesterday.
    EXPECT_EQ(Call("date_is_today", {today - 0.001}).real(), 0);
    EXPECT_EQ(Call("date_is_today", {today + 1}).real(), 0);
}

TEST(Clipboard, HoldsTheLastTextSet) {
    // The explicit length keeps the zero byte in the middle, where a plain C string would end. The
    // literal is split before the e because that letter would otherwise be read as a further digit
    // of the hex escape.
    const std::string text("Gr\xfc\xdf" "e\0x", 7);
    Call("clipboard_set_text", {Str(text)});
    EXPECT_EQ(Call("clipboard_has_text").real(), 1);
    EXPECT_EQ(Call("clipboard_get_text").text(), text);
    // Setting an empty text replaces the old one and counts as having no text.
    Call("clipboard_set_text", {Str("")});
    EXPECT_EQ(Call("clipboard_has_text").real(), 0);
    EXPECT_EQ(Call("clipboard_get_text").text(), "");
}

// Whole numbers print without decimals and 2.5 prints with two. An empty text still writes its
// line end.
TEST(ShowDebugMessage, WritesOneLineToStandardOutput) {
    const std::pair<RValue, std::string> cases[] = {
        {Str("score: 10"), "score: 10\n"}, {2.5, "2.50\n"}, {3, "3\n"}, {Str(""), "\n"},
    };
    for (const auto& [value, line] : cases) {
        // Capturing starts right before the call and ends when the text is fetched, so the test
        // framework's own output is not mixed in.
        testing::internal::CaptureStdout();
        Call("show_debug_message", {value});
        EXPECT_EQ(testing::internal::GetCapturedStdout(), line);
    }
}

TEST(ProgramPriority, LevelsMapToNiceValuesAndOthersMeanNormal) {
    // Tries the highest level first. Negative nice values need privileges, and so does coming back
    // down from 19 after the first row, so without them the table cannot be checked at all.
    if (!platform::SetProgramPriority(3)) GTEST_SKIP() << "raising the priority needs privileges";
    // Levels outside -3 to 3 give normal priority. The row for 7 follows the one that sets -20, so
    // its 0 proves that the call resets the priority rather than being ignored. A level of -2.5
    // rounds to the even -2 and gives 2.
    const std::pair<double, int> cases[] = {
        {-3, 19}, {-2, 2}, {-1, 1}, {0, 0}, {1, -1}, {2, -10}, {3, -20}, {7, 0}, {-2.5, 2}, {-4, 0},
    };
    for (auto [level, nice] : cases) {
        Call("set_program_priority", {level});
        EXPECT_EQ(platform::ProgramNice(), nice) << level;
    }
    // The priority belongs to the whole process and would carry over into later tests, so it ends
    // at normal whichever row comes last.
    Call("set_program_priority", {0});
}

}  // namespace
}  // namespace quillon::test
