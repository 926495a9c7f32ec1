/*
 * Runs the loader on game data built in memory, and the preparation that follows loading, watching
 * both through a progress listener. Each test installs a listener that captures its own locals,
 * makes the call, and removes the listener before checking what it gathered. The runner state, the
 * sound list and the temporary directory are shared by the process, so the tests that create a
 * temporary directory also remove it.
 */
#include "app/Runner_Form.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <random>
#include <utility>
#include <vector>

#include "resources/Sound_Main.h"
#include "runner/Option_Main.h"
#include "runner/Runner_Load.h"
#include "runner/Temp_Directory.h"
#include "support/Run_Program.h"
#include "sound/Sound_DirectX.h"
#include "support/Support_Stream.h"
#include "writer/Game_Writer.h"
#include "writer/Resource_Writer.h"
#include "writer/Sound_Writer.h"

namespace quillon {
namespace {

std::unique_ptr<CStream> DataAfterMagic(const pack::GameFile& game) {
    // The fixed seed makes the written bytes the same on every run.
    std::mt19937 random(3);
    auto stream = std::make_unique<CStream>(pack::WriteGameData(game, random));
    // ReadGameData expects a stream already past the first four bytes.
    stream->Seek(4);
    return stream;
}

TEST(RunnerForm, ReportsProgressInSectionOrderAndKeepsTheGameIds) {
    test::ScratchFolder program;
    ASSERT_TRUE(CreateTempDirectory(program.path()));
    pack::GameFile game;
    game.game_id = 4242;
    // Setting the first and last elements exposes a copy that is shifted or stops short.
    game.game_guid[0] = 9;
    game.game_guid[15] = 7;
    game.library = {'M', 'Z', 0, 1};
    // Cutting at the last backslash alone would leave "escape/D3DX8.dll", so the forward slash has
    // to count as a separator too.
    game.library_name = "..\\..\\escape/D3DX8.dll";
    game.sections = pack::WriteSections(pack::EmptyGame());

    std::vector<std::pair<int, std::string>> progress;
    SetProgressListener([&](int value, std::string_view text) { progress.emplace_back(value, text); });
    auto stream = DataAfterMagic(game);
    EXPECT_TRUE(ReadGameData(*stream));
    // The listener holds a reference to the local vector and must not outlive it.
    SetProgressListener(nullptr);

    // The whole list is compared, so a changed text, value or order of sections has to be changed
    // here too. The values do not simply rise: reading reports 1 before the first section reports
    // 0.
    const std::vector<std::pair<int, std::string>> expected = {
        {1, "Reading data"}, {0, "Loading extension packages"}, {5, "Loading triggers"},
        {6, "Loading constants"}, {7, "Loading sounds"}, {10, "Loading sprites"},
        {23, "Loading backgrounds"}, {30, "Loading paths"}, {32, "Loading scripts"},
        {34, "Loading fonts"}, {36, "Loading time lines"}, {38, "Loading objects"},
        {40, "Loading rooms"}, {43, "Loading included files"}, {45, "Loading help"},
        {47, "Loading library init code"}, {49, "Loading room order"},
    };
    EXPECT_EQ(progress, expected);
    EXPECT_EQ(Runner().game_id, 4242);
    EXPECT_EQ(Runner().game_guid[0], 9);
    EXPECT_EQ(Runner().game_guid[15], 7);

    // The carried library is saved under its bare name, inside the temporary directory.
    std::ifstream saved(TempDirectory() / "D3DX8.dll", std::ios::binary);
    // The extra parentheses around the first iterator keep this from being parsed as a function
    // declaration.
    const std::vector<char> bytes((std::istreambuf_iterator<char>(saved)), std::istreambuf_iterator<char>());
    EXPECT_EQ(bytes, (std::vector<char>{'M', 'Z', 0, 1}));
    RemoveTempDirectory();
}

TEST(RunnerForm, PreparationReportsItsStepsThenReady) {
    std::vector<int> values;
    SetProgressListener([&](int value, std::string_view) { values.push_back(value); });
    EXPECT_TRUE(PrepareGame());
    SetProgressListener(nullptr);
    // Carries on from section loading, whose last value is 49, and ends at 100.
    EXPECT_EQ(values, (std::vector<int>{50, 55, 60, 61, 62, 70, 72, 80, 90, 100}));
}

// Sounds marked for preloading are prepared at "Preparing sounds"; the others wait for
// their first use.
TEST(RunnerForm, PreloadedSoundsArePreparedAtPreparingSounds) {
    test::ScratchFolder program;
    ASSERT_TRUE(CreateTempDirectory(program.path()));
    // The list must start empty, because the checks below find the preloaded sound at index 0 and
    // the other at index 1.
    Sounds().Clear();
    for (bool preload : {true, false}) {
        auto sound = std::make_unique<CSound>();
        sound->kind = kSoundNormal;
        sound->data = pack::SquareWav(0.1, 0.25);
        sound->preload = preload;
        Sounds().Append(preload ? "preloaded" : "later", std::move(sound));
    }
    std::vector<std::pair<std::string, int>> samples;  // the preloaded sound's, at each step
    // Reads the sample number at the moment of each report, which shows between which two steps it
    // was assigned.
    SetProgressListener([&](int, std::string_view text) { samples.emplace_back(text, Sounds().Get(0)->sample); });
    EXPECT_TRUE(PrepareGame());
    SetProgressListener(nullptr);
    const auto at = std::find_if(samples.begin(), samples.end(), [](const auto& s) { return s.first == "Preparing sounds"; });
    ASSERT_NE(at, samples.end());
    ASSERT_NE(at + 1, samples.end());
    // A step is reported before its work is done: the sample is still -1 at "Preparing sounds" and
    // set by the time of the next report, which therefore has to exist.
    EXPECT_EQ(at->second, -1);
    EXPECT_GE((at + 1)->second, 0);
    EXPECT_EQ(Sounds().Get(1)->sample, -1);
    FinishSound();
    Sounds().Clear();
    RemoveTempDirectory();
}

}  // namespace
}  // namespace quillon
