// Modal message boxes. Headless, and wherever no window can be shown, the text is
// printed to standard error and the default answer is taken.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quillon::platform {

// The message-box service of a backend (Platform.h).
class MessageBoxes {
public:
    virtual ~MessageBoxes() = default;
    // False when no box could be shown.
    virtual bool Show(std::string_view text) = 0;
    // True for Yes; none when no box could be shown.
    virtual std::optional<bool> AskYesNo(std::string_view text) = 0;

    // What a dialog gave: whether one could be shown, and the answer (none: cancelled).
    template <class T>
    struct Reply {
        bool shown = false;
        std::optional<T> answer;
    };
    // Up to three buttons, an empty caption having none; "&" marks a caption's shortcut
    // letter. The answer is the button chosen (1 ... 3), or 0 when the box was closed
    // otherwise.
    virtual Reply<int> ChooseButton(std::string_view text, const std::array<std::string, 3>& captions) = 0;
    // The desktop's own dialogs, where it has them.
    virtual Reply<std::string> AskString(std::string_view text, std::string_view initial) = 0;
    virtual Reply<int> ChooseMenuItem(const std::vector<std::string>& items) = 0;
    // Colours as 0x00BBGGRR.
    virtual Reply<int64_t> ChooseColour(int64_t initial) = 0;
    enum class FileKind { kOpen, kSave, kDirectory };
    // `filter` is pairs of description and patterns, all separated by '|', patterns
    // within a pair by ';'.
    virtual Reply<std::string> ChooseFile(FileKind kind, std::string_view filter, std::string_view start,
                                          std::string_view caption) = 0;
};

// A button's caption as shown: each "&" marks the letter after it ("&&" is a plain "&").
std::string WithoutShortcut(std::string_view caption);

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

// The dialogs of the active backend. Where the desktop has none, `drawn` (the runner's
// own dialog) is tried; where nothing can be shown, the text (or a line naming the
// dialog) is printed to standard error and the answer is that of pressing Escape: 0 for
// buttons, none for the rest (the caller's default).
template <class T>
using DrawnDialog = std::function<MessageBoxes::Reply<T>()>;
int ChooseButton(std::string_view text, const std::array<std::string, 3>& captions);
std::optional<std::string> AskString(std::string_view text, std::string_view initial);
std::optional<int> ChooseMenuItem(const std::vector<std::string>& items, const DrawnDialog<int>& drawn = {});
std::optional<int64_t> ChooseColour(int64_t initial, const DrawnDialog<int64_t>& drawn = {});
std::optional<std::string> ChooseFile(MessageBoxes::FileKind kind, std::string_view filter, std::string_view start,
                                      std::string_view caption, const DrawnDialog<std::string>& drawn = {});

}  // namespace quillon::platform
