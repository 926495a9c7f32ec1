#include "debug/Code_Error.h"

#include <algorithm>
#include <cstdio>
#include <fstream>

#include "code/Code_Main.h"
#include "code/Variable_BuiltIn.h"
#include "resources/Event_Class.h"
#include "resources/Object_Main.h"
#include "resources/TimeLine_Main.h"
#include "runner/Option_Main.h"
#include "runtime/Event_Main.h"
#include "runtime/Run_Main.h"

namespace quillon {

std::string LocateError(std::string_view source, bool isProgram, int pos,
                        std::string_view message) {
    const int length = static_cast<int>(source.size());
    pos = std::clamp(pos, 1, std::max(length, 1));
    const int last = std::min(pos, length);
    int line = 1;
    int column = 0;
    size_t lineStart = 0;
    for (int i = 0; i < last; ++i) {
        const char c = source[static_cast<size_t>(i)];
        const bool lineFeedBreak = c == '\n' && (i == 0 || source[static_cast<size_t>(i) - 1] != '\r');
        if (c == '\r' || lineFeedBreak) {
            ++line;
            column = 0;
        } else {
            ++column;
        }
        if (c == '\r') lineStart = static_cast<size_t>(i) + 1;
    }
    if (!isProgram) {
        return "Error in expression:" + std::string(source) + "\r position " +
               std::to_string(column) + ": " + std::string(message);
    }
    size_t lineEnd = source.find('\r', lineStart);
    if (lineEnd == std::string_view::npos) lineEnd = source.size();
    return "Error in code at line " + std::to_string(line) + ":\r   " +
           std::string(source.substr(lineStart, lineEnd - lineStart)) + "\r" +
           std::string(static_cast<size_t>(column) + 1, ' ') + "^\rat position " +
           std::to_string(column) + ": " + std::string(message);
}

void RecordError(const CCode& code, int pos, std::string_view message) {
    ErrorState& state = Errors();
    if (state.flag) return;
    state.flag = true;
    state.text = LocateError(code.Source(), code.kind == CCode::kProgram, pos, message);
}

std::string RuntimeErrorHeader(bool fatal) {
    const RGameState& state = GameState();
    std::string header = std::string(fatal ? "FATAL " : "") + "ERROR in\r\naction number " +
                         std::to_string(state.event_action + 1) + "\r\n";
    if (state.event_type == kTimeLineEventType) {
        header += "at time step " + std::to_string(state.event_number) + "\r\nof time line " +
                  TimeLines().GetName(state.event_object);
    } else {
        header += "of " + EventName(state.event_type, state.event_number) + "\r\nfor object " +
                  Objects().GetName(state.event_object);
    }
    return header + ":\r\n\r\n";
}

void ReportRuntimeError(std::string_view message, bool fatal) {
    ShowError(RuntimeErrorHeader(fatal) + std::string(message), fatal);
}

namespace {
// The error window's text: the message's lines split at carriage returns, line feeds
// dropped. Until the window exists, it goes to standard error.
void Display(std::string_view message) {
    std::string text = "\n" + std::string(43, '_') + "\n";
    for (char c : message) {
        if (c == '\r') text += '\n';
        else if (c != '\n') text += c;
    }
    std::fprintf(stderr, "%s\n", text.c_str());
}

// game_errors.log in the working directory, emptied by the first write of the run.
// A failure to write is silent.
void Log(std::string_view message) {
    ErrorState& state = Errors();
    const auto mode = state.log_written ? std::ios::app : std::ios::trunc;
    state.log_written = true;
    std::ofstream log(kErrorLogName, std::ios::binary | std::ios::out | mode);
    log << message << "\r\n\r\n\r\n";
}
}  // namespace

void ShowError(std::string_view message, bool fatal) {
    ErrorState& state = Errors();
    if (state.aborting) return;
    const GameSettings& settings = Settings();
    if (settings.abort_on_error) fatal = true;
    // Headless, the error window answers Ignore to a non-fatal error.
    if (settings.display_errors) Display(message);
    if (settings.write_errors) Log(message);
    state.error_last = std::string(message);
    state.error_occurred = true;
    if (fatal) {
        state.aborting = true;
        RequestChange(kChangeEndAfterError);
    }
}

}  // namespace quillon
