// The one entry through which compile and run-time errors reach the player.
//
// Compile errors and run-time errors inside a piece of code are recorded first
// (RecordError keeps only the first of one compilation or execution, located by line
// and column in the code's source); the caller then decides whether to show it.
// Built-in functions report their own problems with ReportRuntimeError(message, false)
// and then return their default value; they never abort the calling code.
//
// This module knows neither the game nor its settings: what it needs of them arrives
// through an ErrorSink that the runtime installs at start-up.
#pragma once

#include <string>
#include <string_view>

namespace quillon {

// How the game wants its errors handled (its error settings).
struct ErrorPolicy {
    bool display = true;
    bool write = false;
    bool abort = false;
};

// Where errors leave this module. Without a sink, errors are displayed and nothing more.
struct ErrorSink {
    ErrorPolicy (*policy)() = nullptr;
    // Which action of which event (or moment of which time line) is running.
    std::string (*header)(bool fatal) = nullptr;
    // Asks the game to end after a fatal error.
    void (*end_game)() = nullptr;
};

void SetErrorSink(const ErrorSink& sink);

struct ErrorState {
    std::string error_last;
    bool error_occurred = false;
    bool aborting = false;
    bool log_written = false;  // the first log write of a run empties the file
    std::string window_text;   // every message the error window showed this run
    // The first error of the current compilation or execution.
    bool flag = false;
    std::string text;
};

// At namespace scope and inline: every execution clears the flag, and scripts call each
// other often, so reaching the state must cost no initialisation guard.
inline ErrorState error_state;
inline ErrorState& Errors() { return error_state; }

// True once an error has been recorded in the current compilation or execution.
inline bool ErrorFlag() { return Errors().flag; }
inline void ClearErrorFlag() {
    ErrorState& state = Errors();
    state.flag = false;
    state.text.clear();
}

// Records the located message unless an error is already recorded.
void RecordError(std::string_view source, bool isProgram, int pos, std::string_view message);

// The located text of a message at a 1-based position of the source: the line, the
// caret and the column for a program, the whole source for an expression.
std::string LocateError(std::string_view source, bool isProgram, int pos,
                        std::string_view message);

inline constexpr const char* kErrorLogName = "game_errors.log";

// The header of a run-time error in the current event or time line moment: which
// action of which event of which object (or moment of which time line), as the sink
// tells it.
std::string RuntimeErrorHeader(bool fatal);

// Wraps the message in the run-time header of the current event and shows it.
void ReportRuntimeError(std::string_view message, bool fatal);

// Shows, logs and records an error according to the game's error settings.
void ShowError(std::string_view message, bool fatal);

}  // namespace quillon
