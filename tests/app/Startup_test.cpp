// Whole-runner start-up: the built `quillon` runs on game files made by the writer.
#include <gtest/gtest.h>

#include <random>

#include "support/Run_Program.h"
#include "writer/Game_Writer.h"

namespace quillon {
namespace {

using pack::Bytes;
using test::RunProgram;
using test::ScratchFolder;

// Game data placed at `offset` in a file of otherwise arbitrary bytes.
Bytes PlaceAt(const Bytes& data, size_t offset) {
    Bytes file(offset, 0x5A);
    file.insert(file.end(), data.begin(), data.end());
    return file;
}

Bytes GameData(const pack::GameFile& game) {
    std::mt19937 random(7);
    return pack::WriteGameData(game, random);
}

struct Outcome {
    int status;
    std::string err;
    bool tempLeftBehind;
};

Outcome RunGameFile(const Bytes& file, std::vector<std::string> extra = {}) {
    ScratchFolder folder, tmp;
    const auto path = folder.path() / "game.exe";
    test::WriteFile(path, file);
    std::vector<std::string> args = {"--headless"};
    args.insert(args.end(), extra.begin(), extra.end());
    args.push_back(path.string());
    const test::ProgramResult r = RunProgram(QUILLON_RUNNER_PATH, args, {{"TMPDIR", tmp.path().string()}});
    return {r.exit_status, r.err, !tmp.empty()};
}

TEST(Startup, FailuresGiveTheirMessageAndStatusOne) {
    pack::GameFile wrongHeader;
    wrongHeader.header_version = 801;
    pack::GameFile wrongSettings;
    wrongSettings.settings_version = 799;

    Bytes truncated = PlaceAt(GameData(pack::GameFile{}), pack::kFirstDataOffset);
    truncated.resize(pack::kFirstDataOffset + 40);
    Bytes corruptZlib = PlaceAt(GameData(pack::GameFile{}), pack::kFirstDataOffset);
    // The settings block starts after magic, header version, debug flag, settings
    // version and its length; damage the zlib stream inside it.
    corruptZlib[pack::kFirstDataOffset + 20 + 4] ^= 0xFF;
    corruptZlib[pack::kFirstDataOffset + 20 + 5] ^= 0xFF;

    struct Case { const char* name; Bytes file; const char* message; };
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
        EXPECT_EQ(o.err, std::string(c.message) + "\n") << c.name;
        EXPECT_FALSE(o.tempLeftBehind) << c.name;
    }
}

TEST(Startup, MissingGameFileCannotBeRead) {
    ScratchFolder tmp;
    const auto r = RunProgram(QUILLON_RUNNER_PATH, {"--headless", (tmp.path() / "absent.exe").string()});
    EXPECT_EQ(r.exit_status, 1);
    EXPECT_EQ(r.err, "Error: Cannot read the game file.\n");
}

TEST(Startup, BadCommandLineIsStatusTwo) {
    const auto r = RunProgram(QUILLON_RUNNER_PATH, {"--no-such-option"});
    EXPECT_EQ(r.exit_status, 2);
    EXPECT_NE(r.err.find("unknown option"), std::string::npos);
}

}  // namespace
}  // namespace quillon
