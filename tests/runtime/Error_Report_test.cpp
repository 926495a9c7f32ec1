// Error reporting in the running game: located messages with their run-time headers,
// fatal errors ending the game, the game's own view of its errors, the log file, and
// the compile errors that stop a game from starting.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "debug/Code_Error.h"
#include "runtime/Game_Fixture.h"
#include "runtime/Room_Main.h"
#include "runtime/Run_Main.h"
#include "support/Run_Program.h"

namespace quillon {
namespace {

using test::CodeAction;
using test::CodeEvent;

class ErrorReports : public test::GameTest {};

// Two errors happen in one step: the time line's moment fails first, then the second action of the
// step event. error_last holds the latest one, so the first half sees the step event's message,
// and the second half takes that event away to see the moment's.
TEST_F(ErrorReports, RunTimeErrorsNameTheActionEventAndObject) {
    pack::ObjectEventRecord step = CodeEvent(3, 0, "a = 1;");
    step.event.actions.push_back(CodeAction("a = 1;\r\nb = c;"));
    // Runs after the failing action, which shows that an error that is not fatal ends its own
    // action but not the event. The flag reads 1, is cleared by the assignment and then reads 0.
    step.event.actions.push_back(CodeAction("trace(error_occurred); error_occurred = 0; trace(error_occurred)"));
    pack::GameResources game = test::Game(
        {test::Object({step, CodeEvent(0, 0, "timeline_index = tl0; timeline_running = 1")})}, {test::Room({0})});
    pack::TimeLineRecord timeLine;
    pack::EventRecord moment;
    moment.actions = {CodeAction("trace(undefined_in_moment)")};
    timeLine.moments = {{0, moment}};
    game.time_lines.slots = {pack::Named<pack::TimeLineRecord>{"tl0", timeLine}};
    Start(game);
    ASSERT_TRUE(Steps(1));
    // The time line runs before the step event.
    EXPECT_EQ(TraceText(), "1 | 0");
    EXPECT_EQ(Errors().error_last,
              "ERROR in\r\naction number 2\r\nof  Step Event\r\nfor object obj0:\r\n\r\n"
              "Error in code at line 2:\r   \nb = c;\r       ^\rat position 6: Unknown variable c");
    Errors() = ErrorState{};
    Control().step_count = 0;
    pack::GameResources onlyMoment = game;
    // The step event was given first in the object's list, so begin() is the one removed; the
    // create event that starts tl0 stays.
    onlyMoment.objects.slots[0]->record.events.erase(onlyMoment.objects.slots[0]->record.events.begin());
    // A second game needs emptied stores, so the fixture's own pair is called by hand; the
    // framework's closing TearDown then ends the second game.
    TearDown();
    SetUp();
    Start(onlyMoment);
    ASSERT_TRUE(Steps(1));
    EXPECT_EQ(Errors().error_last,
              "ERROR in\r\naction number 1\r\nat time step 0\r\nof time line tl0:\r\n\r\n"
              "Error in code at line 1:\r   trace(undefined_in_moment)\r        ^\rat position 7: "
              "Unknown variable undefined_in_moment");
}

// The first object's step fails at q1. Neither the rest of that action nor the second object's
// step event may leave a trace, and q2 must not replace the message.
TEST_F(ErrorReports, AbortOnErrorMakesTheFirstErrorFatalAndEndsTheGame) {
    pack::SettingsRecord settings;
    settings.abort_on_error = true;
    settings.display_errors = false;
    Start(test::Game({test::Object({CodeEvent(3, 0, "trace('step'); x = q1; trace('not reached'); z = q2")}),
                      test::Object({CodeEvent(3, 0, "trace('other object')")})},
                     {test::Room({0, 1})}),
          settings);
    EXPECT_FALSE(Steps(1));
    EXPECT_EQ(TraceText(), "step");
    EXPECT_TRUE(Errors().aborting);
    // The header was made for a non-fatal error; the setting made it fatal.
    EXPECT_TRUE(Errors().error_last.starts_with("ERROR in\r\naction number 1\r\n"));
    // Later reports are dropped while the game is being aborted.
    ShowError("later", false);
    EXPECT_TRUE(Errors().error_last.ends_with("Unknown variable q1"));
    // Clears the aborting flag as well as the text, since the next report would otherwise be
    // dropped like the one above. Being fatal from the outset, it gets the FATAL ERROR header.
    Errors() = ErrorState{};
    ReportRuntimeError("message", true);
    EXPECT_TRUE(Errors().error_last.starts_with("FATAL ERROR in\r\n"));
    EXPECT_TRUE(Errors().aborting);
}

TEST_F(ErrorReports, TheLogHoldsOnlyThisRunsMessages) {
    test::ScratchFolder folder;
    const std::filesystem::path working = std::filesystem::current_path();
    std::filesystem::current_path(folder.path());
    {
        std::ofstream old(kErrorLogName);
        old << "from an earlier run";
    }
    pack::SettingsRecord settings;
    settings.write_errors = true;
    settings.display_errors = false;
    Start(test::Game({test::Object({CodeEvent(0, 0, "a = b"), CodeEvent(3, 0, "c = d")})}, {test::Room({0})}),
          settings);
    ASSERT_TRUE(Steps(1));
    // Binary mode keeps the carriage returns that the searches below look for.
    std::ifstream log(kErrorLogName, std::ios::binary);
    std::stringstream text;
    text << log.rdbuf();
    std::filesystem::current_path(working);
    const std::string content = text.str();
    EXPECT_EQ(content.find("earlier run"), std::string::npos);
    // Each message is followed by two blank lines. Finding b before d shows that messages are
    // appended within a run: the create event fails at the start, the step event later.
    const size_t first = content.find("Unknown variable b\r\n\r\n\r\n");
    const size_t second = content.find("Unknown variable d\r\n\r\n\r\n");
    EXPECT_NE(first, std::string::npos);
    EXPECT_NE(second, std::string::npos);
    EXPECT_LT(first, second);
    EXPECT_TRUE(content.starts_with("ERROR in\r\naction number 1\r\nof Create Event\r\nfor object obj0:"));
}

// The begin steps raise x to 1, 2, 3 and 4, so x > 2 holds in the third and fourth steps, giving
// above 3 and above 4. The trailing 1 is tr_above, the trigger's index in the list. The broken
// condition ends in an error, and its event leaves no trace.
TEST_F(ErrorReports, TriggerConditionErrorsNameTheTrigger) {
    pack::GameResources game =
        test::Game({test::Object({CodeEvent(11, 0, "trace('trigger', x)"), CodeEvent(3, 1, "x += 1")})},
                   {test::Room({0})});
    game.triggers = {pack::TriggerRecord{800, "broken", "return x > 1 + missing", 1, ""},
                     pack::TriggerRecord{800, "above two", "return x > 2", 0, "tr_above"}};
    game.objects.slots[0]->record.events.push_back(CodeEvent(11, 1, "trace('above', x, tr_above)"));
    pack::SettingsRecord quiet;
    quiet.display_errors = false;
    Start(game, quiet);
    ASSERT_TRUE(Steps(4));
    // The normal-step trigger sees x after the begin step has raised it.
    EXPECT_EQ(TraceText(), "above 3 1 | above 4 1");
    EXPECT_TRUE(Errors().error_last.starts_with("ERROR in trigger broken\r\nError in code at line 1:"))
        << Errors().error_last;
}

// Calls Load directly, since Start would record a refused game as a test failure. Each case has
// one piece that cannot compile, and SetUp and TearDown surround it so that no error state reaches
// the next.
TEST_F(ErrorReports, CodeThatDoesNotCompileStopsTheGameFromStarting) {
    const auto withObjectCode = [](const std::string& code) {
        return test::Game({test::Object({CodeEvent(0, 0, code)})}, {test::Room({0})});
    };
    struct Case {
        const char* name;
        pack::GameResources game;
        const char* header;
    } cases[] = {
        {"code action", withObjectCode("x = "), "COMPILATION ERROR in code action\rError in code at line 1:"},
        {"script", [&] {
             pack::GameResources game = withObjectCode("x = 1");
             game.scripts.slots = {pack::Named<pack::ScriptRecord>{"scr_bad", {800, "if"}}};
             return game;
         }(),
         "COMPILATION ERROR in Script: scr_bad\r"},
        {"argument", [&] {
             pack::GameResources game = withObjectCode("x = 1");
             pack::ActionRecord call;
             call.execution = 1;
             call.function_name = "trace";
             call.argument_count = 2;
             call.argument_kinds = {0, 0};
             // The message counts arguments from zero: the first text compiles, and the second is
             // reported as argument 1.
             call.argument_texts = {"1", "2 +"};
             game.objects.slots[0]->record.events[0].event.actions.push_back(call);
             return game;
         }(),
         "COMPILATION ERROR in argument 1\rError in expression:2 +"},
        {"trigger", [&] {
             pack::GameResources game = withObjectCode("x = 1");
             // No event answers this trigger, yet its condition is compiled when the game loads.
             game.triggers = {pack::TriggerRecord{800, "bad trigger", "return (", 0, ""}};
             return game;
         }(),
         "COMPILATION ERROR in condition of trigger bad trigger\r"},
    };
    for (const Case& c : cases) {
        SetUp();
        EXPECT_FALSE(Load(c.game)) << c.name;
        EXPECT_TRUE(Errors().error_last.starts_with(c.header)) << c.name << ": " << Errors().error_last;
        EXPECT_TRUE(Errors().aborting) << c.name;
        TearDown();
    }
}

// A bad piece does not make Load fail, unlike the cases above. The steps of Start are written out
// because Start discards the result of HandlePendingChange, and here its false shows that the game
// ended.
TEST_F(ErrorReports, LibraryCodeThatDoesNotCompileEndsTheGame) {
    pack::GameResources game =
        test::Game({test::Object({CodeEvent(3, 0, "trace('step')")})}, {test::Room({0})});
    game.library_init_code = {"trace('first piece')", "x = ", "trace('third piece')"};
    pack::SettingsRecord quiet;
    quiet.display_errors = false;
    ASSERT_TRUE(Load(game, quiet));
    Control().running = true;
    StartGame();
    EXPECT_TRUE(Errors().error_last.starts_with("COMPILATION ERROR in library initialization code\rError in code"))
        << Errors().error_last;
    EXPECT_FALSE(HandlePendingChange());
    // The other pieces still run; the game ends once it has started.
    EXPECT_EQ(TraceText(), "first piece | third piece");
}

// Each row fills one of the two codes and leaves the other empty, so the error has a single
// source. HandlePendingChange is not called, so that the pending end can still be read.
TEST_F(ErrorReports, CreationCodeErrorsNameTheInstanceOrRoom) {
    struct Case {
        const char* instanceCode;
        const char* roomCode;
        const char* message;
    } cases[] = {
        {"x = ", "", "COMPILATION ERROR in creation code for instance 100001 in room room0\r"},
        {"x = q1", "", "EXECUTION ERROR in creation code for instance 100001 in room room0\r"},
        {"", "x = (", "COMPILATION ERROR in creation code of room room0\r"},
        {"", "x = q1", "EXECUTION ERROR in creation code of room room0\r"},
    };
    for (const Case& c : cases) {
        SetUp();
        pack::GameResources game =
            test::Game({test::Object({CodeEvent(0, 0, "trace('create')")})}, {test::Room({0})});
        game.rooms.slots[0]->record.instances[0].creation_code = c.instanceCode;
        game.rooms.slots[0]->record.creation_code = c.roomCode;
        pack::SettingsRecord quiet;
        quiet.display_errors = false;
        ASSERT_TRUE(Load(game, quiet));
        Control().running = true;
        StartGame();
        // Fatal: the room finishes starting, then the game ends.
        EXPECT_TRUE(Errors().error_last.starts_with(c.message)) << Errors().error_last;
        EXPECT_TRUE(Errors().aborting) << c.message;
        EXPECT_EQ(Control().pending, kChangeEndAfterError) << c.message;
        TearDown();
    }
}

}  // namespace
}  // namespace quillon
