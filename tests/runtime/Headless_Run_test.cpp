// Whole-runner runs: the built `quillon` plays games made with the writer, headless,
// and what the game did shows in its exit status and its error reports.
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <random>

#include "runtime/Game_Fixture.h"
#include "sound/Sound_Fixture.h"
#include "support/Run_Program.h"

namespace quillon {
namespace {

using test::CodeEvent;

struct Outcome {
    int status;
    std::string out;
    std::string err;
};

// With `memoryLimitKb` the runner gets at most that much address space.
Outcome Play(const pack::GameResources& resources, std::vector<std::string> options,
             const pack::SettingsRecord& settings = {}, std::map<std::string, std::string> environment = {},
             int memoryLimitKb = 0) {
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
    std::string program = QUILLON_RUNNER_PATH;
    if (memoryLimitKb > 0) {
        options.insert(options.begin(), {"-c", "ulimit -v " + std::to_string(memoryLimitKb) + "; exec \"$0\" \"$@\"",
                                         program});
        program = "/bin/sh";
    }
    environment["TMPDIR"] = folder.path().string();
    const test::ProgramResult r = test::RunProgram(program, options, environment, 20);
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

// Start-up succeeded, so a failure of the running game is a fatal error, not a failed
// start-up.
TEST(HeadlessRun, RunningOutOfMemoryEndsTheGameWithStatusThree) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "AddressSanitizer needs more address space than the limit leaves";
#endif
    const Outcome o = Play(SlowGame({CodeEvent(0, 0, "s = 'abcdefgh'; while (true) s += s")}),
                           {"--max-steps", "5"}, {}, {}, 1500000);
    EXPECT_EQ(o.status, 3) << o.err;
    EXPECT_EQ(o.err, "Unexpected error occured when running the game.\n");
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

std::string Lines(std::initializer_list<const char*> lines) {
    std::string text;
    for (const char* line : lines) text += std::string(line) + "\n";
    return text;
}

// A small game that tells what happens to it, step by step.
TEST(HeadlessRun, AGameTellsItsStoryInStepOrder) {
    const auto say = [](const std::string& what) { return "show_debug_message(" + what + ")"; };
    pack::ObjectRecord hero = test::Object({
        CodeEvent(0, 0, say("'create ' + string(id)") + "; alarm[0] = 2; timeline_index = tl0; timeline_running = 1"),
        CodeEvent(3, 1, "global.step += 1; " + say("'step ' + string(global.step)")),
        CodeEvent(2, 0, say("'alarm'") + "; instance_create(0, 0, obj1)"),
        CodeEvent(3, 2, "if (global.step == 4) room_goto_next()"),
        CodeEvent(7, 4, say("'room start ' + room_get_name(room)")),
        CodeEvent(7, 5, say("'room end'")),
        CodeEvent(7, 3, say("'game end'")),
    });
    hero.persistent = true;
    pack::ObjectRecord helper = test::Object({
        CodeEvent(0, 0, say("'helper ' + string(id)")),
        CodeEvent(3, 0, say("'helper step'") + "; with (all) if (id != other.id) " + say("'sees ' + string(id)")),
    });
    pack::GameResources game = test::Game({hero, helper}, {test::Room({0}), test::Room({})});
    pack::TimeLineRecord timeLine;
    pack::EventRecord moment;
    moment.actions = {test::CodeAction(say("'moment'"))};
    timeLine.moments = {{1, moment}};
    game.time_lines.slots = {pack::Named<pack::TimeLineRecord>{"tl0", timeLine}};
    game.library_init_code = {"global.step = 0"};
    const Outcome o = Play(game, {"--max-steps", "5"});
    EXPECT_EQ(o.status, 0) << o.err;
    EXPECT_EQ(o.err, "");
    // The helper made in the alarm phase takes part in the step phase of the same step.
    EXPECT_EQ(o.out, Lines({"create 100001", "room start room0", "step 1", "step 2", "moment", "alarm",
                            "helper 100002", "helper step", "sees 100001", "step 3", "helper step", "sees 100001",
                            "step 4", "helper step", "sees 100001", "room end", "room start room1", "step 5",
                            "room end", "game end"}));
}

// A game saved in one run is loaded by the next one and goes on from where it was.
TEST(HeadlessRun, ASavedGameGoesOnInTheNextRun) {
    test::ScratchFolder folder;
    const std::string file = (folder.path() / "game.sav").string();
    pack::GameResources game = test::Game(
        {test::Object({CodeEvent(0, 0, "if (file_exists(global.file)) { show_debug_message('loading'); "
                                       "game_load(global.file) }"),
                       CodeEvent(3, 0,
                                 "global.step += 1; x += 10; show_debug_message(string(global.step) + ' ' + "
                                 "string(x)); if (global.step == 2) game_save(global.file)")})},
        {test::Room({0})});
    game.library_init_code = {"global.step = 0; global.file = '" + file + "'"};
    const Outcome first = Play(game, {"--max-steps", "3"});
    EXPECT_EQ(first.out, Lines({"1 10", "2 20", "3 30"})) << first.err;
    const Outcome second = Play(game, {"--max-steps", "2"});
    EXPECT_EQ(second.out, Lines({"loading", "3 30", "4 40"})) << second.err;
}

TEST(HeadlessRun, ErrorsAreNotShownWhenTheGameSaysSo) {
    pack::SettingsRecord settings;
    settings.display_errors = false;
    const Outcome o = Play(SlowGame({CodeEvent(3, 0, "m = q")}), {"--max-steps", "5"}, settings);
    EXPECT_EQ(o.status, 0);
    EXPECT_EQ(o.err, "");
}

// Headless, sounds play on the null output: no device message, and a sound
// counts as playing until its length has passed, overlapping plays included.
TEST(HeadlessRun, SoundsPlayOnTheNullOutputForTheirLength) {
    pack::GameResources game = test::Game(
        {test::Object({CodeEvent(0, 0, "sound_play(0); sound_play(0); show_debug_message(string(sound_isplaying(0)))"),
                       CodeEvent(3, 0, "if (!sound_isplaying(0)) { show_debug_message('ended'); game_end() }")})},
        {test::Room({0})});
    pack::SoundRecord sound;
    sound.extension = ".wav";
    sound.data = test::SquareWav(0.3, 0.25);
    game.sounds.slots.push_back(pack::Named<pack::SoundRecord>{"snd_beep", sound});
    const auto start = std::chrono::steady_clock::now();
    const Outcome o = Play(game, {});
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(300));
    EXPECT_EQ(o.status, 0);
    EXPECT_EQ(o.out, "1\nended\n");
    EXPECT_EQ(o.err, "");
}

TEST(HeadlessRun, WithoutAnOpenGLContextStartUpFailsWithAMessageAndStatus1) {
    // SDL's dummy video driver has no OpenGL.
    const Outcome o = Play(SlowGame({CodeEvent(0, 0, "show_debug_message('running')")}), {"--max-steps", "3"}, {},
                           {{"SDL_VIDEODRIVER", "dummy"}});
    EXPECT_EQ(o.status, 1);
    EXPECT_NE(o.err.find("Failed to initialize drawing surfaces."), std::string::npos) << o.err;
    EXPECT_NE(o.err.find("OpenGL"), std::string::npos) << o.err;
    EXPECT_EQ(o.out, "");
}

// A game that moves its instance by the arrow keys. With the file `drive` present it
// presses the keys itself at fixed steps; it prints the seed it started with and where
// the instance ended.
pack::GameResources ArrowGame(const std::string& drive) {
    const std::string driver = "if (file_exists('" + drive + "')) {"
                               "  if (n == 2) keyboard_key_press(vk_right); if (n == 5) keyboard_key_release(vk_right);"
                               "  if (n == 6) keyboard_key_press(vk_down); if (n == 8) keyboard_key_release(vk_down);"
                               "} n += 1";
    return test::Game({test::Object({CodeEvent(0, 0, "n = 0; show_debug_message('seed ' + string(random_get_seed()))"),
                                     CodeEvent(3, 0, driver), CodeEvent(5, 39, "x += 4"), CodeEvent(5, 40, "y += 4"),
                                     CodeEvent(9, 40, "show_debug_message('down at ' + string(n))"),
                                     CodeEvent(7, 3, "show_debug_message(string(x) + ' ' + string(y))")})},
                      {test::Room({0})});
}

TEST(HeadlessRun, ARecordedRunIsReplayedStepForStep) {
    test::ScratchFolder folder;
    const std::string drive = (folder.path() / "drive").string();
    const std::string recording = (folder.path() / "input.txt").string();
    test::WriteFile(drive, {});
    const Outcome recorded = Play(ArrowGame(drive), {"--max-steps", "12", "--record", recording});
    ASSERT_EQ(recorded.status, 0) << recorded.err;
    std::filesystem::remove(drive);
    const Outcome replayed = Play(ArrowGame(drive), {"--max-steps", "12", "--replay", recording});
    EXPECT_EQ(replayed.status, 0) << replayed.err;
    EXPECT_EQ(replayed.out, recorded.out);
    EXPECT_EQ(replayed.out.substr(replayed.out.find('\n') + 1), "down at 7\n12 8\n");
    // Without the recording nothing moves.
    const Outcome alone = Play(ArrowGame(drive), {"--max-steps", "12"});
    EXPECT_EQ(alone.out.substr(alone.out.find('\n') + 1), "0 0\n");
}

TEST(HeadlessRun, AForeignOrDamagedRecordingStopsStartUpWithStatus1) {
    test::ScratchFolder folder;
    const struct {
        const char* content;  // nullptr: no file
        const char* message;
    } cases[] = {
        {nullptr, "cannot read the input recording"},
        {"PNG\r\n", "is not an input recording"},
        {"quillon-input 2\n", "has another version (quillon-input 2)"},
        {"quillon-input 1\n0 0 key_down 37 0 0 0 -\n0 0 key_sideways 1 0 0 0 -\n", "is damaged at line 3"},
        {"quillon-input 1\n4 0 key_down 37 0 0 0 -\n3 0 key_up 37 0 0 0 -\n", "is damaged at line 3"},
        {"quillon-input 1\nseed 0 -5\n", "is damaged at line 2"},
        {"quillon-input 1\n0 0 joy_added 0 2 2 0 6g\n", "is damaged at line 2"},
    };
    int index = 0;
    for (const auto& c : cases) {
        const auto path = folder.path() / ("recording" + std::to_string(index++));
        if (c.content) test::WriteFile(path, pack::Bytes(c.content, c.content + std::strlen(c.content)));
        const Outcome o =
            Play(SlowGame({CodeEvent(0, 0, "show_debug_message('ran')")}), {"--replay", path.string(), "--max-steps", "1"});
        EXPECT_EQ(o.status, 1) << c.message;
        EXPECT_NE(o.err.find(c.message), std::string::npos) << o.err;
        EXPECT_EQ(o.out, "");
    }
}

}  // namespace
}  // namespace quillon
