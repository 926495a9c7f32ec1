/*
 * Shows messages and asks questions through the active backend's MessageBoxes, falling back when
 * no dialog can appear. The free functions at the end are the entry points: those with a message
 * convert its line breaks, then they call the backend and interpret its reply. A reply keeps
 * "could not be shown" apart from "shown but cancelled", since only the first leads to a fallback.
 * The desktop implementation uses SDL for plain boxes and buttons and runs zenity as a child
 * process for text, lists, colours and files, while the headless one shows nothing.
 */
#include "platform/Message_Box.h"

#include <SDL.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/Platform.h"

namespace quillon::platform {

namespace {
void PrintToStandardError(std::string_view text) {
    // A string_view need not end in a zero, so the length is passed as the precision of %.*s.
    std::fprintf(stderr, "%.*s\n", static_cast<int>(text.size()), text.data());
    std::fflush(stderr);
}

// Messages break their lines with carriage returns; the desktop's boxes and the terminal
// with line feeds.
std::string LineFeeds(std::string_view text) {
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\r') out += text[i];
        else if (i + 1 >= text.size() || text[i + 1] != '\n') out += '\n';
    }
    return out;
}

// The application title shown in the caption of message boxes.
const char* Caption() { return "Quillon Runner"; }

std::vector<std::string> SplitAt(std::string_view text, char separator) {
    std::vector<std::string> parts;
    size_t start = 0;
    // The loop runs one step past the last character so that the final part is stored too. Empty
    // parts are kept: "a||b" gives "a", "" and "b", and an empty text gives one empty part.
    for (size_t i = 0; i <= text.size(); ++i) {
        if (i == text.size() || text[i] == separator) {
            parts.emplace_back(text.substr(start, i - start));
            start = i + 1;
        }
    }
    return parts;
}

// The desktop's dialog program (zenity) with its output captured: the exit code (0
// accepted, 1 cancelled) and the first line it printed. None when it cannot be run: not
// installed, no display, or it failed.
std::optional<std::pair<int, std::string>> RunDialogProgram(const std::vector<std::string>& arguments) {
    if (!std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY")) return std::nullopt;
    int fds[2];
    if (pipe(fds) != 0) return std::nullopt;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // In the child, standard output becomes the write end of the pipe; the two original
    // descriptors are then no longer needed there.
    posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    posix_spawn_file_actions_addclose(&actions, fds[1]);
    std::vector<char*> argv;
    std::string program = "zenity";
    argv.push_back(program.data());
    // The argument array needs writable, zero-terminated strings. All copies are made before their
    // pointers are taken, and they stay alive until the spawn call has returned.
    std::vector<std::string> copies = arguments;
    for (std::string& a : copies) argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    // Searches PATH for the program and returns an error number, 0 meaning success. No shell is
    // involved, so spaces and quotes in an argument need no escaping.
    const int spawned = posix_spawnp(&pid, "zenity", &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // The parent must close its own write end, or the read loop below would never see the end of
    // the output.
    close(fds[1]);
    if (spawned != 0) {
        close(fds[0]);
        return std::nullopt;
    }
    std::string output;
    char buffer[4096];
    // Reads until the child closes its output, and only then waits for it; waiting first could
    // block for good if the child filled the pipe. A read interrupted by a signal is tried again.
    for (ssize_t n; (n = read(fds[0], buffer, sizeof buffer)) != 0;) {
        if (n > 0) output.append(buffer, size_t(n));
        else if (errno != EINTR) break;
    }
    close(fds[0]);
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    // Codes 0 and 1 are answers from the user. A higher code or death by a signal counts as a
    // dialog that could not be shown, which lets the callers fall back.
    if (!WIFEXITED(status) || WEXITSTATUS(status) > 1) return std::nullopt;
    // Without a line feed, find gives npos and substr keeps the whole output.
    output = output.substr(0, output.find('\n'));
    return std::pair{WEXITSTATUS(status), output};
}

template <class T>
using Reply = MessageBoxes::Reply<T>;

// A reply from the dialog program: `parse` turns its output into the answer.
template <class T, class Parse>
Reply<T> DialogReply(const std::vector<std::string>& arguments, Parse parse) {
    const auto result = RunDialogProgram(arguments);
    // An empty reply means nothing was shown. A cancelled dialog is shown without an answer, and
    // `parse` may still give none for output it cannot use.
    if (!result) return {};
    if (result->first != 0) return {true, std::nullopt};
    return {true, parse(result->second)};
}

class SdlMessageBoxes final : public MessageBoxes {
public:
    bool Show(std::string_view text) override {
        // SDL takes zero-terminated text, which a string_view does not promise, hence the copy.
        const std::string message(text);
        return SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_INFORMATION, Caption(), message.c_str(), nullptr) == 0;
    }
    std::optional<bool> AskYesNo(std::string_view text) override {
        const std::string message(text);
        const SDL_MessageBoxButtonData buttons[] = {
            {SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT, 1, "Yes"},
            {SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT, 0, "No"},
        };
        const SDL_MessageBoxData data = {SDL_MESSAGEBOX_INFORMATION, nullptr, Caption(), message.c_str(),
                                         2, buttons, nullptr};
        int answer = 0;
        if (SDL_ShowMessageBox(&data, &answer) != 0) return std::nullopt;
        // Closing the box leaves -1 in the answer, so it counts as No, as button 0 does.
        return answer == 1;
    }
    Reply<int> ChooseButton(std::string_view text, const std::array<std::string, 3>& captions) override {
        const std::string message(text);
        // The buttons point into these strings, so they sit in a fixed array that outlives the SDL
        // call and does not move them as buttons are added.
        std::array<std::string, 3> labels;
        std::vector<SDL_MessageBoxButtonData> buttons;
        for (int i = 0; i < 3; ++i) {
            // An empty caption gets no button, but the others keep their numbers: with "A", "" and
            // "C", the ids are 1 and 3.
            if (captions[size_t(i)].empty()) continue;
            labels[size_t(i)] = WithoutShortcut(captions[size_t(i)]);
            // Enter chooses the first button; Escape none (closing gives -1).
            const Uint32 flags = buttons.empty() ? SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT : 0;
            buttons.push_back({flags, i + 1, labels[size_t(i)].c_str()});
        }
        const SDL_MessageBoxData data = {SDL_MESSAGEBOX_INFORMATION, nullptr, Caption(), message.c_str(),
                                         int(buttons.size()), buttons.data(), nullptr};
        int answer = 0;
        if (SDL_ShowMessageBox(&data, &answer) != 0) return {};
        return {true, answer < 1 ? 0 : answer};
    }
    Reply<std::string> AskString(std::string_view text, std::string_view initial) override {
        return DialogReply<std::string>({"--entry", "--title=" + std::string(Caption()), "--text=" + std::string(text),
                                         "--entry-text=" + std::string(initial)},
                                        [](const std::string& out) { return out; });
    }
    // Each item becomes a row of two cells, a hidden index and the visible text, and zenity prints
    // the index. For "Cut" and "Copy" the rows are 0, Cut and 1, Copy, so choosing Copy prints 1;
    // equal texts stay distinct.
    Reply<int> ChooseMenuItem(const std::vector<std::string>& items) override {
        std::vector<std::string> arguments = {"--list", "--hide-header", "--column=n", "--column=item",
                                              "--hide-column=1", "--print-column=1"};
        for (size_t i = 0; i < items.size(); ++i) {
            arguments.push_back(std::to_string(i));
            arguments.push_back(items[i]);
        }
        return DialogReply<int>(arguments, [](const std::string& out) -> std::optional<int> {
            // Accepting with no row selected prints nothing; atoi would turn that into 0, the
            // first item.
            if (out.empty()) return std::nullopt;
            return std::atoi(out.c_str());
        });
    }
    // Colours hold red in the lowest byte, then green, then blue, while zenity's notation starts
    // with red: 255 is passed as "#ff0000".
    Reply<int64_t> ChooseColour(int64_t initial) override {
        char start[16];
        std::snprintf(start, sizeof start, "#%02x%02x%02x", int(initial & 255), int((initial >> 8) & 255),
                      int((initial >> 16) & 255));
        return DialogReply<int64_t>({"--color-selection", std::string("--color=") + start},
                                    [](const std::string& out) -> std::optional<int64_t> {
                                        int r = 0, g = 0, b = 0;
                                        // Two patterns are needed because %*[a] must match at
                                        // least one "a", so the first fits "rgba(" and the second
                                        // "rgb(". The alpha of an rgba colour is ignored.
                                        // "rgb(255,128,0)" gives 255 + 128 * 256 = 33023.
                                        if (std::sscanf(out.c_str(), "rgb%*[a](%d,%d,%d", &r, &g, &b) != 3 &&
                                            std::sscanf(out.c_str(), "rgb(%d,%d,%d", &r, &g, &b) != 3) {
                                            return std::nullopt;
                                        }
                                        return int64_t(r & 255) | int64_t(g & 255) << 8 | int64_t(b & 255) << 16;
                                    });
    }
    Reply<std::string> ChooseFile(FileKind kind, std::string_view filter, std::string_view start,
                                  std::string_view caption) override {
        std::vector<std::string> arguments = {"--file-selection"};
        if (kind == FileKind::kSave) arguments.insert(arguments.end(), {"--save", "--confirm-overwrite"});
        if (kind == FileKind::kDirectory) arguments.push_back("--directory");
        if (!start.empty()) arguments.push_back("--filename=" + std::string(start));
        if (!caption.empty()) arguments.push_back("--title=" + std::string(caption));
        const std::vector<std::string> parts = SplitAt(filter, '|');
        // The filter alternates descriptions and pattern lists: "Text|*.txt;*.md" becomes
        // "--file-filter=Text | *.txt *.md". A last part without a partner is skipped, so an empty
        // filter adds no argument.
        for (size_t i = 0; i + 1 < parts.size(); i += 2) {
            std::string patterns;
            for (const std::string& p : SplitAt(parts[i + 1], ';')) patterns += " " + p;
            arguments.push_back("--file-filter=" + parts[i] + " |" + patterns);
        }
        return DialogReply<std::string>(arguments, [](const std::string& out) { return out; });
    }
};

// Every reply says that nothing was shown, which sends the callers to their fallbacks instead of
// looking like a cancelled dialog.
class NoMessageBoxes final : public MessageBoxes {
public:
    bool Show(std::string_view) override { return false; }
    std::optional<bool> AskYesNo(std::string_view) override { return std::nullopt; }
    Reply<int> ChooseButton(std::string_view, const std::array<std::string, 3>&) override { return {}; }
    Reply<std::string> AskString(std::string_view, std::string_view) override { return {}; }
    Reply<int> ChooseMenuItem(const std::vector<std::string>&) override { return {}; }
    Reply<int64_t> ChooseColour(int64_t) override { return {}; }
    Reply<std::string> ChooseFile(FileKind, std::string_view, std::string_view, std::string_view) override { return {}; }
};
}  // namespace

std::string WithoutShortcut(std::string_view caption) {
    std::string out;
    for (size_t i = 0; i < caption.size(); ++i) {
        // Steps over the marker and copies the next character whatever it is, so "&Yes" gives
        // "Yes" and "A && B" gives "A & B". An & at the very end is dropped.
        if (caption[i] == '&' && i + 1 < caption.size()) ++i;
        else if (caption[i] == '&') continue;
        out += caption[i];
    }
    return out;
}

MessageBoxes& DesktopMessageBoxes() {
    // Created on the first call and kept until the program ends, so the returned reference can be
    // stored.
    static SdlMessageBoxes boxes;
    return boxes;
}

MessageBoxes& HeadlessMessageBoxes() {
    static NoMessageBoxes boxes;
    return boxes;
}

void ShowMessageBox(std::string_view message, bool alsoToStandardError) {
    const std::string text = LineFeeds(message);
    const bool shown = ActiveBackend().message_boxes->Show(text);
    if (!shown || alsoToStandardError) PrintToStandardError(text);
}

bool AskYesNo(std::string_view message, bool headlessAnswer) {
    const std::string text = LineFeeds(message);
    const std::optional<bool> answer = ActiveBackend().message_boxes->AskYesNo(text);
    // A No from the user is an answer too; `headlessAnswer` is used only when the question could
    // not be shown.
    if (answer) return *answer;
    PrintToStandardError(text);
    return headlessAnswer;
}

namespace {

// The answer of a reply, else of the drawn dialog, or, when nothing could be shown, the
// line on standard error and none.
template <class T>
std::optional<T> Answer(const Reply<T>& reply, std::string_view line, const DrawnDialog<T>& drawn = {}) {
    // A shown dialog settles the matter even without an answer; otherwise cancelling it would
    // bring up the drawn dialog as a second question.
    if (reply.shown) return reply.answer;
    if (drawn) {
        const Reply<T> own = drawn();
        if (own.shown) return own.answer;
    }
    PrintToStandardError(line);
    return std::nullopt;
}

}  // namespace

int ChooseButton(std::string_view message, const std::array<std::string, 3>& captions) {
    const std::string text = LineFeeds(message);
    // The result 0 covers both a box closed without a choice and one that could not be shown; real
    // buttons count from 1.
    return Answer(ActiveBackend().message_boxes->ChooseButton(text, captions), text).value_or(0);
}

std::optional<std::string> AskString(std::string_view message, std::string_view initial) {
    const std::string text = LineFeeds(message);
    return Answer(ActiveBackend().message_boxes->AskString(text, initial), text);
}

std::optional<int> ChooseMenuItem(const std::vector<std::string>& items, const DrawnDialog<int>& drawn) {
    std::string line;
    // Joins the items for the terminal, as in "Cut | Copy"; the line is printed only if neither
    // dialog can be shown.
    for (const std::string& item : items) line += (line.empty() ? "" : " | ") + item;
    return Answer(ActiveBackend().message_boxes->ChooseMenuItem(items), line, drawn);
}

std::optional<int64_t> ChooseColour(int64_t initial, const DrawnDialog<int64_t>& drawn) {
    return Answer(ActiveBackend().message_boxes->ChooseColour(initial), "Choose a colour", drawn);
}

std::optional<std::string> ChooseFile(MessageBoxes::FileKind kind, std::string_view filter, std::string_view start,
                                      std::string_view caption, const DrawnDialog<std::string>& drawn) {
    // These words serve the standard error line alone; the dialog gets `caption` as its title.
    const char* what = kind == MessageBoxes::FileKind::kOpen   ? "Open a file"
                       : kind == MessageBoxes::FileKind::kSave ? "Save a file"
                                                               : "Choose a directory";
    return Answer(ActiveBackend().message_boxes->ChooseFile(kind, filter, start, caption), what, drawn);
}

}  // namespace quillon::platform
