// The interaction functions headless: the text each prints to standard error and the
// answer of Escape it takes, message texts, and the high-score table in the user's store.
#include <gtest/gtest.h>

#include "code/Variable_BuiltIn.h"
#include "library/Builtin_Test_Util.h"
#include "platform/Platform_Registry.h"
#include "runner/Option_Main.h"
#include "resources/Background_Main.h"
#include "resources/Sprite_Main.h"
#include "runner/Run_Score.h"
#include "runner/Support_Message.h"
#include "runtime/IO_Main.h"
#include "runtime/Run_Handle_Interaction.h"

namespace quillon {
namespace {

using test::Call;
using test::SameValue;

TEST(MessageText, RealsAndHashesBecomeTheTextShown) {
    // A # breaks the line as a carriage return, and \# stands for a plain #; a backslash before
    // another character stays. Reals show two decimals, whole numbers none.
    const struct {
        RValue value;
        const char* text;
    } cases[] = {
        {RValue("one#two"), "one\rtwo"}, {RValue("one\\#two"), "one#two"}, {RValue(3.14159), "3.14"},
        {RValue(5.0), "5"},              {RValue("##"), "\r\r"},             {RValue("a\\b"), "a\\b"},
    };
    for (const auto& c : cases) EXPECT_EQ(MessageText(c.value), c.text);
}

TEST(MessageText, IntegerAnswersAreDigitsWithAnOptionalSign) {
    EXPECT_EQ(IntegerAnswer("42"), 42);
    EXPECT_EQ(IntegerAnswer(" -7 "), -7);
    EXPECT_EQ(IntegerAnswer("+3"), 3);
    // Spaces around the number and one sign are accepted, but not a fraction, trailing letters, a
    // second sign or a value too large for the result. These give nullopt, so a caller can tell
    // them from a real answer of 0.
    for (const char* bad : {"", "abc", "4x", "1.5", "--1", "99999999999999999999"}) {
        EXPECT_EQ(IntegerAnswer(bad), std::nullopt) << bad;
    }
}

class InteractionTest : public test::BuiltinTest {
protected:
    // The function's result and what it printed to standard error.
    std::pair<RValue, std::string> Answered(std::string_view name, const std::vector<RValue>& arguments) {
        // The capture has to begin before the call and is ended by reading it back. Captures
        // cannot nest, so Answered must not be used inside another one.
        testing::internal::CaptureStderr();
        RValue result = Call(name, arguments);
        return {result, testing::internal::GetCapturedStderr()};
    }
};

TEST_F(InteractionTest, HeadlessDialogsPrintTheirTextAndTakeTheAnswerOfEscape) {
    // The answer of Escape differs by kind of dialog: 0 for messages and questions, the default
    // for text, numbers and menus, -1 for a colour, and an empty string for files and directories.
    // Defaults are converted on the way: 3.0 becomes the text "3", and 7.6 rounds to 8. On
    // standard error a # appears as a newline, button labels are not printed, and a menu's "-"
    // separator is left out.
    const struct {
        const char* name;
        std::vector<RValue> arguments;
        RValue answer;
        const char* printed;
    } cases[] = {
        {"show_message", {RValue("Hello#World")}, RValue(0.0), "Hello\nWorld\n"},
        {"show_message", {RValue(3.14159)}, RValue(0.0), "3.14\n"},
        {"show_question", {RValue("Quit?")}, RValue(0.0), "Quit?\n"},
        {"show_message_ext", {RValue("Pick"), RValue("&Retry"), RValue(""), RValue("Cancel")}, RValue(0.0), "Pick\n"},
        {"get_string", {RValue("Name?"), RValue("anon")}, RValue("anon"), "Name?\n"},
        {"get_string", {RValue("Lives?"), RValue(3.0)}, RValue("3"), "Lives?\n"},
        {"get_integer", {RValue("How many?"), RValue(7.6)}, RValue(8.0), "How many?\n"},
        {"get_color", {RValue(255.0)}, RValue(-1.0), "Choose a colour\n"},
        {"get_open_filename", {RValue("Text|*.txt"), RValue("a.txt")}, RValue(""), "Open a file\n"},
        {"get_save_filename", {RValue("Text|*.txt"), RValue("a.txt")}, RValue(""), "Save a file\n"},
        {"get_directory", {RValue("/tmp")}, RValue(""), "Choose a directory\n"},
        {"get_directory_alt", {RValue("Where?"), RValue("/")}, RValue(""), "Choose a directory\n"},
        {"show_menu", {RValue("Open|-|Save|Quit"), RValue(5.0)}, RValue(5.0), "Open | Save | Quit\n"},
        {"show_menu_pos", {RValue(10.0), RValue(10.0), RValue("A|B"), RValue(-1.0)}, RValue(-1.0), "A | B\n"},
    };
    for (const auto& c : cases) {
        const auto [answer, printed] = Answered(c.name, c.arguments);
        EXPECT_TRUE(SameValue(answer, c.answer)) << c.name;
        EXPECT_EQ(printed, c.printed) << c.name;
    }
}

TEST_F(InteractionTest, EveryModalWindowClearsTheInputWhenItCloses) {
    const struct {
        const char* name;
        std::vector<RValue> arguments;
    } cases[] = {
        {"show_message", {RValue("Hi")}},
        {"show_question", {RValue("Quit?")}},
        {"show_message_ext", {RValue("Pick"), RValue("A"), RValue("B"), RValue("C")}},
        {"get_string", {RValue("Name?"), RValue("anon")}},
        {"get_integer", {RValue("How many?"), RValue(1.0)}},
        {"get_color", {RValue(0.0)}},
        {"get_open_filename", {RValue(""), RValue("")}},
        {"get_save_filename", {RValue(""), RValue("")}},
        {"get_directory", {RValue("")}},
        {"get_directory_alt", {RValue(""), RValue("")}},
        {"show_menu", {RValue("A|B"), RValue(0.0)}},
        {"show_menu_pos", {RValue(0.0), RValue(0.0), RValue("A|B"), RValue(0.0)}},
        {"highscore_show", {RValue(10.0)}},
    };
    for (const auto& c : cases) {
        // The input state is shared and the previous case has just cleared it. It is dirtied again
        // for each function, since otherwise the checks after the first case would pass without
        // proving anything.
        RGameState& game = GameState();
        game.keyboard_string = "typed";
        game.keyboard_key = game.keyboard_lastkey = 13;
        game.mouse_button = 1;
        InputState().key_down[13] = InputState().key_pressed[13] = true;
        InputState().mouse_released[1] = true;
        // The answer does not matter here; going through Answered keeps the dialog's text out of
        // the test output.
        Answered(c.name, c.arguments);
        EXPECT_EQ(game.keyboard_string, "") << c.name;
        EXPECT_EQ(game.keyboard_key, 0) << c.name;
        EXPECT_EQ(game.mouse_button, 0) << c.name;
        EXPECT_FALSE(InputState().key_down[13]) << c.name;
        EXPECT_FALSE(InputState().key_pressed[13]) << c.name;
        EXPECT_FALSE(InputState().mouse_released[1]) << c.name;
    }
}

TEST_F(InteractionTest, TheMessageBoxTakesItsLookFromTheGame) {
    // A reference to the shared settings, so each check below sees what the preceding call
    // changed.
    RMessageSettings& look = MessageSettings();
    // Resources that do not exist are reported and change nothing.
    const auto reported = [](const std::string& message) {
        // Only the end of the stored error is compared, so text in front of the message does not
        // matter.
        const std::string& last = Errors().error_last;
        return last.size() >= message.size() &&
               last.compare(last.size() - message.size(), message.size(), message) == 0;
    };
    // No background or button sprite has been added yet, so index 0 does not exist. Answered
    // captures whatever the report prints.
    Answered("message_background", {RValue(0.0)});
    EXPECT_TRUE(reported("Trying to set a non-existing message background")) << Errors().error_last;
    Answered("message_button", {RValue(0.0)});
    EXPECT_TRUE(reported("Trying to set a non-existing message button")) << Errors().error_last;
    EXPECT_EQ(look.background, nullptr);
    EXPECT_EQ(look.buttons, nullptr);

    auto background = std::make_unique<CBackground>();
    background->image = TBitmap32(30, 20);
    // The same index 0 that was refused above now names a resource, so the next call must succeed.
    Backgrounds().Append("back", std::move(background));
    Call("message_background", {RValue(0.0)});
    // Stops the test here if the background was not taken, because the next line dereferences it.
    ASSERT_NE(look.background, nullptr);
    EXPECT_EQ(look.background->width, 30);

    // Missing sub-images: the second copies the first, the third the second.
    const auto sprite = [](std::vector<int32_t> widths) {
        auto s = std::make_unique<CSprite>();
        // The widths serve as marks: 10, 11 and 12 tell which sub-image a button picture was
        // copied from.
        for (int32_t w : widths) s->subimages.emplace_back(w, 4);
        return s;
    };
    Sprites().Append("one", sprite({10}));
    Sprites().Append("two", sprite({10, 11}));
    Sprites().Append("three", sprite({10, 11, 12}));
    // Sprite index and expected widths. With two sub-images of 10 and 11 the third picture repeats
    // the second, giving 10, 11, 11.
    const std::pair<double, std::array<int32_t, 3>> buttons[] = {
        {0, {10, 10, 10}}, {1, {10, 11, 11}}, {2, {10, 11, 12}}};
    for (const auto& [index, widths] : buttons) {
        Call("message_button", {RValue(index)});
        ASSERT_NE(look.buttons, nullptr);
        for (size_t i = 0; i < 3; ++i) EXPECT_EQ((*look.buttons)[i].width, widths[i]) << index << " " << i;
    }

    // A font keeps its name, size and colour where the call gives none.
    Call("message_text_font", {RValue("Courier New"), RValue(14.0), RValue(255.0), RValue(1.0)});
    // The empty name and the two -1 values leave name, size and colour alone, while the style is
    // taken from the call and changes from 1 to 2.
    Call("message_text_font", {RValue(""), RValue(-1.0), RValue(-1.0), RValue(2.0)});
    EXPECT_EQ(look.text_font.name, "Courier New");
    EXPECT_EQ(look.text_font.size, 14);
    EXPECT_EQ(look.text_font.colour, 255);
    EXPECT_EQ(look.text_font.style, 2);
    Call("message_button_font", {RValue("Serif"), RValue(9.0), RValue(0.0), RValue(3.0)});
    EXPECT_EQ(look.button_font.name, "Serif");
    // Colour 0 is a colour in its own right; it is the negative value that means "keep".
    EXPECT_EQ(look.button_font.colour, 0);
    EXPECT_EQ(look.button_font.style, 3);
    Call("message_input_font", {RValue("Mono"), RValue(8.0), RValue(65280.0), RValue(0.0)});
    EXPECT_EQ(look.input_font.name, "Mono");
    EXPECT_EQ(look.input_font.size, 8);
    EXPECT_EQ(look.text_font.name, "Courier New") << "each font is its own";

    Call("message_alpha", {RValue(0.5)});
    Call("message_mouse_color", {RValue(123.0)});
    Call("message_input_color", {RValue(456.0)});
    Call("message_position", {RValue(10.0), RValue(-1.0)});
    Call("message_size", {RValue(300.0), RValue(0.0)});
    Call("message_caption", {RValue(1.0), RValue("Note")});
    // Alpha comes in as a fraction and is held as a whole number, 0.5 becoming 128. The position
    // of -1 and the height of 0 are stored as given, without being clamped.
    EXPECT_EQ(look.alpha, 128);
    EXPECT_EQ(look.mouse_colour, 123);
    EXPECT_EQ(look.input_colour, 456);
    EXPECT_EQ(look.x, 10);
    EXPECT_EQ(look.y, -1);
    EXPECT_EQ(look.width, 300);
    EXPECT_EQ(look.height, 0);
    EXPECT_TRUE(look.show_caption);
    EXPECT_EQ(look.caption, "Note");

    // Headless the box still answers as Escape does.
    const auto [answer, printed] =
        Answered("show_message_ext", {RValue("Go?"), RValue("&Yes"), RValue(""), RValue("")});
    EXPECT_TRUE(SameValue(answer, RValue(0.0)));
    EXPECT_EQ(printed, "Go?\n");
}

TEST_F(InteractionTest, ShowErrorReportsThroughTheErrorWindow) {
    const auto [answer, printed] = Answered("show_error", {RValue("Broken"), RValue(0.0)});
    // The window may put other text around the message, so it is searched for, while error_last
    // has to equal the message exactly.
    EXPECT_NE(printed.find("Broken"), std::string::npos);
    EXPECT_EQ(Errors().error_last, "Broken");
}

TEST(HighscoreTable, ScoresEnterBelowEqualOnesAndPushTheTailOut) {
    RScoreTable table;
    // Scores fall by ten per rank, from 120 at rank 1 to 30 at rank 10, so each entry can be
    // recognised after it has moved.
    for (int r = 0; r < kHighscoreRanks; ++r) table[size_t(r)] = {std::to_string(r + 1), 120 - 10 * r};
    // Rank 3 holds 100 and rank 4 holds 90.
    const RScoreTable before = table;
    // The returned position counts from zero, so 3 means rank 4. The entries from there on move
    // down by one, and the old rank 10 drops out of the table.
    EXPECT_EQ(InsertScore(table, "new", 100), 3) << "below the equal score of rank 3, at rank 4";
    EXPECT_EQ(table[2], before[2]);
    EXPECT_EQ(table[3], (RScoreEntry{"new", 100}));
    EXPECT_EQ(table[4], before[3]);
    EXPECT_EQ(table[9], before[8]);

    RScoreTable full;
    // A full table of 50s has no lower entry for another 50 to displace, so the answer is -1 and
    // nothing moves.
    for (RScoreEntry& e : full) e = {"x", 50};
    RScoreTable unchanged = full;
    EXPECT_EQ(InsertScore(full, "low", 50), -1);
    EXPECT_EQ(full, unchanged);
}

TEST(HighscoreTable, EntriesSurviveEncodingAndDamageIsRefused) {
    // The edge cases are an empty name, a negative score, a name of control, high and punctuation
    // bytes, and the largest 32-bit score.
    for (const RScoreEntry& e : {RScoreEntry{"Ann", 1234}, RScoreEntry{"", -5}, RScoreEntry{"\x01\xff#|", INT32_MAX}}) {
        RScoreEntry back;
        const std::string text = EncodeScoreEntry(e, 77);
        ASSERT_TRUE(DecodeScoreEntry(text, 77, back));
        EXPECT_EQ(back, e);
        // The encoded text keeps to these sixteen letters, whatever bytes the name holds, so it
        // can be stored as an ordinary string value.
        EXPECT_EQ(text.find_first_not_of("QWERTYUIOPLKJHGF"), std::string::npos);
        RScoreEntry other;
        // Decoding with another game's number still succeeds but yields a different entry. The
        // return value tells that the text is well formed, not that the number matched.
        ASSERT_TRUE(DecodeScoreEntry(text, 78, other));
        EXPECT_NE(other, e) << "the encoding depends on the game";
    }
    RScoreEntry entry;
    const std::string good = EncodeScoreEntry({"Ann", 10}, 1);
    // In turn: nothing at all, the first letter lost, the text cut to 30 letters, and two letters
    // replaced by ones outside the alphabet. The third case needs an encoded entry longer than 30
    // letters to be a cut at all.
    for (const std::string& bad : {std::string(), good.substr(1), good.substr(0, 30), "ab" + good.substr(2)}) {
        EXPECT_FALSE(DecodeScoreEntry(bad, 1, entry)) << bad;
    }
}

TEST_F(InteractionTest, TheTableIsKeptPerGameInTheUserStore) {
    // The game number selects the table, so it has to be set before any highscore call.
    Runner().game_id = 4711;
    Call("highscore_clear");
    Call("highscore_add", {RValue("ann"), RValue(50.0)});
    Call("highscore_add", {RValue("bob"), RValue(70.0)});
    // Ties with ann at 50 and was added later, so cid goes below her at rank 3.
    Call("highscore_add", {RValue("cid"), RValue(50.0)});
    EXPECT_TRUE(SameValue(Call("highscore_name", {RValue(1.0)}), RValue("bob")));
    EXPECT_TRUE(SameValue(Call("highscore_name", {RValue(2.0)}), RValue("ann")));
    EXPECT_TRUE(SameValue(Call("highscore_name", {RValue(3.0)}), RValue("cid")));
    EXPECT_TRUE(SameValue(Call("highscore_value", {RValue(3.0)}), RValue(50.0)));
    // An empty rank reads as "<nobody>", and a rank past the tenth, such as 11, has the value 0.
    EXPECT_TRUE(SameValue(Call("highscore_name", {RValue(4.0)}), RValue("<nobody>")));
    EXPECT_TRUE(SameValue(Call("highscore_value", {RValue(11.0)}), RValue(0.0)));

    // Stored under the game's key, one value per rank.
    platform::RegistryStore* store = platform::UserRegistry();
    ASSERT_NE(store, nullptr);
    const auto rank1 =
        store->ReadValue(platform::RegistryRoot::kCurrentUser, "\\Software\\Quillon\\Scores\\4711", "Rank1");
    // The value may be missing or of another type, so both are checked before std::get takes the
    // string.
    ASSERT_TRUE(rank1 && std::holds_alternative<std::string>(*rank1));
    RScoreEntry entry;
    ASSERT_TRUE(DecodeScoreEntry(std::get<std::string>(*rank1), 4711, entry));
    EXPECT_EQ(entry, (RScoreEntry{"bob", 70}));

    // Another game has a table of its own.
    Runner().game_id = 4712;
    EXPECT_TRUE(SameValue(Call("highscore_name", {RValue(1.0)}), RValue("<nobody>")));

    // A damaged rank reads as empty and is written afresh with the next change.
    Runner().game_id = 4711;
    // Written straight to the store, behind the table's back. The reads that follow must notice
    // it, so the functions cannot rely on a table kept from earlier calls.
    store->WriteValue(platform::RegistryRoot::kCurrentUser, "\\Software\\Quillon\\Scores\\4711", "Rank1", "damaged!");
    EXPECT_TRUE(SameValue(Call("highscore_name", {RValue(1.0)}), RValue("<nobody>")));
    EXPECT_TRUE(SameValue(Call("highscore_name", {RValue(2.0)}), RValue("ann")));
    // The damaged rank 1 counts as an empty entry with score 0, which 10 beats. So dan takes rank
    // 1 although ann holds 50 below it; the empty entry moves to rank 2 and ann to rank 3.
    Call("highscore_add", {RValue("dan"), RValue(10.0)});
    const auto rewritten =
        store->ReadValue(platform::RegistryRoot::kCurrentUser, "\\Software\\Quillon\\Scores\\4711", "Rank1");
    ASSERT_TRUE(DecodeScoreEntry(std::get<std::string>(*rewritten), 4711, entry));
    EXPECT_EQ(entry, (RScoreEntry{"dan", 10})) << "the damaged rank counted as empty";
    EXPECT_TRUE(SameValue(Call("highscore_name", {RValue(2.0)}), RValue("<nobody>")));
    EXPECT_TRUE(SameValue(Call("highscore_name", {RValue(3.0)}), RValue("ann")));
}

TEST_F(InteractionTest, HeadlessNamePromptsKeepTheirDefaults) {
    Runner().game_id = 9;
    Call("highscore_clear");
    // The three strings are the heading, the name shown for an empty rank, and the closing line;
    // all three appear in the printed table.
    Call("highscore_set_strings", {RValue("Best"), RValue("-"), RValue("bye")});
    // The 30 enters at rank 1 with an empty name, because the headless prompt keeps its default.
    // That is why "1." is followed by spaces and no name.
    const auto [shown, table] = Answered("highscore_show", {RValue(30.0)});
    EXPECT_EQ(table,
              "Best\n1.   30\n2. -  0\n3. -  0\n4. -  0\n5. -  0\n6. -  0\n7. -  0\n8. -  0\n9. -  0\n10. -  0\nbye\n");
    EXPECT_TRUE(SameValue(Call("highscore_name", {RValue(1.0)}), RValue("")));
    EXPECT_TRUE(SameValue(Call("highscore_value", {RValue(1.0)}), RValue(30.0)));

    // highscore_add_current takes the score from the game state. The 20 goes below the 30 at rank
    // 2, and its prompt defaults to "player", not to an empty name.
    GameState().score = 20;
    const auto [added, prompt] = Answered("highscore_add_current", {});
    EXPECT_EQ(prompt, "You reached a place in the highscore table.\nPlease provide your name.\n");
    EXPECT_TRUE(SameValue(Call("highscore_name", {RValue(2.0)}), RValue("player")));
    EXPECT_TRUE(SameValue(Call("highscore_value", {RValue(2.0)}), RValue(20.0)));
}

}  // namespace
}  // namespace quillon
