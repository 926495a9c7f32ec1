// The one entry through which compile and run-time errors reach the player.
//
// Built-in functions report their own problems with ReportRuntimeError(message, false)
// and then return their default value; they never abort the calling code.
#pragma once

#include <string>
#include <string_view>

namespace quillon {

struct ErrorState {
    std::string error_last;
    bool error_occurred = false;
    bool aborting = false;
};

ErrorState& Errors();

// Wraps the message in the run-time header of the current event and shows it.
void ReportRuntimeError(std::string_view message, bool fatal);

// Shows, logs and records an error according to the game's error settings.
void ShowError(std::string_view message, bool fatal);

}  // namespace quillon
