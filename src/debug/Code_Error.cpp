#include "debug/Code_Error.h"

#include <algorithm>
#include <cstdio>
#include <fstream>

#include "platform/Message_Box.h"
#include "platform/Platform.h"
#include "platform/Platform_Clipboard.h"

namespace quillon {

namespace {
ErrorSink& Sink() {
    static ErrorSink sink;
    return sink;
}
}  // namespace

void SetErrorSink(const ErrorSink& sink) { Sink() = sink; }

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

void RecordError(std::string_view source, bool isProgram, int pos, std::string_view message) {
    ErrorState& state = Errors();
    if (state.flag) return;
    state.flag = true;
    state.text = LocateError(source, isProgram, pos, message);
}

std::string RuntimeErrorHeader(bool fatal) { return Sink().header ? Sink().header(fatal) : std::string(); }

void ReportRuntimeError(std::string_view message, bool fatal) {
    ShowError(RuntimeErrorHeader(fatal) + std::string(message), fatal);
}

namespace {
// Adds the message to the error window's text (its lines split at carriage returns,
// line feeds dropped) and shows the window: Abort, Ignore (not for a fatal error) and
// Copy, which puts the whole text on the clipboard and shows the window again. True
// when the error stays non-fatal: Ignore, or, where no window can be shown, the message
// printed to standard error as Ignore.
bool Display(std::string_view message, bool fatal) {
    std::string added = "\n" + std::string(43, '_') + "\n";
    for (char c : message) {
        if (c == '\r') added += '\n';
        else if (c != '\n') added += c;
    }
    std::string& text = Errors().window_text;
    text += added;
    constexpr int kIgnore = 2, kCopy = 3;  // Abort is 1
    for (;;) {
        const auto reply = platform::ActiveBackend().message_boxes->ChooseButton(
            text, {"&Abort", fatal ? "" : "&Ignore", "&Copy"});
        if (!reply.shown) {
            std::fprintf(stderr, "%s\n", added.c_str());
            return !fatal;
        }
        if (reply.answer != kCopy) return !fatal && reply.answer == kIgnore;
        platform::ActiveClipboard().SetText(text);
    }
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
    const ErrorPolicy policy = Sink().policy ? Sink().policy() : ErrorPolicy{};
    if (policy.abort) fatal = true;
    // Abort, or closing the window any other way, makes the error fatal.
    if (policy.display && !Display(message, fatal)) fatal = true;
    if (policy.write) Log(message);
    state.error_last = std::string(message);
    state.error_occurred = true;
    if (fatal) {
        state.aborting = true;
        if (Sink().end_game) Sink().end_game();
    }
}

}  // namespace quillon
