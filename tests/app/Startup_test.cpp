// Whole-runner start-up: the built `quillon` runs on game files made by the writer.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <random>

#include "support/Run_Program.h"
#include "writer/Game_Writer.h"
#include "writer/Resource_Writer.h"

namespace quillon {
namespace {

using pack::Bytes;
using test::RunProgram;
using test::ScratchFolder;

// Game data placed at `offset` in a file of otherwise arbitrary bytes.
Bytes PlaceAt(const Bytes& data, size_t offset) {
    // The vector is sized to end exactly where the data ends, so nothing follows the game data.
    // The bytes before it are all 0x5A, and an offset of 0 would return a plain copy of the data.
    Bytes file(offset + data.size(), 0x5A);
    std::copy(data.begin(), data.end(), file.begin() + std::ptrdiff_t(offset));
    return file;
}

// The generator is seeded with the fixed value 7 on each call, so whatever the writer draws from
// it is the same on each run. The tests that damage bytes at fixed positions depend on that.
Bytes GameData(const pack::GameFile& game) {
    std::mt19937 random(7);
    return pack::WriteGameData(game, random);
}

// What one run of the runner leaves to check: its exit status, its standard error text, and
// whether anything remained in the folder it was given as TMPDIR.
struct Outcome {
    int status;
    std::string err;
    bool tempLeftBehind;
};

// Two separate scratch folders are used so that the game file itself is not counted as a leftover:
// the game lies in one, and TMPDIR points to the other. The extra options go before the path,
// which is the last argument.
Outcome RunGameFile(const Bytes& file, std::vector<std::string> extra = {}) {
    ScratchFolder folder, tmp;
    const auto path = folder.path() / "game.exe";
    test::WriteFile(path, file);
    std::vector<std::string> args = {"--headless"};
    args.insert(args.end(), extra.begin(), extra.end());
    args.push_back(path.string());
    const test::ProgramResult r = RunProgram(QUILLON_RUNNER_PATH, args, {{"TMPDIR", tmp.path().string()}});
    // The emptiness of the temporary folder is read here, after the runner has ended but before
    // the two ScratchFolder objects go out of scope. The answer has to be taken now, because the
    // caller no longer has the folder.
    return {r.exit_status, r.err, !tmp.empty()};
}

// Each file is expected to stop the runner during loading, so no step limit is passed. The error
// texts tell how far loading got: no game data found, a wrong header version, a refused settings
// version, or data that cannot be unpacked.
TEST(Startup, FailuresGiveTheirMessageAndStatusOne) {
    pack::GameFile wrongHeader;
    wrongHeader.header_version = 801;
    pack::GameFile wrongSettings;
    wrongSettings.settings_version = 799;

    // The cut leaves 40 bytes of game data: the five leading four-byte fields, which take 20
    // bytes, and the first 20 bytes of the settings block. The data is thus still found, and the
    // failure comes from its missing rest.
    Bytes truncated = PlaceAt(GameData(pack::GameFile{}), pack::kFirstDataOffset);
    truncated.resize(pack::kFirstDataOffset + 40);
    Bytes corruptZlib = PlaceAt(GameData(pack::GameFile{}), pack::kFirstDataOffset);
    // The settings block starts after magic, header version, debug flag, settings
    // version and its length; damage the zlib stream inside it.
    corruptZlib[pack::kFirstDataOffset + 20 + 4] ^= 0xFF;
    // XOR with 0xFF flips all eight bits, so the byte is certain to change whatever the writer
    // produced. Indexes 4 and 5 lie past the two-byte zlib header, so the stream still begins like
    // a zlib stream and is damaged further in.
    corruptZlib[pack::kFirstDataOffset + 20 + 5] ^= 0xFF;

    struct Case { const char* name; Bytes file; const char* message; };
    // Candidate offsets are kFirstDataOffset + k * kDataOffsetStep. A wrong version at k = 7 must
    // give the version message and not "Not a valid game file", which shows that the search goes
    // beyond the first candidate. Data 4 bytes off a candidate must not be found.
    const Case cases[] = {
        {"shorter than the first offset", Bytes(1000, 1), "Error: Not a valid game file."},
        {"data at an offset between candidates",
         PlaceAt(GameData(pack::GameFile{}), pack::kFirstDataOffset + 4), "Error: Not a valid game file."},
        {"no magic anywhere", Bytes(pack::kFirstDataOffset + 3 * pack::kDataOffsetStep + 2, 0),
         "Error: Not a valid game file."},
        {"header version 801 at k = 0", PlaceAt(GameData(wrongHeader), pack::kFirstDataOffset),
         "Error: Wrong version number."},
        {"header version 801 at k = 7",
         PlaceAt(GameData(wrongHeader), pack::kFirstDataOffset + 7 * pack::kDataOffsetStep),
         "Error: Wrong version number."},
        {"settings version 799", PlaceAt(GameData(wrongSettings), pack::kFirstDataOffset),
         "Error: Error in resource data."},
        {"truncated data", truncated, "Failed to load the game data. File seems corrupted."},
        {"corrupt zlib block", corruptZlib, "Failed to load the game data. File seems corrupted."},
    };
    for (const Case& c : cases) {
        const Outcome o = RunGameFile(c.file);
        EXPECT_EQ(o.status, 1) << c.name << "\n" << o.err;
        // The whole error output is compared, with a single newline at its end, so a second
        // message or a stray line fails the case too.
        EXPECT_EQ(o.err, std::string(c.message) + "\n") << c.name;
        EXPECT_FALSE(o.tempLeftBehind) << c.name;
    }
}

// Only the sections are replaced. The header and settings versions keep the defaults of GameFile,
// so a failure in a game built here comes from its resources.
pack::GameFile GameWith(const pack::GameResources& resources) {
    pack::GameFile game;
    game.sections = pack::WriteSections(resources);
    return game;
}

TEST(Startup, AGameWithOneEmptyRoomRunsAndEndsAfterMaxSteps) {
    // The data is built once and placed at two offsets, so the two runs differ only in the number
    // of filler bytes ahead of it.
    const Bytes data = GameData(GameWith(pack::EmptyGame()));
    for (size_t k : {size_t(0), size_t(7)}) {
        const Outcome o = RunGameFile(PlaceAt(data, pack::kFirstDataOffset + k * pack::kDataOffsetStep),
                                      {"--max-steps", "5"});
        EXPECT_EQ(o.status, 0) << "k = " << k << "\n" << o.err;
        EXPECT_EQ(o.err, "") << "k = " << k;
        EXPECT_FALSE(o.tempLeftBehind);
    }
}

// Each set of resources starts as the empty game that runs without error in the test above and has
// one thing spoilt, so the error can be traced to that one change.
TEST(Startup, BadSectionsGiveTheResourceDataError) {
    pack::GameResources badSounds = pack::EmptyGame();
    badSounds.sounds.version = 799;
    pack::GameResources badRoomOrderVersion = pack::EmptyGame();
    badRoomOrderVersion.room_order_version = 701;
    pack::GameResources noRooms = pack::EmptyGame();
    noRooms.room_order.clear();
    pack::GameResources farRoom = pack::EmptyGame();
    // The number is 2 to the power 30, far beyond the rooms of this game but still a positive
    // int32. It must be refused by a range check before it is used as an index.
    farRoom.room_order = {1073741824};
    pack::GameResources badRoomRecord = pack::EmptyGame();
    // Slot 0 is dereferenced without a check, so this relies on EmptyGame putting a room there.
    badRoomRecord.rooms.slots[0]->record.version = 540;

    struct Case { const char* name; pack::GameResources resources; };
    const Case cases[] = {
        {"sound section version", badSounds},
        {"room order version", badRoomOrderVersion},
        {"room order of count 0", noRooms},
        {"room order naming no room", farRoom},
        {"room record version", badRoomRecord},
    };
    // The limit of one step ends the run even if a bad section were accepted, so such a case fails
    // on its status instead of running on.
    for (const Case& c : cases) {
        const Outcome o = RunGameFile(PlaceAt(GameData(GameWith(c.resources)), pack::kFirstDataOffset),
                                      {"--max-steps", "1"});
        EXPECT_EQ(o.status, 1) << c.name;
        EXPECT_EQ(o.err, "Error: Error in resource data.\n") << c.name;
        EXPECT_FALSE(o.tempLeftBehind) << c.name;
    }
}

TEST(Startup, ASelfContainedExecutableFindsItsOwnData) {
    ScratchFolder folder, tmp;
    std::ifstream runnerFile(QUILLON_RUNNER_PATH, std::ios::binary);
    // The extra parentheses around the first iterator are needed: without them the line would
    // declare a function named runner instead of building the vector. The default-constructed
    // iterator marks the end of the stream.
    const Bytes runner((std::istreambuf_iterator<char>(runnerFile)), std::istreambuf_iterator<char>());
    const auto path = folder.path() / "mygame";
    test::WriteFile(path, pack::AppendToRunner(runner, GameData(GameWith(pack::EmptyGame()))));
    // A file written as plain data need not be executable. This call replaces its permissions with
    // read, write and execute for the owner, so that the copy can be started as a program.
    std::filesystem::permissions(path, std::filesystem::perms::owner_all);
    // The copy is itself the program started, and no game path is passed, so the data can only
    // come from the end of its own file.
    const auto r = RunProgram(path.string(), {"--headless", "--max-steps", "3"}, {{"TMPDIR", tmp.path().string()}});
    EXPECT_EQ(r.exit_status, 0) << r.err;
    EXPECT_TRUE(tmp.empty());
}

TEST(Startup, ABadGameConstantStopsTheGame) {
    struct Case { std::vector<pack::ConstantRecord> constants; const char* err; };
    // Constants are defined in list order: B = A * 2 fails when A comes after it and works when A
    // comes first. The last case also shows that the blank before A is dropped from the name,
    // since B still finds A.
    const Case cases[] = {
        {{{"2x", "1"}}, "Constant name 2x  is not valid.\nFailed to define the constants.\n"},
        {{{"B", "A * 2"}, {"A", "5"}}, "Value for constant B  is not valid.\nFailed to define the constants.\n"},
        {{{" A", "5"}, {"B", "A * 2"}}, ""},
    };
    for (const Case& c : cases) {
        pack::GameResources resources = pack::EmptyGame();
        resources.constants = c.constants;
        const Outcome o = RunGameFile(PlaceAt(GameData(GameWith(resources)), pack::kFirstDataOffset),
                                      {"--max-steps", "1"});
        EXPECT_EQ(o.err, c.err);
        // An empty expected text stands for success, so the status follows from the first
        // character of err: 0 if it is the terminator, otherwise 1.
        EXPECT_EQ(o.status, *c.err ? 1 : 0) << o.err;
    }
}

TEST(Startup, TerminationEndsTheGameAndRemovesTheTemporaryDirectory) {
    ScratchFolder folder, tmp;
    const auto path = folder.path() / "game.exe";
    test::WriteFile(path, PlaceAt(GameData(GameWith(pack::EmptyGame())), pack::kFirstDataOffset));
    // Windowed pacing (not headless) keeps the game running until the signal comes.
    const auto r = RunProgram(QUILLON_RUNNER_PATH, {path.string()},
                              {{"TMPDIR", tmp.path().string()}, {"SDL_VIDEODRIVER", "offscreen"}}, 60, 500);
    // A status of 0 means that the runner handled the signal and left in the normal way. The check
    // of the temporary folder below depends on that, as the runner has to remove its own files.
    EXPECT_EQ(r.exit_status, 0) << r.err;
    EXPECT_TRUE(tmp.empty());
}

// Without a sound device (here: OpenAL offered no backend that exists) the player is
// told once and the game runs on. Headless the null output opens, so nothing is said.
TEST(Startup, WithoutASoundDeviceTheGameSaysSoOnceAndRunsOn) {
    ScratchFolder folder, tmp;
    const auto path = folder.path() / "game.exe";
    test::WriteFile(path, PlaceAt(GameData(GameWith(pack::EmptyGame())), pack::kFirstDataOffset));
    // The desktop backend is the one that asks for a device.
    const std::map<std::string, std::string> environment = {{"TMPDIR", tmp.path().string()},
                                                             {"SDL_VIDEODRIVER", "offscreen"},
                                                             {"ALSOFT_DRIVERS", "none_such"}};
    const auto desktop = RunProgram(QUILLON_RUNNER_PATH, {"--max-steps", "3", path.string()}, environment);
    EXPECT_EQ(desktop.exit_status, 0) << desktop.err;
    EXPECT_EQ(desktop.err, "No sound device detected. Sounds might not play.\n");
    // The environment is the same as in the desktop run, with the same missing backend, so the
    // silence here is due to the headless option alone.
    const auto headless = RunProgram(QUILLON_RUNNER_PATH, {"--headless", "--max-steps", "3", path.string()}, environment);
    EXPECT_EQ(headless.exit_status, 0) << headless.err;
    EXPECT_EQ(headless.err, "");
}

TEST(Startup, MissingGameFileCannotBeRead) {
    ScratchFolder tmp;
    // The path lies in a newly made scratch folder where nothing has been written, so the file is
    // sure not to exist.
    const auto r = RunProgram(QUILLON_RUNNER_PATH, {"--headless", (tmp.path() / "absent.exe").string()});
    EXPECT_EQ(r.exit_status, 1);
    EXPECT_EQ(r.err, "Error: Cannot read the game file.\n");
}

TEST(Startup, BadCommandLineIsStatusTwo) {
    const auto r = RunProgram(QUILLON_RUNNER_PATH, {"--no-such-option"});
    EXPECT_EQ(r.exit_status, 2);
    // Status 2 sets a bad command line apart from a game that fails to load, which gives 1. Only
    // part of the text is looked for, so the wording around it may change.
    EXPECT_NE(r.err.find("unknown option"), std::string::npos);
}

}  // namespace
}  // namespace quillon

