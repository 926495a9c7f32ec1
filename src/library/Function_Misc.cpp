/*
 * Backs the script functions for debug output, process priority, the clipboard, dates, running
 * code from text, and reaching variables by name, all exposed through one table. Date builders
 * round and check the script's numbers, then join a day number and a time of day into one real;
 * date readers go the other way through Decode, whose empty result becomes 0, false or no text.
 * Running code swaps the shared argument store for the length of a nested run and puts it back.
 * Access by name first reduces array subscripts to one flat index, then reads or writes the global
 * store or the calling instance.
 */
#include "library/Function_Misc.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>

#include "code/Code_Exec.h"
#include "code/Code_Main.h"
#include "code/Code_Variable.h"
#include "code/Variable_Class.h"
#include "debug/Code_Error.h"
#include "library/Function_File.h"
#include "library/Function_Math.h"
#include "platform/Platform_Clipboard.h"
#include "platform/Platform_Clock.h"
#include "platform/Platform_Path.h"
#include "platform/Platform_Process.h"

namespace quillon {

namespace {

// ---- Program -------------------------------------------------------------------------------

// Also written to standard output as one line, so a game's log can be read in a terminal.
void show_debug_message(const RValue& value) {
    // The newline joins the text before writing, so the line goes out in one call; passing the
    // length keeps a zero byte inside the text from cutting it short.
    std::string text = ValueText(value);
    text += '\n';
    std::fwrite(text.data(), 1, text.size(), stdout);
    // Output to a file or pipe is normally held back in blocks; flushing keeps the last messages
    // if the game crashes.
    std::fflush(stdout);
}

void set_program_priority(int64_t level) {
    // Clamps the 64-bit value before narrowing it. The other way round, 4294967296 would wrap to 0
    // instead of becoming 4.
    platform::SetProgramPriority(static_cast<int>(std::clamp<int64_t>(level, -4, 4)));
}

// ---- Clipboard -----------------------------------------------------------------------------

bool clipboard_has_text() { return platform::ActiveClipboard().HasText(); }
std::string clipboard_get_text() { return platform::ActiveClipboard().Text(); }
void clipboard_set_text(std::string_view text) { platform::ActiveClipboard().SetText(text); }

// ---- Dates and times -----------------------------------------------------------------------

using namespace std::chrono;

constexpr double kMsPerDay = 86400000.0;
// The chrono calendar counts from 1 January 1970; subtracting this day shifts it to the scripts'
// numbering, where 1 January 1900 is day 2.
constexpr sys_days kDayZero = sys_days{year{1899} / December / 30};
// Both limits are inclusive and apply to the whole part of a date, so any time of day on the last
// day is still accepted.
constexpr double kFirstDay = -693593.0;  // 1 January 1
constexpr double kLastDay = 2958465.0;   // 31 December 9999

// A date or time component as scripts pass it: rounded, then taken as a 16-bit unsigned
// number, so -1 becomes 65535.
int Component(double x) { return static_cast<uint16_t>(RoundToInt(x)); }

// The calendar supplies the last day, so leap years follow from y: February has 29 days in 2000
// and 28 in 1900. The month must already be 1 to 12.
int DaysInMonth(int y, int m) {
    return static_cast<int>(unsigned(year_month_day_last(year{y}, month_day_last(month(m))).day()));
}

bool ValidDate(int y, int m, int d) {
    // The order counts: the tests stop before DaysInMonth is asked about a month outside 1 to 12,
    // for which it has no defined answer.
    return y >= 1 && y <= 9999 && m >= 1 && m <= 12 && d >= 1 && d <= DaysInMonth(y, m);
}

bool ValidTime(int h, int mi, int s) {
    // Negative values need no test, since Component yields 0 to 65535. 24:00:00 passes as the end
    // of a day, 24:00:01 does not.
    return (h < 24 && mi < 60 && s < 60) || (h == 24 && mi == 0 && s == 0);
}

// Whole days from day 0; 28 February 2003 gives 37680. The date is not checked here: 30 February
// would simply be counted on into March, so callers validate first.
double DayNumber(int y, int m, int d) {
    return static_cast<double>(
        (sys_days{year_month_day{year{y}, month(m), day(d)}} - kDayZero).count());
}

// Adds up milliseconds and divides once. 13:05:09 is 47109000 ms, about 0.54524 of a day; 24:00:00
// gives exactly 1.0, the case Compose looks for.
double TimeOfDay(int h, int mi, int s, int ms = 0) {
    return (h * 3600000.0 + mi * 60000.0 + s * 1000.0 + ms) / kMsPerDay;
}

// One real from a day number and a time of day; 24:00:00 is the start of the next day.
double Compose(double day, double time) {
    // Has to come before the sign test: for day -1 a full day must lead to 0, while subtracting it
    // would lead to -2.
    if (time >= 1.0) return day + 1.0;
    // Day -2 at 06:00 becomes -2.25, so truncation gives back -2. Adding would make it -1.75,
    // which truncates to the wrong day.
    return day < 0 ? day - time : day + time;
}

// A date taken apart. The whole day number travels along so that weekday, week and day of year can
// do their day arithmetic without converting back. The calendar fields share the type int because
// Get selects them through a pointer to an int member.
struct DateParts {
    int year, month, day, hour, minute, second;
    double day_number;
};

// The calendar and clock components of a date, or none outside the years 1 to 9999.
std::optional<DateParts> Decode(double date) {
    // Truncation towards zero undoes Compose on both sides of day 0: -2.25 splits into day -2 and
    // a quarter of a day, 06:00.
    double whole = std::trunc(date);
    // Stated as a negated range so that NaN, which fails both comparisons, also returns none
    // instead of reaching the integer casts.
    if (!(whole >= kFirstDay && whole <= kLastDay)) return std::nullopt;
    // Most times have no exact binary fraction. Rounding to the nearest millisecond keeps 13:05:09
    // from decoding as 13:05:08.
    auto ms = static_cast<int64_t>(std::nearbyint(std::fabs(date - whole) * kMsPerDay));
    // A fraction just below 1 can round up to 86400000 ms, which would decode as hour 24; it is
    // held at 23:59:59.999.
    ms = std::min<int64_t>(ms, static_cast<int64_t>(kMsPerDay) - 1);
    year_month_day ymd{kDayZero + days{static_cast<int64_t>(whole)}};
    return DateParts{int(ymd.year()), static_cast<int>(unsigned(ymd.month())),
                     static_cast<int>(unsigned(ymd.day())), static_cast<int>(ms / 3600000),
                     static_cast<int>(ms / 60000 % 60), static_cast<int>(ms / 1000 % 60), whole};
}

double Now() {
    const platform::LocalTime local = platform::LocalNow();
    // A leap second reported as 60 is cut to 59; at 23:59 it would otherwise fill the day and move
    // the date forward.
    return Compose(DayNumber(local.year, local.month, local.day),
                   TimeOfDay(local.hour, local.minute, std::min(local.second, 59), local.millisecond));
}

double date_current_datetime() { return Now(); }
double date_current_date() { return std::trunc(Now()); }
double date_current_time() {
    // The clock is read once, because two readings on either side of midnight would not belong
    // together.
    double now = Now();
    return now - std::trunc(now);
}

// Invalid input gives 0.0, which is also the valid date 30 December 1899 at midnight, so a script
// that must tell them apart needs date_valid_datetime. 24:00:00 on 28 February 2003 gives 37681,
// the start of 1 March.
double date_create_datetime(double y, double mo, double d, double h, double mi, double s) {
    if (!ValidDate(Component(y), Component(mo), Component(d)) ||
        !ValidTime(Component(h), Component(mi), Component(s)))
        return 0.0;
    return Compose(DayNumber(Component(y), Component(mo), Component(d)),
                   TimeOfDay(Component(h), Component(mi), Component(s)));
}
double date_create_date(double y, double mo, double d) {
    return ValidDate(Component(y), Component(mo), Component(d))
               ? DayNumber(Component(y), Component(mo), Component(d))
               : 0.0;
}
// Built on day 0, so the result is the bare time of day; 24:00:00 is accepted and gives 1.0.
double date_create_time(double h, double mi, double s) {
    return ValidTime(Component(h), Component(mi), Component(s))
               ? Compose(0.0, TimeOfDay(Component(h), Component(mi), Component(s)))
               : 0.0;
}
bool date_valid_datetime(double y, double mo, double d, double h, double mi, double s) {
    return ValidDate(Component(y), Component(mo), Component(d)) &&
           ValidTime(Component(h), Component(mi), Component(s));
}
bool date_valid_date(double y, double mo, double d) {
    return ValidDate(Component(y), Component(mo), Component(d));
}
bool date_valid_time(double h, double mi, double s) {
    return ValidTime(Component(h), Component(mi), Component(s));
}

// The same day `months` later, shortened to the end of a shorter month; same time of day.
double IncMonths(double date, int64_t months) {
    std::optional<DateParts> parts = Decode(date);
    // Limiting the amount to 10000 years either way before adding keeps the sum below from
    // overflowing.
    if (!parts || months > 120000 || months < -120000) return 0.0;
    // Counts months with January as 0, so division recovers year and month. 31 January 2003 plus
    // one month is 24036 + 0 + 1 = 24037, that is year 2003, month 2, and the day is cut to 28.
    int64_t index = parts->year * 12LL + (parts->month - 1) + months;
    // 12 is January of year 1 and 119999 is December 9999; a result outside gives 0.
    if (index < 12 || index >= 10000 * 12) return 0.0;
    int y = static_cast<int>(index / 12);
    int m = static_cast<int>(index % 12) + 1;
    // The time is passed as a positive distance from the whole day, and Compose applies the sign
    // that the new day needs.
    return Compose(DayNumber(y, m, std::min(parts->day, DaysInMonth(y, m))),
                   std::fabs(date - std::trunc(date)));
}

// The range test comes before the multiplication, which a huge amount could overflow. 29 February
// plus one year becomes 28 February through IncMonths.
double date_inc_year(double date, int64_t amount) {
    return amount > 10000 || amount < -10000 ? 0.0 : IncMonths(date, amount * 12);
}
double date_inc_month(double date, int64_t amount) { return IncMonths(date, amount); }
double date_inc_week(double date, int64_t amount) { return date + 7.0 * static_cast<double>(amount); }
double date_inc_day(double date, int64_t amount) { return date + static_cast<double>(amount); }

// Converts the date to the unit, adds, and divides once: 1.5 plus 6 hours is (36 + 6) / 24 = 1.75.
template <int PerDay>
double IncUnits(double date, int64_t amount) {
    return (date * PerDay + static_cast<double>(amount)) / PerDay;
}

// The field is a template argument, so each use is a plain function of its own that can go into
// the table. An undecodable date gives 0, which no valid year, month or day equals but a valid
// hour, minute or second can.
template <int DateParts::*Field>
double Get(double date) {
    std::optional<DateParts> parts = Decode(date);
    return parts ? (*parts).*Field : 0.0;
}

// Counts from 1: 28 February 2003 is 37680 - 37622 + 1 = 59.
double DayOfYear(const DateParts& parts) {
    return parts.day_number - DayNumber(parts.year, 1, 1) + 1.0;
}
// This and the next two build on each other and count from 0 at the start of the year. 2 January
// 03:04:05 is hour 27, minute 27 * 60 + 4 = 1624 and second 1624 * 60 + 5 = 97445.
double HourOfYear(const DateParts& parts) { return parts.hour + 24.0 * (DayOfYear(parts) - 1.0); }
double MinuteOfYear(const DateParts& parts) { return parts.minute + 60.0 * HourOfYear(parts); }
double SecondOfYear(const DateParts& parts) { return parts.second + 60.0 * MinuteOfYear(parts); }

// Decodes first and calls Of only on success, so the helpers given here can rely on a real
// calendar date and need no range checks.
template <double (*Of)(const DateParts&)>
double GetDerived(double date) {
    std::optional<DateParts> parts = Decode(date);
    return parts ? Of(*parts) : 0.0;
}

// 1 = Sunday ... 7 = Saturday.
double Weekday(const DateParts& parts) {
    // The C encoding has Sunday as 0, hence the 1 added. Day 0 was a Saturday and gives 7.
    return weekday(kDayZero + days{static_cast<int64_t>(parts.day_number)}).c_encoding() + 1.0;
}

// The ISO 8601 week: weeks start on Monday, and week 1 holds the year's first Thursday.
double IsoWeek(const DateParts& parts) {
    sys_days date = kDayZero + days{static_cast<int64_t>(parts.day_number)};
    // Moves to the Thursday of the same Monday-based week: the ISO encoding runs from 1 for Monday
    // to 7 for Sunday, so a Sunday steps back three days.
    sys_days thursday = date + days{4 - static_cast<int>(weekday(date).iso_encoding())};
    // The Thursday's year decides, not the date's own. Friday 1 January 2010 belongs to Thursday
    // 31 December 2009, 364 days after that year began, so the result is 364 / 7 + 1 = 53.
    sys_days first = sys_days{year_month_day{thursday}.year() / January / 1};
    return static_cast<double>((thursday - first).count() / 7 + 1);
}

double DaysInMonthOf(const DateParts& parts) { return DaysInMonth(parts.year, parts.month); }
double DaysInYearOf(const DateParts& parts) { return year{parts.year}.is_leap() ? 366.0 : 365.0; }

bool date_leap_year(double date) {
    std::optional<DateParts> parts = Decode(date);
    return parts && year{parts->year}.is_leap();
}

bool date_is_today(double date) {
    double today = date_current_date();
    return today <= date && date < today + 1.0;
}

// |date1 - date2| in days, times Scale and divided by PerNum / PerDen (fractions kept).
// Integer parameters: not every compiler the project builds with takes a double here.
template <int Scale, int PerNum, int PerDen = 1>
double Span(double date1, double date2) {
    // The cast makes the inner division real; as integers 487 / 16 would be 30 instead of 30.4375.
    // Years and months are thus average lengths: 1 January to 31 December 2003 is 364 / 365.25,
    // about 0.997 years.
    return std::fabs(date1 - date2) * Scale / (static_cast<double>(PerNum) / PerDen);
}

// Dates less than a millisecond apart count as equal, which absorbs the rounding left by date
// arithmetic.
double Compare(double a, double b) {
    if (std::fabs(a - b) < 1.0 / kMsPerDay) return 0.0;
    return a < b ? -1.0 : 1.0;
}
double date_compare_datetime(double a, double b) { return Compare(a, b); }
double date_compare_date(double a, double b) {
    // Only equality needs the whole days; once they differ, the full values are ordered the same
    // way.
    if (std::trunc(a) == std::trunc(b)) return 0.0;
    return a < b ? -1.0 : 1.0;
}
double date_compare_time(double a, double b) { return Compare(a - std::trunc(a), b - std::trunc(b)); }
double date_date_of(double date) { return std::trunc(date); }
double date_time_of(double date) { return date - std::trunc(date); }

// Fixed formats stand in for regional ones: 2003-02-28 and 13:05:09.
std::string DateText(const DateParts& p) {
    // Ten characters and the terminator fit, because Decode keeps the year to four digits.
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "%04d-%02d-%02d", p.year, p.month, p.day);
    return buffer;
}
std::string TimeText(const DateParts& p) {
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "%02d:%02d:%02d", p.hour, p.minute, p.second);
    return buffer;
}
std::string DateTimeText(const DateParts& p) {
    // Milliseconds are not looked at, so half a second past midnight also prints as the date
    // alone.
    bool midnight = p.hour == 0 && p.minute == 0 && p.second == 0;
    return midnight ? DateText(p) : DateText(p) + " " + TimeText(p);
}

