// Modal message boxes. Headless, and wherever no window can be shown, the text is
// printed to standard error and the default answer is taken.
#pragma once

#include <string_view>

namespace quillon::platform {

// A plain message with an OK button.
void ShowMessageBox(std::string_view text);

// A question with Yes and No buttons; true for Yes. Headless it answers `headlessAnswer`.
bool AskYesNo(std::string_view text, bool headlessAnswer);

}  // namespace quillon::platform