namespace quillon {
namespace {

// Newline characters are counted, so a last line without one is not included: "a\nb" gives 1.
size_t CountLines(const std::string& text) { return size_t(std::count(text.begin(), text.end(), '\n')); }

TEST(CommandLineListings, PrintTheRegistries) {
    const auto constants = test::RunProgram(QUILLON_RUNNER_PATH, {"--list-constants"});
    EXPECT_EQ(constants.exit_status, 0);
    EXPECT_EQ(CountLines(constants.out), 289u);
    // The newline at the front ties each entry to the start of a line, so "pi" cannot match the
    // end of a longer name. It also means that an entry on the very first line would not be found
    // this way.
    for (const char* line : {"\npi 3.141592653589793\n", "\nc_orange 4235519\n", "\ncr_arrrow -2\n", "\nlocal -7\n"}) {
        EXPECT_NE(constants.out.find(line), std::string::npos) << line;
    }
    const auto variables = test::RunProgram(QUILLON_RUNNER_PATH, {"--list-variables"});
    EXPECT_EQ(variables.exit_status, 0);
    EXPECT_EQ(CountLines(variables.out), 155u);
    // Searching backwards from position 0 can only match at position 0, so this is a test for a
    // prefix. The version check below works in the same way.
    EXPECT_EQ(variables.out.rfind("argument_relative\n", 0), 0u);
    const auto version = test::RunProgram(QUILLON_RUNNER_PATH, {"--version"});
    EXPECT_EQ(version.exit_status, 0);
    EXPECT_EQ(version.out.rfind("quillon ", 0), 0u);
}

}  // namespace
}  // namespace quillon