template <std::string (*Of)(const DateParts&)>
std::optional<std::string> GetText(double date) {
    std::optional<DateParts> parts = Decode(date);
    return parts ? std::optional<std::string>(Of(*parts)) : std::nullopt;
}

// ---- Code execution ------------------------------------------------------------------------

namespace msg {
constexpr std::string_view kNoFileToExecute = "Trying to execute non-existing file.";
constexpr std::string_view kStringNotCompiled = "COMPILATION ERROR in string to be executed";
constexpr std::string_view kFileNotCompiled = "COMPILATION ERROR in file to be executed";
constexpr std::string_view kIndexTooLarge = "Array index >= 32000";
constexpr std::string_view kNegativeIndex = "Negative array index";
}  // namespace msg

// Compiles `text` anew as a program and runs it with the caller's self and other, the
// call's arguments after the first becoming argument0, argument1, ...; the caller's
// arguments are restored afterwards. A compile error is shown under `header` and the game
// goes on; a failure leaves the result at 0.
void ExecuteText(CInstance* self, CInstance* other, int argc, const RValue* args,
                 std::string_view text, std::string_view header, RValue& result) {
    // A copy, not a reference: the nested program uses the same store, and the loop below
    // overwrites it.
    const std::array<RValue, kMaxArguments> saved = ArgumentStore();
    std::array<RValue, kMaxArguments>& arguments = ArgumentStore();
    for (int i = 0; i < kMaxArguments; ++i) {
        // Shifts by one because args[0] holds the code or file name. With two further arguments 7
        // and 8, argument0 is 7, argument1 is 8 and the rest are 0, so none of the caller's values
        // show through.
        arguments[static_cast<size_t>(i)] = i + 1 < argc ? args[i + 1] : RValue(0.0);
    }
    CCode code(text, false);
    if (!Compile(code)) {
        // Copies the error text before the next two calls touch the error state.
        const std::string message = std::string(header) + "\r" + Errors().text;
        // The calling code goes on, so its own errors must be recorded afresh.
        ClearErrorFlag();
        ShowError(message, false);
    } else if (!ExecuteCodeReport(self, other, code, result)) {
        // Replaces whatever the failed run may have stored.
        result = 0.0;
    }
    // Reached after a compile error, a failed run and a success alike; an early return above would
    // leave the caller with the nested program's arguments.
    ArgumentStore() = saved;
}

