/*
 * Carries out the script functions that stop the game to tell or ask the player something, style
 * the message box, keep and show the high scores, and run splash screens and the game information.
 * Setters only write into shared settings; highscore_show, for one, looks up its background there
 * at the moment it is called. The paths through AfterModal, AfterSplash, highscore_show and
 * show_info clear the input once their window call has returned. Script names are bound to
 * functions in two constant tables, which the spans at the bottom hand out.
 */
#include "runtime/Run_Handle_Interaction.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <optional>
#include <vector>

#include "code/Variable_BuiltIn.h"
#include "debug/Code_Error.h"
#include "graphics/Graphics_Draw.h"
#include "graphics/Graphics_Text.h"
#include "graphics/Graphics_Window.h"
#include "platform/Message_Box.h"
#include "resources/Background_Main.h"
#include "resources/Font_Main.h"
#include "resources/Sprite_Main.h"
#include "runner/Help_Main.h"
#include "runner/Run_Score.h"
#include "runner/Runner_Splash.h"
#include "runner/Support_Dialog.h"
#include "runner/Support_Message.h"
#include "runtime/IO_Main.h"

namespace quillon {

namespace {

using FileKind = platform::MessageBoxes::FileKind;

// Truth values arrive as reals: 0.5 and above is true, so 0.4 and -1 are both false.
bool Flag(double value) { return value >= 0.5; }

// Clamps instead of truncating, so 3000000000 becomes 2147483647 rather than wrapping round to a
// negative number.
int32_t Int32(int64_t value) { return int32_t(std::clamp<int64_t>(value, INT32_MIN, INT32_MAX)); }

// ---- Messages, questions and input --------------------------------------------------
// Each window is modal: the key or click that closed it must not reach the game.

template <class T>
T AfterModal(T answer) {
    // The window call is the argument of AfterModal, so it has finished before this line runs.
    // Clearing earlier would leave the closing key in the input state.
    ClearInput();
    return answer;
}

// Returns the button's result unchanged; the text goes through MessageText first, so '#' breaks
// lines in every message that comes this way.
int32_t MessageBox(const RValue& str, const std::array<std::string, 3>& captions) {
    return AfterModal(ShowMessageBox(MessageText(str), captions));
}

// No value and an empty string are different results: get_string falls back to its default for the
// first and returns the second as the player's answer.
std::optional<std::string> Prompt(const RValue& str, const std::string& initial) {
    return AfterModal(AskString(MessageText(str), initial));
}

void show_message(const RValue& str) { MessageBox(str, {"OK", "", ""}); }

// 1 is the result for the first caption, so only "Yes" gives true and every other result reads as
// no.
bool show_question(const RValue& str) { return MessageBox(str, {"Yes", "No", ""}) == 1; }

// Hands the number of the button to the script as it is, unlike show_question, which reduces it to
// a truth value.
double show_message_ext(const RValue& str, std::string_view but1, std::string_view but2, std::string_view but3) {
    return MessageBox(str, {std::string(but1), std::string(but2), std::string(but3)});
}

void show_error(std::string_view str, double abort) { ShowError(str, Flag(abort)); }

// The default may be a real or a string; it is turned into text once, so the prefilled text and
// the fallback are the same.
std::string get_string(const RValue& str, const RValue& def) {
    const std::string initial = ValueText(def);
    return Prompt(str, initial).value_or(initial);
}

// The default is rounded first, so the box shows the very number that is returned on failure. With
// def 7.2 the box starts with 7; " +5 " gives 5, while "abc", "3.5" or no answer gives 7.
double get_integer(const RValue& str, double def) {
    const int64_t fallback = RoundToInt(def);
    const std::optional<std::string> answer = Prompt(str, std::to_string(fallback));
    return double(answer ? IntegerAnswer(*answer).value_or(fallback) : fallback);
}

// The script gets -1 when no colour comes back. The runner's own colour form is passed as a
// callable, so it opens only if ChooseColour calls it.
double get_color(int64_t defcol) {
    return double(AfterModal(platform::ChooseColour(defcol, [&] { return ShowColourForm(defcol); })).value_or(-1));
}

// Where the desktop has no file dialog, the player types the name.
std::optional<std::string> FileName(FileKind kind, std::string_view filter, std::string_view start,
                                    std::string_view caption) {
    // The built-in title is used only by the runner's own form, and only when no caption was
    // given. The platform's dialog receives the caption untouched, even when it is empty.
    const char* title = kind == FileKind::kOpen   ? "Open a file"
                        : kind == FileKind::kSave ? "Save a file"
                                                  : "Choose a directory";
    const std::string shown = caption.empty() ? title : std::string(caption);
    return AfterModal(
        platform::ChooseFile(kind, filter, start, caption, [&] { return ShowFileNameForm(shown, start); }));
}

// Without a chosen file the result is "", which is what a script has to test for; the save and
// directory functions below do the same.
std::string get_open_filename(std::string_view filter, std::string_view fname) {
    return FileName(FileKind::kOpen, filter, fname, "").value_or("");
}
std::string get_save_filename(std::string_view filter, std::string_view fname) {
    return FileName(FileKind::kSave, filter, fname, "").value_or("");
}
std::string get_directory(std::string_view dname) {
    return FileName(FileKind::kDirectory, "", dname, "").value_or("");
}
// Scripts give the caption first and the starting directory second, but FileName takes them the
// other way round, so the two change places here.
std::string get_directory_alt(std::string_view capt, std::string_view root) {
    return FileName(FileKind::kDirectory, "", root, capt).value_or("");
}

// Items separated by '|'; an item that is exactly "-" is a separator and has no number.
// The desktop's menus open where it places them, with the numbered items; the runner's
// own at (x, y) on the screen, with its separator lines.
double MenuAt(int32_t x, int32_t y, std::string_view str, double def) {
    // One pass builds two lists: lines keeps the separators for the runner's own form, while items
    // leaves them out, so an index into items is the number the script gets. "New|-|Quit" gives
    // three lines but two items, and Quit is number 1.
    std::vector<std::string> items, lines;
    size_t start = 0;
    // Runs one position past the end so that the last item, which no '|' closes, is stored as
    // well; the size test comes first to keep str[i] in range. An empty string therefore yields
    // one empty item, and "A|" yields A and an empty item.
    for (size_t i = 0; i <= str.size(); ++i) {
        if (i < str.size() && str[i] != '|') continue;
        const std::string_view item = str.substr(start, i - start);
        lines.emplace_back(item);
        if (item != kMenuSeparator) items.emplace_back(item);
        start = i + 1;
    }
    const std::optional<int> chosen =
        AfterModal(platform::ChooseMenuItem(items, [&] { return ShowMenuForm(lines, x, y); }));
    // No choice, a negative number and a number past the last item all give def, which is returned
    // as passed and need not be a whole number.
    return chosen && *chosen >= 0 && *chosen < int(items.size()) ? double(*chosen) : def;
}

// Opens the menu at the mouse; without a game window both coordinates stay 0.
double show_menu(std::string_view str, double def) {
    int32_t x = 0, y = 0;
    if (const platform::Window* window = WindowState().form) window->MousePosition(x, y);
    return MenuAt(x, y, str, def);
}

double show_menu_pos(double x, double y, std::string_view str, double def) {
    return MenuAt(Int32(RoundToInt(x)), Int32(RoundToInt(y)), str, def);
}

// ---- The message box's look -------------------------------------------------------

void message_background(int64_t back) {
    // An unknown index is reported and leaves the present background in place.
    const CBackground* background = Backgrounds().Get(back);
    if (!background) {
        ReportRuntimeError("Trying to set a non-existing message background", false);
        return;
    }
    // The new bitmap replaces the shared pointer, not the picture behind it, so whoever still
    // holds the old pointer keeps a valid, unchanged picture.
    MessageSettings().background = std::make_shared<const TBitmap32>(background->image);
}

// Sub-images 0, 1 and 2; a missing second is a copy of the first, a missing third a copy
// of the second.
void message_button(int64_t spr) {
    const CSprite* sprite = Sprites().Get(spr);
    if (!sprite) {
        ReportRuntimeError("Trying to set a non-existing message button", false);
        return;
    }
    // The three pictures are built in a new array and put in place only when complete, so the
    // settings never hold a half-filled set.
    auto pictures = std::make_shared<std::array<TBitmap32, 3>>();
    // The order matters, because a gap is filled from the picture just before it. Sub-images A and
    // B give A, B, B; A alone gives A, A, A; a sprite with no sub-images leaves three default
    // bitmaps.
    for (size_t i = 0; i < 3; ++i) {
        if (i < sprite->subimages.size()) (*pictures)[i] = sprite->subimages[i];
        else if (i > 0) (*pictures)[i] = (*pictures)[i - 1];
    }
    MessageSettings().buttons = std::move(pictures);
}

// The name when not empty; size and colour when not negative.
void SetMessageFont(RMessageFont& font, std::string_view name, double size, double colour, int64_t style) {
    if (!name.empty()) font.name = name;
    if (size >= 0) font.size = Int32(RoundToInt(size));
    // Zero passes the test, so colour 0 can be set; a script passes a negative number such as -1
    // to keep the present colour.
    if (colour >= 0) font.colour = RoundToInt(colour);
    // Unlike the other three values the style has no "keep" value: it is overwritten on each call,
    // and only its two lowest bits count, so 5 is stored as 1.
    font.style = Int32(style) & 3;
}
void message_text_font(std::string_view name, double size, double colour, int64_t style) {
    SetMessageFont(MessageSettings().text_font, name, size, colour, style);
}
void message_button_font(std::string_view name, double size, double colour, int64_t style) {
    SetMessageFont(MessageSettings().button_font, name, size, colour, style);
}
void message_input_font(std::string_view name, double size, double colour, int64_t style) {
    SetMessageFont(MessageSettings().input_font, name, size, colour, style);
}
void message_alpha(double alpha) { MessageSettings().alpha = MessageAlpha(alpha); }
void message_mouse_color(int64_t col) { MessageSettings().mouse_colour = col; }
void message_input_color(int64_t col) { MessageSettings().input_colour = col; }
void message_position(int64_t x, int64_t y) {
    MessageSettings().x = Int32(x);
    MessageSettings().y = Int32(y);
}
void message_size(int64_t w, int64_t h) {
    MessageSettings().width = Int32(w);
    MessageSettings().height = Int32(h);
}
void message_caption(double show, std::string_view str) {
    MessageSettings().show_caption = Flag(show);
    MessageSettings().caption = str;
}

// ---- High scores ------------------------------------------------------------------------

void highscore_show(int64_t numb) {
    // The index is resolved here and not when it was set, so the background must exist when the
    // table is shown. One that does not exist passes null without an error report, unlike in
    // message_background.
    const CBackground* background = Backgrounds().Get(ScoreSettings().background);
    ShowScores(Int32(numb), background ? &background->image : nullptr);
    ClearInput();
}

// Stores the index unchecked; highscore_show looks it up later.
void highscore_set_background(int64_t back) { ScoreSettings().background = Int32(back); }
void highscore_set_border(double show) { ScoreSettings().border = Flag(show); }
void highscore_set_font(std::string_view name, int64_t size, int64_t style) {
    RScoreSettings& settings = ScoreSettings();
    settings.font_name = name;
    settings.font_size = Int32(size);
    settings.font_style = Int32(style);
}
void highscore_set_colors(int64_t back, int64_t newColour, int64_t other) {
    RScoreSettings& settings = ScoreSettings();
    settings.background_colour = back;
    settings.new_colour = newColour;
    settings.other_colour = other;
}
void highscore_set_strings(std::string_view caption, std::string_view nobody, std::string_view escape) {
    RScoreSettings& settings = ScoreSettings();
    settings.caption = caption;
    settings.nobody = nobody;
    settings.escape = escape;
}

void highscore_show_ext(int64_t numb, int64_t back, double border, int64_t col1, int64_t col2, std::string_view name,
                        int64_t size) {
    // These are the settings the single setters write, so the values given here stay in force for
    // later calls of highscore_show. The font style, the window colour and the three texts are not
    // arguments and keep what was set before.
    RScoreSettings& settings = ScoreSettings();
    settings.background = Int32(back);
    settings.border = Flag(border);
    settings.new_colour = col1;
    settings.other_colour = col2;
    settings.font_name = name;
    settings.font_size = Int32(size);
    highscore_show(numb);
}

void highscore_clear() { ClearScores(); }
void highscore_add(std::string_view str, int64_t numb) { AddScore(std::string(str), Int32(numb)); }

void highscore_add_current() {
    const int32_t score = GameState().score;
    // Only the last rank is compared, so a score below it returns without bothering the player.
    // With 50 in the last rank, 49 returns here, while 50 still leads to the question.
    if (score < LoadScoreTable().back().score) return;
    // Giving no answer yields "player", so the score is passed on in any case. The text does not
    // go through MessageText, hence the direct '\r' for its line break.
    const std::string name =
        AfterModal(AskString("You reached a place in the highscore table.\rPlease provide your name.", "player"))
            .value_or("player");
    AddScore(name, score);
}

// Places 1 ... 10; any other place reads as an empty rank.
RScoreEntry Entry(int64_t place) {
    // Script places count from 1 and the table from 0. The range is tested before the cast, since
    // place 0 would otherwise turn into a huge unsigned index.
    return place >= 1 && place <= kHighscoreRanks ? LoadScoreTable()[size_t(place - 1)] : RScoreEntry{};
}
double highscore_value(int64_t place) { return Entry(place).score; }
std::string highscore_name(int64_t place) { return Entry(place).name; }

void draw_highscore(double x1, double y1, double x2, double y2) {
    const RDrawState& state = DrawState();
    const int64_t colour = DrawingScriptColour();
    RTextStyle style;
    // The same colour in all four entries gives the text one plain colour instead of a gradient.
    style.colours = {colour, colour, colour, colour};
    style.alpha = state.draw_alpha;
    const RTextFont font = TextFont(state.font);
    // Read once before the loop, so all rows come from the same state of the table.
    const RScoreTable table = LoadScoreTable();
    // The row height is rounded, not each row's position, so rows are evenly spaced. From y1 = 20
    // to y2 = 224 a tenth is 20.4, which becomes 20, and the rows start at 20, 40, 60 and so on.
    const double step = double(RoundToInt((y2 - y1) / 10));
    for (int32_t i = 0; i < kHighscoreRanks; ++i) {
        const double y = y1 + i * step;
        // One style object serves both halves of a row, so the alignment is set again before each
        // text: names start at x1, scores end at x2.
        style.halign = kAlignLeft;
        DrawText(font, x1, y, table[size_t(i)].name, style);
        style.halign = kAlignRight;
        DrawText(font, x2, y, std::to_string(table[size_t(i)].score), style);
    }
}

// The string is the name a script uses, the template argument the function it reaches. A new
// function above needs a row here to be handed out by InteractionFunctions.
constexpr FunctionDef kInteractionFunctions[] = {
    Def<show_message>("show_message"),
    Def<show_question>("show_question"),
    Def<show_message_ext>("show_message_ext"),
    Def<show_error>("show_error"),
    Def<get_string>("get_string"),
    Def<get_integer>("get_integer"),
    Def<get_color>("get_color"),
    Def<get_open_filename>("get_open_filename"),
    Def<get_save_filename>("get_save_filename"),
    Def<get_directory>("get_directory"),
    Def<get_directory_alt>("get_directory_alt"),
    Def<show_menu>("show_menu"),
    Def<show_menu_pos>("show_menu_pos"),
    Def<message_background>("message_background"),
    Def<message_button>("message_button"),
    Def<message_text_font>("message_text_font"),
    Def<message_button_font>("message_button_font"),
    Def<message_input_font>("message_input_font"),
    Def<message_alpha>("message_alpha"),
    Def<message_mouse_color>("message_mouse_color"),
    Def<message_input_color>("message_input_color"),
    Def<message_position>("message_position"),
    Def<message_size>("message_size"),
    Def<message_caption>("message_caption"),
    Def<highscore_show>("highscore_show"),
    Def<highscore_show_ext>("highscore_show_ext"),
    Def<highscore_set_background>("highscore_set_background"),
    Def<highscore_set_border>("highscore_set_border"),
    Def<highscore_set_font>("highscore_set_font"),
    Def<highscore_set_colors>("highscore_set_colors"),
    Def<highscore_set_strings>("highscore_set_strings"),
    Def<highscore_clear>("highscore_clear"),
    Def<highscore_add>("highscore_add"),
    Def<highscore_add_current>("highscore_add_current"),
    Def<highscore_value>("highscore_value"),
    Def<highscore_name>("highscore_name"),
    Def<draw_highscore>("draw_highscore"),
};

// ---- Splash screens and the game information ---------------------------------------------

void splash_set_caption(std::string_view cap) { SplashSettings().caption = cap; }
// This setting and splash_set_main are overwritten by show_video, show_image and show_text, so
// they hold for the splash_show functions only until one of those three is called.
void splash_set_fullscreen(double full) { SplashSettings().full_screen = Flag(full); }
void splash_set_border(double border) { SplashSettings().border = Flag(border); }
void splash_set_size(int64_t w, int64_t h) {
    SplashSettings().width = Int32(w);
    SplashSettings().height = Int32(h);
}
void splash_set_position(int64_t x, int64_t y) {
    SplashSettings().x = Int32(x);
    SplashSettings().y = Int32(y);
}
void splash_set_adapt(double adapt) { SplashSettings().adapt = Flag(adapt); }
void splash_set_top(double top) { SplashSettings().top = Flag(top); }
void splash_set_color(int64_t col) { SplashSettings().colour = col; }
void splash_set_main(double main) { SplashSettings().main = Flag(main); }
void splash_set_scale(double scale) { SplashSettings().scale = scale; }
void splash_set_cursor(double vis) { SplashSettings().cursor = Flag(vis); }
void splash_set_interrupt(double interrupt) { SplashSettings().interrupt = Flag(interrupt); }
void splash_set_stop_key(double stop) { SplashSettings().stop_key = Flag(stop); }
void splash_set_stop_mouse(double stop) { SplashSettings().stop_mouse = Flag(stop); }
void splash_set_close_button(double show) { SplashSettings().close_button = Flag(show); }

// A splash that failed reports it; either way the key or click that ended it stays with
// the splash.
void AfterSplash(bool shown, std::string_view failure) {
    // The show call has already returned when this runs, with shown as its result; the failure
    // text is used only when that result is false.
    if (!shown) ReportRuntimeError(failure, false);
    ClearInput();
}

void splash_show_video(std::string_view fname, double loop) {
    AfterSplash(ShowVideo(std::string(fname), Flag(loop)), "Video file not found (or name too long).");
}
void splash_show_text(std::string_view fname, int64_t delay) {
    AfterSplash(ShowText(std::string(fname), Int32(delay)), "Text file not found.");
}
void splash_show_image(std::string_view fname, int64_t delay) {
    AfterSplash(ShowImage(std::string(fname), Int32(delay)), "Image file not found.");
}
void splash_show_web(std::string_view url, int64_t delay) {
    AfterSplash(ShowWeb(std::string(url), Int32(delay)), "Web page not found.");
}

// full != 0: full screen in a window of its own; otherwise inside the game window.
void ChooseSplashWindow(double full) {
    // Compares with exactly 0 and not through Flag: 0.3 chooses full screen here, but
    // splash_set_fullscreen would take it as false. The two settings are set as opposites and stay
    // so after the splash.
    SplashSettings().full_screen = full != 0;
    SplashSettings().main = full == 0;
}
void show_video(std::string_view fname, double full, double loop) {
    ChooseSplashWindow(full);
    // The comparison makes loop exactly 1 or 0 before splash_show_video applies Flag to it, so 0.3
    // loops here but would not when passed to splash_show_video directly.
    splash_show_video(fname, loop != 0);
}
void show_image(std::string_view fname, double full, int64_t delay) {
    ChooseSplashWindow(full);
    splash_show_image(fname, delay);
}
void show_text(std::string_view fname, double full, int64_t backcol, int64_t delay) {
    ChooseSplashWindow(full);
    // Has to come before the splash is shown, and remains the splash colour for later calls.
    SplashSettings().colour = backcol;
    splash_show_text(fname, delay);
}

void show_info() {
    ShowGameInformation();
    ClearInput();
}
// Failure is told only by the false result; unlike the splash functions, this one reports no error
// itself.
bool load_info(std::string_view fname) { return LoadGameInformationFile(std::string(fname)); }

constexpr FunctionDef kSplashFunctions[] = {
    Def<splash_set_caption>("splash_set_caption"),
    Def<splash_set_fullscreen>("splash_set_fullscreen"),
    Def<splash_set_border>("splash_set_border"),
    Def<splash_set_size>("splash_set_size"),
    Def<splash_set_position>("splash_set_position"),
    Def<splash_set_adapt>("splash_set_adapt"),
    Def<splash_set_top>("splash_set_top"),
    Def<splash_set_color>("splash_set_color"),
    Def<splash_set_main>("splash_set_main"),
    Def<splash_set_scale>("splash_set_scale"),
    Def<splash_set_cursor>("splash_set_cursor"),
    Def<splash_set_interrupt>("splash_set_interrupt"),
    Def<splash_set_stop_key>("splash_set_stop_key"),
    Def<splash_set_stop_mouse>("splash_set_stop_mouse"),
    Def<splash_set_close_button>("splash_set_close_button"),
    Def<splash_show_video>("splash_show_video"),
    Def<splash_show_text>("splash_show_text"),
    Def<splash_show_image>("splash_show_image"),
    Def<splash_show_web>("splash_show_web"),
    Def<show_video>("show_video"),
    Def<show_image>("show_image"),
    Def<show_text>("show_text"),
    Def<show_info>("show_info"),
    Def<load_info>("load_info"),
};

}  // namespace

std::string MessageText(const RValue& value) {
    const std::string text = ValueText(value);
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        // The pair is tested before a lone '#', and both characters are consumed, or the '#' would
        // be seen again as a line break. The bound on i + 1 lets a backslash at the very end pass
        // as plain text. "A#B\#C" becomes A, a carriage return, then B#C.
        if (text[i] == '\\' && i + 1 < text.size() && text[i + 1] == '#') {
            out += '#';
            ++i;
        } else {
            // A backslash before anything but '#' is kept, so paths such as C:\dir come through
            // unchanged.
            out += text[i] == '#' ? '\r' : text[i];
        }
    }
    return out;
}

std::optional<int64_t> IntegerAnswer(std::string_view text) {
    while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
    while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
    // from_chars accepts a minus sign but no plus, so one plus is removed by hand. Only spaces
    // outside the sign were trimmed: "+ 5" still fails, as from_chars skips no blanks.
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    int64_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // Parsing has to reach the very end, or "12abc" would pass as 12. A number too large for 64
    // bits sets the error, and a text left empty, such as "+" alone, is refused too.
    if (text.empty() || error != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

// The table has static storage, so the span stays valid for the whole run.
std::span<const FunctionDef> InteractionFunctions() { return kInteractionFunctions; }

std::span<const FunctionDef> SplashFunctions() { return kSplashFunctions; }

}  // namespace quillon
