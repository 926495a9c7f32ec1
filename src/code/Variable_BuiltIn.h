// The 155 built-in variables: 104 game-wide ones, then 51 per-instance ones.
//
// Game-wide variables that belong to rooms, views, backgrounds, input and the main
// loop are plain fields of RGameState until their owners take them over; the language's
// own ones (arguments, directories, clock, census, error state) are computed here.
// Per-instance variables and the room variables are registered by the runtime
// (Instance_Class, Room_Main), which keeps their coupled fields in step.
#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace quillon {

constexpr int kLayerCount = 8;  // backgrounds and views

struct RGameState {
    int32_t transition_kind = 0, transition_steps = 80;
    int32_t score = 0, lives = -1;
    double health = 100;
    int32_t game_id = 0;
    int32_t background_color = 0xC0C0C0;
    bool background_showcolor = true;
    std::array<bool, kLayerCount> background_visible{}, background_foreground{};
    std::array<int32_t, kLayerCount> background_index{-1, -1, -1, -1, -1, -1, -1, -1};
    std::array<double, kLayerCount> background_x{}, background_y{}, background_width{},
        background_height{};
    std::array<bool, kLayerCount> background_htiled{}, background_vtiled{};
    std::array<double, kLayerCount> background_xscale{1, 1, 1, 1, 1, 1, 1, 1},
        background_yscale{1, 1, 1, 1, 1, 1, 1, 1}, background_hspeed{}, background_vspeed{};
    std::array<int32_t, kLayerCount> background_blend{0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF,
                                                      0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF};
    std::array<double, kLayerCount> background_alpha{1, 1, 1, 1, 1, 1, 1, 1};
    bool view_enabled = false;
    int32_t view_current = 0;
    std::array<bool, kLayerCount> view_visible{};
    std::array<double, kLayerCount> view_xview{}, view_yview{}, view_wview{}, view_hview{},
        view_xport{}, view_yport{}, view_wport{}, view_hport{}, view_angle{}, view_hborder{},
        view_vborder{}, view_hspeed{}, view_vspeed{};
    std::array<int32_t, kLayerCount> view_object{-4, -4, -4, -4, -4, -4, -4, -4};
    double mouse_x = 0, mouse_y = 0;
    int32_t mouse_button = 0, mouse_lastbutton = 0;
    int32_t keyboard_key = 0, keyboard_lastkey = 0;
    std::string keyboard_lastchar, keyboard_string;
    int32_t cursor_sprite = -1;
    bool show_score = true, show_lives = false, show_health = false;
    std::string caption_score = "Score: ", caption_lives = "Lives: ", caption_health = "Health: ";
    double fps = 0;
    int32_t event_type = 0, event_number = 0, event_object = 0, event_action = 0;
    bool debug_mode = false;
};

RGameState& GameState();

// Registers the 104 game-wide built-in variables; RegisterBuiltins (app/Builtin_Tables)
// calls it once, before the runtime's per-instance ones.
void RegisterBuiltinVariables();

}  // namespace quillon
