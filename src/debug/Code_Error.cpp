#include "debug/Code_Error.h"

#include <algorithm>
#include <cstdio>

#include "code/Code_Main.h"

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

void ReportRuntimeError(std::string_view message, bool fatal) {
    // The event header (object, event, action) joins when the running game exists.
    ShowError(message, fatal);
}

void ShowError(std::string_view message, bool fatal) {
    ErrorState& state = Errors();
    if (state.aborting) return;
    std::fprintf(stderr, "%.*s\n", static_cast<int>(message.size()),
                 message.data());
    state.error_last = std::string(message);
    state.error_occurred = true;
    if (fatal) state.aborting = true;
}

}  // namespace quillon
