#include "runner/Runner_Load.h"

#include <utility>

namespace quillon {

namespace {
ProgressListener& Listener() {
    static ProgressListener listener;
    return listener;
}
}  // namespace

void SetProgressListener(ProgressListener listener) { Listener() = std::move(listener); }

void ReportProgress(int value, std::string_view text) {
    if (Listener()) Listener()(value, text);
}

}  // namespace quillon
