#include "debug/Code_Error.h"

#include <cstdio>

namespace quillon {

ErrorState& Errors() {
    static ErrorState state;
    return state;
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
