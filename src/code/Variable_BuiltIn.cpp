#include "code/Variable_BuiltIn.h"

#include <filesystem>
#include <limits>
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
#include "runtime/IO_Main.h"
#include "runtime/Instance_Class.h"
#include "runtime/Room_Draw.h"
#include "runtime/Room_Main.h"

namespace quillon {

RGameState& GameState() {
    static RGameState state;
    return state;
}

namespace {
constexpr double kVersion = 800;

template <auto Field>
bool GetGame(CInstance*, int64_t, RValue& out) {
    LoadVariable(GameState().*Field, out);
    return true;
}

template <auto Field>
bool SetGame(CInstance*, int64_t, const RValue& value) {
    StoreVariable(GameState().*Field, value);
    return true;
}

// Input variables take only values in their range; others are ignored.
template <auto Field, int32_t Low, int32_t High>
bool SetGameInRange(CInstance*, int64_t, const RValue& value) {
    const int64_t v = RoundToInt(value.real());
    if (v >= Low && v <= High) GameState().*Field = int32_t(v);
    return true;
}

bool SetLastChar(CInstance*, int64_t, const RValue& value) {
    const std::string text = value.textCopy();
    if (!text.empty()) GameState().keyboard_lastchar = text.substr(0, 1);
    return true;
}

template <int Axis>
bool GetMouse(CInstance*, int64_t, RValue& out) {
    double position[2] = {0, 0};
    MouseRoomPosition(position[0], position[1]);
    out = position[Axis];
    return true;
}

bool SetShowScore(CInstance*, int64_t, const RValue& value) {
    StoreVariable(GameState().show_score, value);
    GameState().show_score_assigned = true;
    return true;
}

bool GetArgumentRelative(CInstance*, int64_t, RValue& out) {
    out = ArgumentRelative() ? 1.0 : 0.0;
    return true;
}

template <int N>
bool GetArgument(CInstance*, int64_t, RValue& out) {
    out = ArgumentStore()[N];
    return true;
}

template <int N>
bool SetArgument(CInstance*, int64_t, const RValue& value) {
    ArgumentStore()[N] = value;
    return true;
}

// argument[i]: an index outside 0..15 means argument 0.
size_t ArgumentIndex(int64_t index) {
    return index >= 0 && index < kMaxArguments ? static_cast<size_t>(index) : 0;
}

bool GetArgumentIndexed(CInstance*, int64_t index, RValue& out) {
    out = ArgumentStore()[ArgumentIndex(index)];
    return true;
}

bool SetArgumentIndexed(CInstance*, int64_t index, const RValue& value) {
    ArgumentStore()[ArgumentIndex(index)] = value;
    return true;
}

bool GetWorkingDirectory(CInstance*, int64_t, RValue& out) {
    std::error_code error;
    out = RValue(std::filesystem::current_path(error).string());
    return true;
}

bool GetProgramDirectory(CInstance*, int64_t, RValue& out) {
    out = RValue(platform::OwnExecutable().parent_path().string());
    return true;
}

bool GetTempDirectory(CInstance*, int64_t, RValue& out) {
    out = RValue(TempDirectory().string());
    return true;
}

bool GetInstanceCount(CInstance*, int64_t, RValue& out) {
    out = static_cast<double>(RoomInstances().size());
    return true;
}

bool GetInstanceId(CInstance*, int64_t index, RValue& out) {
    const std::vector<CInstance*>& list = RoomInstances();
    out = index >= 0 && static_cast<size_t>(index) < list.size()
              ? static_cast<double>(list[static_cast<size_t>(index)]->id)
              : -4.0;  // noone
    return true;
}

bool GetCurrentTime(CInstance*, int64_t, RValue& out) {
    out = static_cast<double>(static_cast<uint32_t>(platform::UptimeMilliseconds()));  // a 32-bit tick count wraps
    return true;
}

enum class Clock { kYear, kMonth, kDay, kWeekday, kHour, kMinute, kSecond };

template <Clock Part>
bool GetClock(CInstance*, int64_t, RValue& out) {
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
    Errors().error_occurred = value.real() >= 0.5;
    return true;
}

bool GetErrorLast(CInstance*, int64_t, RValue& out) {
    out = RValue(Errors().error_last);
    return true;
}

bool SetErrorLast(CInstance*, int64_t, const RValue& value) {
    Errors().error_last = value.textCopy();
    return true;
}

bool GetVersion(CInstance*, int64_t, RValue& out) {
    out = kVersion;
    return true;
}

struct VariableDef {
    std::string_view name;
    VariableGetter getter;
    VariableSetter setter;  // null: read-only
};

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
    {"room", GetRoom, SetRoom},
    {"room_first", GetRoomFirst, nullptr},
    {"room_last", GetRoomLast, nullptr},
    {"transition_kind", GetGame<&RGameState::transition_kind>, SetGame<&RGameState::transition_kind>},
    {"transition_steps", GetGame<&RGameState::transition_steps>, SetTransitionSteps},
    {"score", GetGame<&RGameState::score>, SetGame<&RGameState::score>},
    {"lives", GetGame<&RGameState::lives>, SetLives},
    {"health", GetGame<&RGameState::health>, SetHealth},
    {"game_id", GetGame<&RGameState::game_id>, nullptr},
    {"working_directory", GetWorkingDirectory, nullptr},
    {"temp_directory", GetTempDirectory, nullptr},
    {"program_directory", GetProgramDirectory, nullptr},
    {"instance_count", GetInstanceCount, nullptr},
    {"instance_id", GetInstanceId, nullptr},
    {"room_width", GetRoomWidth, nullptr},
    {"room_height", GetRoomHeight, nullptr},
    {"room_caption", GetRoomCaption, SetRoomCaption},
    {"room_speed", GetRoomSpeed, SetRoomSpeed},
    {"room_persistent", GetRoomPersistent, SetRoomPersistent},
    {"background_color", GetRoomVariable<&CRoom::background_colour>, SetRoomVariable<&CRoom::background_colour>},
    {"background_showcolor", GetRoomVariable<&CRoom::show_background_colour>, SetRoomVariable<&CRoom::show_background_colour>},
    {"background_visible", GetLayerVariable<&CRoom::backgrounds, &CBack::visible>, SetLayerVariable<&CRoom::backgrounds, &CBack::visible>},
    {"background_foreground", GetLayerVariable<&CRoom::backgrounds, &CBack::foreground>, SetLayerVariable<&CRoom::backgrounds, &CBack::foreground>},
    {"background_index", GetLayerVariable<&CRoom::backgrounds, &CBack::background_index>, SetLayerVariable<&CRoom::backgrounds, &CBack::background_index>},
    {"background_x", GetLayerVariable<&CRoom::backgrounds, &CBack::x>, SetLayerVariable<&CRoom::backgrounds, &CBack::x>},
    {"background_y", GetLayerVariable<&CRoom::backgrounds, &CBack::y>, SetLayerVariable<&CRoom::backgrounds, &CBack::y>},
    {"background_width", GetBackgroundSize<true>, nullptr},
    {"background_height", GetBackgroundSize<false>, nullptr},
    {"background_htiled", GetLayerVariable<&CRoom::backgrounds, &CBack::tile_horizontally>, SetLayerVariable<&CRoom::backgrounds, &CBack::tile_horizontally>},
    {"background_vtiled", GetLayerVariable<&CRoom::backgrounds, &CBack::tile_vertically>, SetLayerVariable<&CRoom::backgrounds, &CBack::tile_vertically>},
    {"background_xscale", GetLayerVariable<&CRoom::backgrounds, &CBack::xscale>, SetLayerVariable<&CRoom::backgrounds, &CBack::xscale>},
    {"background_yscale", GetLayerVariable<&CRoom::backgrounds, &CBack::yscale>, SetLayerVariable<&CRoom::backgrounds, &CBack::yscale>},
    {"background_hspeed", GetLayerVariable<&CRoom::backgrounds, &CBack::hspeed>, SetLayerVariable<&CRoom::backgrounds, &CBack::hspeed>},
    {"background_vspeed", GetLayerVariable<&CRoom::backgrounds, &CBack::vspeed>, SetLayerVariable<&CRoom::backgrounds, &CBack::vspeed>},
    {"background_blend", GetLayerVariable<&CRoom::backgrounds, &CBack::blend_colour>, SetLayerVariable<&CRoom::backgrounds, &CBack::blend_colour>},
    {"background_alpha", GetLayerVariable<&CRoom::backgrounds, &CBack::alpha>, SetLayerVariable<&CRoom::backgrounds, &CBack::alpha>},
    {"view_enabled", GetRoomVariable<&CRoom::views_enabled>, SetRoomVariable<&CRoom::views_enabled>},
    {"view_current", GetGame<&RGameState::view_current>, nullptr},
    {"view_visible", GetLayerVariable<&CRoom::views, &CView::visible>, SetLayerVariable<&CRoom::views, &CView::visible>},
    {"view_xview", GetLayerVariable<&CRoom::views, &CView::view_x>, SetLayerVariable<&CRoom::views, &CView::view_x>},
    {"view_yview", GetLayerVariable<&CRoom::views, &CView::view_y>, SetLayerVariable<&CRoom::views, &CView::view_y>},
    {"view_wview", GetLayerVariable<&CRoom::views, &CView::view_width>, SetLayerVariable<&CRoom::views, &CView::view_width>},
    {"view_hview", GetLayerVariable<&CRoom::views, &CView::view_height>, SetLayerVariable<&CRoom::views, &CView::view_height>},
    {"view_xport", GetLayerVariable<&CRoom::views, &CView::port_x>, SetLayerVariable<&CRoom::views, &CView::port_x>},
    {"view_yport", GetLayerVariable<&CRoom::views, &CView::port_y>, SetLayerVariable<&CRoom::views, &CView::port_y>},
    {"view_wport", GetLayerVariable<&CRoom::views, &CView::port_width>, SetLayerVariable<&CRoom::views, &CView::port_width>},
    {"view_hport", GetLayerVariable<&CRoom::views, &CView::port_height>, SetLayerVariable<&CRoom::views, &CView::port_height>},
    {"view_angle", GetLayerVariable<&CRoom::views, &CView::angle>, SetLayerVariable<&CRoom::views, &CView::angle>},
    {"view_hborder", GetLayerVariable<&CRoom::views, &CView::horizontal_border>, SetLayerVariable<&CRoom::views, &CView::horizontal_border>},
    {"view_vborder", GetLayerVariable<&CRoom::views, &CView::vertical_border>, SetLayerVariable<&CRoom::views, &CView::vertical_border>},
    {"view_hspeed", GetLayerVariable<&CRoom::views, &CView::horizontal_speed>, SetLayerVariable<&CRoom::views, &CView::horizontal_speed>},
    {"view_vspeed", GetLayerVariable<&CRoom::views, &CView::vertical_speed>, SetLayerVariable<&CRoom::views, &CView::vertical_speed>},
    {"view_object", GetLayerVariable<&CRoom::views, &CView::followed_object>, SetLayerVariable<&CRoom::views, &CView::followed_object>},
    {"mouse_x", GetMouse<0>, nullptr},
    {"mouse_y", GetMouse<1>, nullptr},
    {"mouse_button", GetGame<&RGameState::mouse_button>, SetGameInRange<&RGameState::mouse_button, 1, 3>},
    {"mouse_lastbutton", GetGame<&RGameState::mouse_lastbutton>, SetGameInRange<&RGameState::mouse_lastbutton, 1, 3>},
    {"keyboard_key", GetGame<&RGameState::keyboard_key>, SetGameInRange<&RGameState::keyboard_key, 0, 255>},
    {"keyboard_lastkey", GetGame<&RGameState::keyboard_lastkey>, SetGameInRange<&RGameState::keyboard_lastkey, 0, 255>},
    {"keyboard_lastchar", GetGame<&RGameState::keyboard_lastchar>, SetLastChar},
    {"keyboard_string", GetGame<&RGameState::keyboard_string>, SetGame<&RGameState::keyboard_string>},
    {"cursor_sprite", GetGame<&RGameState::cursor_sprite>, SetGame<&RGameState::cursor_sprite>},
    {"show_score", GetGame<&RGameState::show_score>, SetShowScore},
    {"show_lives", GetGame<&RGameState::show_lives>, SetGame<&RGameState::show_lives>},
    {"show_health", GetGame<&RGameState::show_health>, SetGame<&RGameState::show_health>},
    {"caption_score", GetGame<&RGameState::caption_score>, SetGame<&RGameState::caption_score>},
    {"caption_lives", GetGame<&RGameState::caption_lives>, SetGame<&RGameState::caption_lives>},
    {"caption_health", GetGame<&RGameState::caption_health>, SetGame<&RGameState::caption_health>},
    {"fps", GetGame<&RGameState::fps>, nullptr},
    {"current_time", GetCurrentTime, nullptr},
    {"current_year", GetClock<Clock::kYear>, nullptr},
    {"current_month", GetClock<Clock::kMonth>, nullptr},
    {"current_day", GetClock<Clock::kDay>, nullptr},
    {"current_weekday", GetClock<Clock::kWeekday>, nullptr},
    {"current_hour", GetClock<Clock::kHour>, nullptr},
    {"current_minute", GetClock<Clock::kMinute>, nullptr},
    {"current_second", GetClock<Clock::kSecond>, nullptr},
    {"event_type", GetGame<&RGameState::event_type>, nullptr},
    {"event_number", GetGame<&RGameState::event_number>, nullptr},
    {"event_object", GetGame<&RGameState::event_object>, nullptr},
    {"event_action", GetGame<&RGameState::event_action>, nullptr},
    {"secure_mode", GetSecureMode, nullptr},
    {"debug_mode", GetGame<&RGameState::debug_mode>, nullptr},
    {"error_occurred", GetErrorOccurred, SetErrorOccurred},
    {"error_last", GetErrorLast, SetErrorLast},
    {"quillon_version", GetVersion, nullptr},
};
}  // namespace

void RegisterBuiltinVariables() {
    for (const VariableDef& def : kBuiltinVariables) {
        AddBuiltinVariable(def.name, def.getter, def.setter, def.setter != nullptr);
    }
}

}  // namespace quillon
