// Loading progress: start-up reports each step's value and text here. The loading
// window shows them; tests and the headless runner can listen.
#pragma once

#include <functional>
#include <string_view>

namespace quillon {

using ProgressListener = std::function<void(int value, std::string_view text)>;

void SetProgressListener(ProgressListener listener);
void ReportProgress(int value, std::string_view text);

}  // namespace quillon