void execute_string(CInstance* self, CInstance* other, int argc, RValue* args, RValue& result) {
    // The table admits any argument count, so an empty call must be caught before args[0] is read.
    if (argc == 0) return;
    ExecuteText(self, other, argc, args, args[0].text(), msg::kStringNotCompiled, result);
}

// The file's lines, each followed by a carriage return; a line ends at CR LF, CR or LF.
std::string JoinLines(std::string_view bytes) {
    std::string text;
    size_t start = 0;
    while (start < bytes.size()) {
        // When no line end is left the search gives npos; the minimum turns that into the end of
        // the bytes, so an unterminated last line is kept too.
        size_t end = std::min(bytes.find_first_of("\r\n", start), bytes.size());
        text.append(bytes.substr(start, end - start)).push_back('\r');
        // Steps over the CR of a CR LF pair so that the pair ends one line; otherwise each such
        // break would add an empty line.
        if (bytes.substr(end).starts_with("\r\n")) ++end;
        start = end + 1;
    }
    return text;
}

void execute_file(CInstance* self, CInstance* other, int argc, RValue* args, RValue& result) {
    if (argc == 0) return;
    const std::filesystem::path path = platform::ResolvePath(args[0].text());
    std::error_code error;
    std::ifstream file;
    // On some systems a directory opens as a stream, so it is ruled out first. Binary mode leaves
    // the line ends for JoinLines to handle.
    if (!std::filesystem::is_directory(path, error)) file.open(path, std::ios::binary);
    // A file that cannot be read cannot be executed either.
    if (!file.is_open()) return ReportRuntimeError(msg::kNoFileToExecute, false);
    const std::string bytes{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
    // The joined text is a temporary that lives until this call returns, which covers the view
    // ExecuteText holds.
    ExecuteText(self, other, argc, args, JoinLines(bytes), msg::kFileNotCompiled, result);
}

// ---- Variables by name ---------------------------------------------------------------------

// The global forms see only the global store; the local ones see self's variables,
// built-in ones included.
enum class Scope { kGlobal, kLocal };

// Returns whether the element was found; out is meaningful only then. Without a self the local
// form finds nothing.
template <Scope S>
bool ReadByName(CInstance* self, std::string_view name, int64_t index, RValue& out) {
    const int32_t id = VariableId(name);
    if constexpr (S == Scope::kGlobal) {
        return GetGlobal(id, index, out);
    } else {
        return self != nullptr && ReadInstanceVariable(self, id, index, out);
    }
}

// A read-only built-in is left as it is, without a message.
template <Scope S>
void WriteByName(CInstance* self, std::string_view name, int64_t index, const RValue& value) {
    const int32_t id = VariableId(name);
    // A local write without a self is dropped silently, matching the local read.
    if constexpr (S == Scope::kGlobal) {
        SetGlobal(id, index, value);
    } else if (self != nullptr) {
        WriteInstanceVariable(self, id, index, value);
    }
}

// The flat index of the array forms' `Dimensions` index arguments; an index of 32000 or
// more is reported and gives none, a negative one gives -1, which names no element.
template <int Dimensions>
std::optional<int64_t> FlatIndex(const RValue* indices) {
    // With no dimensions the loop is skipped and the index is 0, the element under which a plain
    // variable is reached.
    int64_t flat = 0;
    bool negative = false;
    for (int i = 0; i < Dimensions; ++i) {
        const int64_t index = RoundToInt(indices[i].real());
        if (index >= kArrayDimension) {
            ReportRuntimeError(msg::kIndexTooLarge, false);
            return std::nullopt;
        }
        negative = negative || index < 0;
        // Row by row: [2, 5] gives 2 * 32000 + 5 = 64005. After a negative index the sum stops but
        // the loop goes on, so [-1, 40000] still reports the index that is too large.
        if (!negative) flat = flat * kArrayDimension + index;
    }
    return negative ? -1 : flat;
}

template <Scope S>
void VariableExists(CInstance* self, CInstance*, int, RValue* args, RValue& result) {
    RValue value;
    result = ReadByName<S>(self, args[0].text(), 0, value) ? 1.0 : 0.0;
}

// A missing variable or element reads as the real 0.
template <Scope S, int Dimensions>
void VariableGet(CInstance* self, CInstance*, int, RValue* args, RValue& result) {
    const std::optional<int64_t> index = FlatIndex<Dimensions>(args + 1);
    // An index that is too large has already been reported by FlatIndex; a negative one is passed
    // over silently here, whereas VariableSet reports it.
    if (!index || *index < 0) return;
    RValue value;
    if (ReadByName<S>(self, args[0].text(), *index, value)) result = std::move(value);
}

template <Scope S, int Dimensions>
void VariableSet(CInstance* self, CInstance*, int, RValue* args, RValue&) {
    const std::optional<int64_t> index = FlatIndex<Dimensions>(args + 1);
    if (!index) return;
    if (*index < 0) return ReportRuntimeError(msg::kNegativeIndex, false);
    // The new value follows the name and the indices, so it is args[1], args[2] or args[3] for
    // zero, one or two dimensions.
    WriteByName<S>(self, args[0].text(), *index, args[1 + Dimensions]);
}

// The argument count comes from Dimensions, the name plus the indices, which keeps the table in
// step with what FlatIndex reads; SetDef adds one for the value.
template <Scope S, int Dimensions>
constexpr FunctionDef GetDef(const char* name) {
    return FunctionDef{name, &VariableGet<S, Dimensions>, 1 + Dimensions};
}
template <Scope S, int Dimensions>
constexpr FunctionDef SetDef(const char* name) {
    return FunctionDef{name, &VariableSet<S, Dimensions>, 2 + Dimensions};
}

// ---- Registration --------------------------------------------------------------------------

constexpr FunctionDef kMiscFunctions[] = {
    Def<show_debug_message>("show_debug_message"),
    Def<set_program_priority>("set_program_priority"),

    {"execute_string", execute_string, kAnyArgumentCount},
    {"execute_file", execute_file, kAnyArgumentCount},

    {"variable_global_exists", VariableExists<Scope::kGlobal>, 1},
    {"variable_local_exists", VariableExists<Scope::kLocal>, 1},
    GetDef<Scope::kGlobal, 0>("variable_global_get"),
    GetDef<Scope::kGlobal, 1>("variable_global_array_get"),
    GetDef<Scope::kGlobal, 2>("variable_global_array2_get"),
    GetDef<Scope::kLocal, 0>("variable_local_get"),
    GetDef<Scope::kLocal, 1>("variable_local_array_get"),
    GetDef<Scope::kLocal, 2>("variable_local_array2_get"),
    SetDef<Scope::kGlobal, 0>("variable_global_set"),
    SetDef<Scope::kGlobal, 1>("variable_global_array_set"),
    SetDef<Scope::kGlobal, 2>("variable_global_array2_set"),
    SetDef<Scope::kLocal, 0>("variable_local_set"),
    SetDef<Scope::kLocal, 1>("variable_local_array_set"),
    SetDef<Scope::kLocal, 2>("variable_local_array2_set"),

    Def<clipboard_has_text>("clipboard_has_text"),
    Def<clipboard_get_text>("clipboard_get_text"),
    Def<clipboard_set_text>("clipboard_set_text"),

    Def<date_current_datetime>("date_current_datetime"),
    Def<date_current_date>("date_current_date"),
    Def<date_current_time>("date_current_time"),
    Def<date_create_datetime>("date_create_datetime"),
    Def<date_create_date>("date_create_date"),
    Def<date_create_time>("date_create_time"),
    Def<date_valid_datetime>("date_valid_datetime"),
    Def<date_valid_date>("date_valid_date"),
    Def<date_valid_time>("date_valid_time"),
    Def<date_inc_year>("date_inc_year"),
    Def<date_inc_month>("date_inc_month"),
    Def<date_inc_week>("date_inc_week"),
    Def<date_inc_day>("date_inc_day"),
    Def<IncUnits<24>>("date_inc_hour"),
    Def<IncUnits<1440>>("date_inc_minute"),
    Def<IncUnits<86400>>("date_inc_second"),
    Def<Get<&DateParts::year>>("date_get_year"),
    Def<Get<&DateParts::month>>("date_get_month"),
    Def<Get<&DateParts::day>>("date_get_day"),
    Def<GetDerived<IsoWeek>>("date_get_week"),
    Def<Get<&DateParts::hour>>("date_get_hour"),
    Def<Get<&DateParts::minute>>("date_get_minute"),
    Def<Get<&DateParts::second>>("date_get_second"),
    Def<GetDerived<Weekday>>("date_get_weekday"),
    Def<GetDerived<DayOfYear>>("date_get_day_of_year"),
    Def<GetDerived<HourOfYear>>("date_get_hour_of_year"),
    Def<GetDerived<MinuteOfYear>>("date_get_minute_of_year"),
    Def<GetDerived<SecondOfYear>>("date_get_second_of_year"),
    Def<Span<1, 1461, 4>>("date_year_span"),
    Def<Span<1, 487, 16>>("date_month_span"),
    Def<Span<1, 7>>("date_week_span"),
    Def<Span<1, 1>>("date_day_span"),
    Def<Span<24, 1>>("date_hour_span"),
    Def<Span<1440, 1>>("date_minute_span"),
    Def<Span<86400, 1>>("date_second_span"),
    Def<date_compare_datetime>("date_compare_datetime"),
    Def<date_compare_date>("date_compare_date"),
    Def<date_compare_time>("date_compare_time"),
    Def<date_date_of>("date_date_of"),
    Def<date_time_of>("date_time_of"),
    Def<GetText<DateTimeText>>("date_datetime_string"),
    Def<GetText<DateText>>("date_date_string"),
    Def<GetText<TimeText>>("date_time_string"),
    Def<GetDerived<DaysInMonthOf>>("date_days_in_month"),
    Def<GetDerived<DaysInYearOf>>("date_days_in_year"),
    Def<date_leap_year>("date_leap_year"),
    Def<date_is_today>("date_is_today"),
};

}  // namespace

std::span<const FunctionDef> MiscFunctionTable() { return kMiscFunctions; }

}  // namespace quillon
