// The 155 built-in variables: 104 game-wide ones, then 51 per-instance ones.
//
// Game-wide variables that belong to rooms, views, backgrounds, input and the main
// loop are plain fields of RGameState until their owners take them over; the language's
// own ones (arguments, directories, clock, error state) are computed here. The handlers
// of the others, and of the per-instance variables, are the runtime's (Room_Main,
// Room_Draw, IO_Main, Run_Main, Instance_Class), which keeps their coupled fields in
// step; the list in app/Builtin_Tables hands them to the registration.
#pragma once

#include <algorithm>
#include <array>
#include <climits>
#include <cstdint>
#include <initializer_list>
#include <span>
#include <string>
#include <type_traits>

#include "code/Code_Variable.h"
#include "code/RValue.h"

namespace quillon {

constexpr int kLayerCount = 8;  // backgrounds and views

struct RGameState {
    int32_t transition_kind = 0, transition_steps = 80;
    int32_t score = 0, lives = -1;
    double health = 100;
    int32_t game_id = 0;
    int32_t view_current = 0;
    int32_t mouse_button = 0, mouse_lastbutton = 0;
    int32_t keyboard_key = 0, keyboard_lastkey = 0;
    std::string keyboard_lastchar, keyboard_string;
    int32_t cursor_sprite = -1;
    bool show_score = true, show_lives = false, show_health = false;
    bool show_score_assigned = false;  // the caption shows a score of 0 only once the game set show_score
    std::string caption_score = "Score: ", caption_lives = "Lives: ", caption_health = "Health: ";
    double fps = 0;
    int32_t event_type = 0, event_number = 0, event_object = 0, event_action = 0;
    bool debug_mode = false;
};

RGameState& GameState();

// Built-in variable fields: reals and strings as they are; integer fields take the
// rounded value, limited to 32 bits; flags are true when it exceeds 0.5.
template <typename T>
void LoadVariable(const T& field, RValue& out) {
    if constexpr (std::is_same_v<T, std::string>) out = RValue(field);
    else out = static_cast<double>(field);
}

template <typename T>
void StoreVariable(T& field, const RValue& value) {
    if constexpr (std::is_same_v<T, std::string>) field = value.textCopy();
    else if constexpr (std::is_same_v<T, bool>) field = RoundToInt(value.real()) > 0;
    else if constexpr (std::is_same_v<T, double>) field = value.real();
    else field = static_cast<T>(std::clamp<int64_t>(RoundToInt(value.real()), INT32_MIN, INT32_MAX));
}

// Handlers of a plain RGameState field.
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

// Layer arrays (backgrounds, views): an index outside the eight layers addresses layer 0.
inline size_t LayerIndex(int64_t index) {
    return index >= 0 && index < kLayerCount ? static_cast<size_t>(index) : 0;
}

// Registers the 104 game-wide built-in variables in their fixed order, those the
// language does not handle itself with the handlers of the tables `owners` give.
// RegisterBuiltins (app/Builtin_Tables) calls it once, before the runtime's
// per-instance ones. Throws std::logic_error when a variable has no handler or two, or
// a handler names no game-wide variable: programming errors found at start-up.
void RegisterBuiltinVariables(std::initializer_list<std::span<const VariableDef>> owners);

}  // namespace quillon
