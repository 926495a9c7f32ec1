// Modal message boxes. Headless, and wherever no window can be shown, the text is
// printed to standard error and the default answer is taken.
#pragma once

#include <optional>
#include <string_view>

namespace quillon::platform {

// The message-box service of a backend (Platform.h).
class MessageBoxes {
public:
    virtual ~MessageBoxes() = default;
    // False when no box could be shown.
    virtual bool Show(std::string_view text) = 0;
    // True for Yes; none when no box could be shown.
    virtual std::optional<bool> AskYesNo(std::string_view text) = 0;
};

// SDL's message boxes, and the headless ones that show nothing.
MessageBoxes& DesktopMessageBoxes();
MessageBoxes& HeadlessMessageBoxes();

// A plain message with an OK button, through the active backend; with
// `alsoToStandardError` the text is printed there as well, once, whether or not a window
// could be shown.
void ShowMessageBox(std::string_view text, bool alsoToStandardError = false);

// A question with Yes and No buttons; true for Yes. Where no box can be shown it
// answers `headlessAnswer`.
bool AskYesNo(std::string_view text, bool headlessAnswer);

}  // namespace quillon::platform
