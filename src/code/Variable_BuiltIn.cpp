/*
 * Supplies the handlers of the variables the language itself owns and registers the complete,
 * fixed list of game-wide variables. Reads and writes go straight to the live state behind them
 * (the argument store, the error record, the clock, the process), so nothing is cached here. At
 * registration the list's entries without a getter are matched by name with the tables the owners
 * pass in, and a gap, a clash or a leftover stops start-up with an exception. The order of the
 * list, not that of the owners, decides the order of the records.
 */
#include "code/Variable_BuiltIn.h"

#include <filesystem>
#include <limits>
#include <stdexcept>
#include <string_view>
#include <system_error>
#include <type_traits>

#include "code/Code_Exec.h"
#include "code/Code_Variable.h"
#include "debug/Code_Error.h"
#include "platform/Platform_Clock.h"
#include "platform/Platform_Process.h"
#include "runner/Option_Main.h"
#include "runner/Temp_Directory.h"

namespace quillon {

// The state is built on the first call, so code that runs during static initialisation can use it
// too. Callers share this one object by reference.
RGameState& GameState() {
    static RGameState state;
    return state;
}

namespace {
constexpr double kVersion = 800;

// The instance and index are ignored, as in the other getters here that take no array index. The
// flag is the one RunAction's helpers set for the action being run.
bool GetArgumentRelative(CInstance*, int64_t, RValue& out) {
    out = ArgumentRelative() ? 1.0 : 0.0;
    return true;
}

// The slot is fixed at compile time by N and the written index is ignored, so argument3[5] reads
// the same value as argument3. N must be below kMaxArguments, since nothing checks it at run time.
template <int N>
bool GetArgument(CInstance*, int64_t, RValue& out) {
    out = ArgumentStore()[N];
    return true;
}

// Writes into the same store the compiled code of an action gets its arguments in. The slots that
// action filled are restored when its code ends, so an assignment to one of them does not outlive
// the action.
template <int N>
bool SetArgument(CInstance*, int64_t, const RValue& value) {
    ArgumentStore()[N] = value;
    return true;
}

// argument[i]: an index outside 0..15 means argument 0.
size_t ArgumentIndex(int64_t index) {
    // The sign is tested before the cast, as a negative index would otherwise turn into a huge
    // one. Index 3 gives slot 3, while 16 and -1 both give slot 0.
    return index >= 0 && index < kMaxArguments ? static_cast<size_t>(index) : 0;
}

bool GetArgumentIndexed(CInstance*, int64_t index, RValue& out) {
    out = ArgumentStore()[ArgumentIndex(index)];
    return true;
}

// Uses the same mapping as the getter, so a value written through an out-of-range index is read
// back through that index, and it replaces argument0.
bool SetArgumentIndexed(CInstance*, int64_t index, const RValue& value) {
    ArgumentStore()[ArgumentIndex(index)] = value;
    return true;
}

bool GetWorkingDirectory(CInstance*, int64_t, RValue& out) {
    std::error_code error;
    // The overload taking an error code does not throw when the directory cannot be determined; it
    // returns an empty path, and the script then reads an empty string.
    out = RValue(std::filesystem::current_path(error).string());
    return true;
}

// Derived from the path of the running executable, so it does not follow a change of the working
// directory.
bool GetProgramDirectory(CInstance*, int64_t, RValue& out) {
    out = RValue(platform::OwnExecutable().parent_path().string());
    return true;
}

bool GetTempDirectory(CInstance*, int64_t, RValue& out) {
    out = RValue(TempDirectory().string());
    return true;
}

bool GetCurrentTime(CInstance*, int64_t, RValue& out) {
    // The narrowing keeps the low 32 bits: after 4294967295 (about 49.7 days) the next value is 0.
    // Going through an unsigned type keeps the result from turning negative in the upper half of
    // the range.
    out = static_cast<double>(static_cast<uint32_t>(platform::UptimeMilliseconds()));  // a 32-bit tick count wraps
    return true;
}

// Selects the field of the local time that an instantiation of GetClock returns, so one template
// serves all seven variables.
enum class Clock { kYear, kMonth, kDay, kWeekday, kHour, kMinute, kSecond };

template <Clock Part>
bool GetClock(CInstance*, int64_t, RValue& out) {
    // The clock is read anew for each variable. A script that reads current_hour at 10:59:59 and
    // current_minute a second later gets 10 and 0, which belong to different hours.
    const platform::LocalTime local = platform::LocalNow();
    int value = 0;
    switch (Part) {
        case Clock::kYear: value = local.year; break;
        case Clock::kMonth: value = local.month; break;
        case Clock::kDay: value = local.day; break;
        case Clock::kWeekday: value = local.weekday; break;
        case Clock::kHour: value = local.hour; break;
        case Clock::kMinute: value = local.minute; break;
        case Clock::kSecond: value = local.second; break;
    }
    out = static_cast<double>(value);
    return true;
}

bool GetSecureMode(CInstance*, int64_t, RValue& out) {
    out = SecureMode() ? 1.0 : 0.0;
    return true;
}

bool GetErrorOccurred(CInstance*, int64_t, RValue& out) {
    out = Errors().error_occurred ? 1.0 : 0.0;
    return true;
}

bool SetErrorOccurred(CInstance*, int64_t, const RValue& value) {
    // Uses the language's truth rule: 0.5 and above sets the flag, and a string clears it because
    // its real is 0.
    Errors().error_occurred = value.real() >= 0.5;
    return true;
}

bool GetErrorLast(CInstance*, int64_t, RValue& out) {
    out = RValue(Errors().error_last);
    return true;
}

bool SetErrorLast(CInstance*, int64_t, const RValue& value) {
    // Only a string's text is kept. A real has no text, so assigning 5 stores an empty string
    // rather than "5".
    Errors().error_last = value.textCopy();
    return true;
}

bool GetVersion(CInstance*, int64_t, RValue& out) {
    out = kVersion;
    return true;
}

// The game-wide variables in their fixed order. The language's own have their handlers
// here; the others (rooms, views, input, the main loop) are only named, and take the
// handlers their owners give at registration.
const VariableDef kBuiltinVariables[] = {
    {"argument_relative", GetArgumentRelative, nullptr},
    {"argument", GetArgumentIndexed, SetArgumentIndexed},
    {"argument0", GetArgument<0>, SetArgument<0>},
    {"argument1", GetArgument<1>, SetArgument<1>},
    {"argument2", GetArgument<2>, SetArgument<2>},
    {"argument3", GetArgument<3>, SetArgument<3>},
    {"argument4", GetArgument<4>, SetArgument<4>},
    {"argument5", GetArgument<5>, SetArgument<5>},
    {"argument6", GetArgument<6>, SetArgument<6>},
    {"argument7", GetArgument<7>, SetArgument<7>},
    {"argument8", GetArgument<8>, SetArgument<8>},
    {"argument9", GetArgument<9>, SetArgument<9>},
    {"argument10", GetArgument<10>, SetArgument<10>},
    {"argument11", GetArgument<11>, SetArgument<11>},
    {"argument12", GetArgument<12>, SetArgument<12>},
    {"argument13", GetArgument<13>, SetArgument<13>},
    {"argument14", GetArgument<14>, SetArgument<14>},
    {"argument15", GetArgument<15>, SetArgument<15>},
    {"room", nullptr, nullptr},
    {"room_first", nullptr, nullptr},
    {"room_last", nullptr, nullptr},
    {"transition_kind", nullptr, nullptr},
    {"transition_steps", nullptr, nullptr},
    {"score", nullptr, nullptr},
    {"lives", nullptr, nullptr},
    {"health", nullptr, nullptr},
    {"game_id", GetGame<&RGameState::game_id>, nullptr},
    {"working_directory", GetWorkingDirectory, nullptr},
    {"temp_directory", GetTempDirectory, nullptr},
    {"program_directory", GetProgramDirectory, nullptr},
    {"instance_count", nullptr, nullptr},
    {"instance_id", nullptr, nullptr},
    {"room_width", nullptr, nullptr},
    {"room_height", nullptr, nullptr},
    {"room_caption", nullptr, nullptr},
    {"room_speed", nullptr, nullptr},
    {"room_persistent", nullptr, nullptr},
    {"background_color", nullptr, nullptr},
    {"background_showcolor", nullptr, nullptr},
    {"background_visible", nullptr, nullptr},
    {"background_foreground", nullptr, nullptr},
    {"background_index", nullptr, nullptr},
    {"background_x", nullptr, nullptr},
    {"background_y", nullptr, nullptr},
    {"background_width", nullptr, nullptr},
    {"background_height", nullptr, nullptr},
    {"background_htiled", nullptr, nullptr},
    {"background_vtiled", nullptr, nullptr},
    {"background_xscale", nullptr, nullptr},
    {"background_yscale", nullptr, nullptr},
    {"background_hspeed", nullptr, nullptr},
    {"background_vspeed", nullptr, nullptr},
    {"background_blend", nullptr, nullptr},
    {"background_alpha", nullptr, nullptr},
    {"view_enabled", nullptr, nullptr},
    {"view_current", nullptr, nullptr},
    {"view_visible", nullptr, nullptr},
    {"view_xview", nullptr, nullptr},
    {"view_yview", nullptr, nullptr},
    {"view_wview", nullptr, nullptr},
    {"view_hview", nullptr, nullptr},
    {"view_xport", nullptr, nullptr},
    {"view_yport", nullptr, nullptr},
    {"view_wport", nullptr, nullptr},
    {"view_hport", nullptr, nullptr},
    {"view_angle", nullptr, nullptr},
    {"view_hborder", nullptr, nullptr},
    {"view_vborder", nullptr, nullptr},
    {"view_hspeed", nullptr, nullptr},
    {"view_vspeed", nullptr, nullptr},
    {"view_object", nullptr, nullptr},
    {"mouse_x", nullptr, nullptr},
    {"mouse_y", nullptr, nullptr},
    {"mouse_button", nullptr, nullptr},
    {"mouse_lastbutton", nullptr, nullptr},
    {"keyboard_key", nullptr, nullptr},
    {"keyboard_lastkey", nullptr, nullptr},
    {"keyboard_lastchar", nullptr, nullptr},
    {"keyboard_string", nullptr, nullptr},
    {"cursor_sprite", nullptr, nullptr},
    {"show_score", nullptr, nullptr},
    {"show_lives", nullptr, nullptr},
    {"show_health", nullptr, nullptr},
    {"caption_score", nullptr, nullptr},
    {"caption_lives", nullptr, nullptr},
    {"caption_health", nullptr, nullptr},
    {"fps", nullptr, nullptr},
    {"current_time", GetCurrentTime, nullptr},
    {"current_year", GetClock<Clock::kYear>, nullptr},
    {"current_month", GetClock<Clock::kMonth>, nullptr},
    {"current_day", GetClock<Clock::kDay>, nullptr},
    {"current_weekday", GetClock<Clock::kWeekday>, nullptr},
    {"current_hour", GetClock<Clock::kHour>, nullptr},
    {"current_minute", GetClock<Clock::kMinute>, nullptr},
    {"current_second", GetClock<Clock::kSecond>, nullptr},
    {"event_type", nullptr, nullptr},
    {"event_number", nullptr, nullptr},
    {"event_object", nullptr, nullptr},
    {"event_action", nullptr, nullptr},
    {"secure_mode", GetSecureMode, nullptr},
    {"debug_mode", GetGame<&RGameState::debug_mode>, nullptr},
    {"error_occurred", GetErrorOccurred, SetErrorOccurred},
    {"error_last", GetErrorLast, SetErrorLast},
    {"quillon_version", GetVersion, nullptr},
};
}  // namespace

// Meant to run once: a second call would add the same names again, and AddBuiltinVariable throws
// on a duplicate. Records are added as the list is walked, so an exception leaves the earlier ones
// registered.
void RegisterBuiltinVariables(std::initializer_list<std::span<const VariableDef>> owners) {
    size_t given = 0;
    // Counts the owners' entries up front, to be compared at the end with the number that found a
    // place in the list.
    for (std::span<const VariableDef> table : owners) given += table.size();
    size_t taken = 0;
    // Records are appended in list order, and a variable's id is its index in the registry.
    // Inserting a name in the middle therefore shifts the ids of those after it.
    for (const VariableDef& def : kBuiltinVariables) {
        // An entry with its own getter starts out as chosen, so an owner that also supplies that
        // name is rejected just like a second owner.
        const VariableDef* chosen = def.getter ? &def : nullptr;
        for (std::span<const VariableDef> table : owners) {
            for (const VariableDef& owned : table) {
                // The search goes on after a match instead of stopping, which is how a second
                // handler for the same name is found.
                if (owned.name != def.name) continue;
                if (chosen) throw std::logic_error("two handlers for built-in variable " + std::string(def.name));
                chosen = &owned;
                ++taken;
            }
        }
        // Reached when the list only names the variable and no owner supplied it; registering it
        // anyway would leave a null getter in the registry.
        if (!chosen) throw std::logic_error("no handler for built-in variable " + std::string(def.name));
        // The missing setter is what makes a variable read-only, so the settable flag is derived
        // from it and the two cannot disagree.
        AddBuiltinVariable(chosen->name, chosen->getter, chosen->setter, chosen->setter != nullptr);
    }
    // A name can be taken only once without throwing above, so the counts differ exactly when some
    // owner entry matched nothing. With three entries given and two matched, 2 against 3 throws.
    if (taken != given) throw std::logic_error("a handler names no game-wide built-in variable");
}

}  // namespace quillon
