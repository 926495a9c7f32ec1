// Modal message boxes. Headless, and wherever no window can be shown, the text is
// printed to standard error and the default answer is taken.
#pragma once

#include <string_view>

namespace quillon::platform {

// A plain message with an OK button; with `alsoToStandardError` the text is printed
// there as well, once, whether or not a window could be shown.
void ShowMessageBox(std::string_view text, bool alsoToStandardError = false);

// A question with Yes and No buttons; true for Yes. Headless it answers `headlessAnswer`.
bool AskYesNo(std::string_view text, bool headlessAnswer);

}  // namespace quillon::platform
