// Whole-runner runs: the built `quillon` plays games made with the writer, headless,
// and what the game did shows in its exit status and its error reports.
#include <gtest/gtest.h>

#include <random>

#include "runtime/Game_Fixture.h"
#include "support/Run_Program.h"

namespace quillon {
namespace {

using test::CodeEvent;

struct Outcome {
    int status;
    std::string out;
    std::string err;
};

Outcome Play(const pack::GameResources& resources, std::vector<std::string> options,
             const pack::SettingsRecord& settings = {}) {
    pack::GameFile game;
    game.settings = settings;
    game.sections = pack::WriteSections(resources);
    std::mt19937 random(11);
    const pack::Bytes data = pack::WriteGameData(game, random);
    pack::Bytes file(pack::kFirstDataOffset + data.size(), 0);
    std::copy(data.begin(), data.end(), file.begin() + std::ptrdiff_t(pack::kFirstDataOffset));
    test::ScratchFolder folder;
    const auto path = folder.path() / "game.exe";
    test::WriteFile(path, file);
    options.insert(options.begin(), "--headless");
    options.push_back(path.string());
    // Rooms run at one step per second here: a runner that waited between steps
    // would not finish within the time allowed.
    const test::ProgramResult r =
        test::RunProgram(QUILLON_RUNNER_PATH, options, {{"TMPDIR", folder.path().string()}}, 20);
    return {r.exit_status, r.out, r.err};
}

pack::GameResources SlowGame(std::vector<pack::ObjectEventRecord> events) {
    pack::GameResources game = test::Game({test::Object(std::move(events))}, {test::Room({0})});
    game.rooms.slots[0]->record.speed = 1;
    return game;
}

// The error window's text as the headless runner prints it: a rule, then the
// message's lines.
std::string Shown(const std::string& lines) { return "\n" + std::string(43, '_') + "\n" + lines + "\n"; }

TEST(HeadlessRun, ANonFatalErrorIsShownAndTheGameGoesOnToItsLastStep) {
    const Outcome o = Play(SlowGame({CodeEvent(3, 0, "n += 1; if (n == 3) m = q"), CodeEvent(0, 0, "n = 0")}),
                           {"--max-steps", "30"});
    EXPECT_EQ(o.status, 0);
    EXPECT_EQ(o.err, Shown("ERROR in\naction number 1\nof  Step Event\nfor object obj0:\n\n"
                           "Error in code at line 1:\n   n += 1; if (n == 3) m = q\n"
                           "                          ^\nat position 25: Unknown variable q"));
    EXPECT_EQ(o.out, "");
}

TEST(HeadlessRun, AFatalErrorEndsTheGameWithStatusThree) {
    pack::SettingsRecord settings;
    settings.abort_on_error = true;
    const Outcome o = Play(SlowGame({CodeEvent(3, 0, "m = q1; m = q2")}), {"--max-steps", "30"}, settings);
    EXPECT_EQ(o.status, 3);
    // One report only: the game is being aborted after the first.
    EXPECT_EQ(o.err, Shown("ERROR in\naction number 1\nof  Step Event\nfor object obj0:\n\n"
                           "Error in code at line 1:\n   m = q1; m = q2\n      ^\nat position 5: Unknown variable q1"));
}

TEST(HeadlessRun, TheGameEndsWhenItSaysSoOrGoesToARoomThatDoesNotExist) {
    struct Case {
        const char* code;
        int status;
        const char* err;
    } cases[] = {
        {"if (alarm[0] < 0) game_end()", 0, ""},
        {"room_goto(99)", 0, "Unexisting room number: 99"},
        {"room_goto_next()", 0, "Moving to next room after the last room."},
        {"room_speed = 1; game_restart()", 0, ""},
    };
    for (const Case& c : cases) {
        // Without the end, 1000 steps at one per second would outlast the time allowed;
        // a restart loops until --max-steps.
        const Outcome o = Play(SlowGame({CodeEvent(3, 0, c.code)}), {"--max-steps", "1000"});
        EXPECT_EQ(o.status, c.status) << c.code;
        if (*c.err) EXPECT_NE(o.err.find(c.err), std::string::npos) << c.code << "\n" << o.err;
        else EXPECT_EQ(o.err, "") << c.code;
    }
}

TEST(HeadlessRun, ErrorsAreNotShownWhenTheGameSaysSo) {
    pack::SettingsRecord settings;
    settings.display_errors = false;
    const Outcome o = Play(SlowGame({CodeEvent(3, 0, "m = q")}), {"--max-steps", "5"}, settings);
    EXPECT_EQ(o.status, 0);
    EXPECT_EQ(o.err, "");
}

}  // namespace
}  // namespace quillon
