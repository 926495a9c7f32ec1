// quillon-pack, run as a program: its output runs in the built runner.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "support/Run_Program.h"

namespace fs = std::filesystem;

namespace quillon {
namespace {

using test::RunProgram;
using test::ScratchFolder;

// The temporary stream closes at the end of the statement, so the text is on disk before the
// packer starts.
void WriteText(const fs::path& path, const std::string& text) { std::ofstream(path) << text; }

const char* const kOneRoomGame = R"({
  "game_id": 7,
  "objects": [ { "name": "obj_a", "events": [ { "type": "create", "actions": [ { "code": "x = 1;" } ] } ] } ],
  "rooms": [ { "name": "rm_a", "instances": [ { "object": "obj_a", "x": 1, "y": 2 } ] } ],
  "room_order": ["rm_a"]
})";

TEST(QuillonPack, ItsGameFilesAndExecutablesRun) {
    ScratchFolder project, out, tmp;
    WriteText(project.path() / "game.json", kOneRoomGame);
    // Sends the runner's temporary files to a folder of the test's own, so that the last check can
    // show that neither run left anything behind.
    const std::map<std::string, std::string> env = {{"TMPDIR", tmp.path().string()}};

    const fs::path game = out.path() / "game.dat";
    auto packed = RunProgram(QUILLON_PACK_PATH, {project.path().string(), "-o", game.string()});
    ASSERT_EQ(packed.exit_status, 0) << packed.err;
    // The game never ends itself, so the step limit is what brings the runner to a normal exit.
    auto run = RunProgram(QUILLON_RUNNER_PATH, {"--headless", "--max-steps", "5", game.string()}, env);
    EXPECT_EQ(run.exit_status, 0) << run.err;

    const fs::path executable = out.path() / "game";
    // With --runner the output is a program in its own right: it is started below without a game
    // argument and must find its game by itself.
    packed = RunProgram(QUILLON_PACK_PATH,
                        {project.path().string(), "-o", executable.string(), "--runner", QUILLON_RUNNER_PATH});
    ASSERT_EQ(packed.exit_status, 0) << packed.err;
    EXPECT_NE(fs::status(executable).permissions() & fs::perms::owner_exec, fs::perms::none);
    run = RunProgram(executable.string(), {"--headless", "--max-steps", "5"}, env);
    EXPECT_EQ(run.exit_status, 0) << run.err;
    EXPECT_TRUE(tmp.empty());
}

TEST(QuillonPack, ABadProjectIsRefusedAndWritesNothing) {
    ScratchFolder project, out;
    // The instance refers to an object that the project does not define, and the error must
    // mention that name.
    WriteText(project.path() / "game.json", R"({ "rooms": [ { "name": "r", "instances": [ { "object": "nobody" } ] } ] })");
    const fs::path game = out.path() / "game.dat";
    const auto packed = RunProgram(QUILLON_PACK_PATH, {project.path().string(), "-o", game.string()});
    EXPECT_EQ(packed.exit_status, 1);
    EXPECT_NE(packed.err.find("nobody"), std::string::npos) << packed.err;
    EXPECT_TRUE(out.empty());

    // Leaving out -o is a usage error with status 2, distinct from the 1 given for a refused
    // project.
    const auto usage = RunProgram(QUILLON_PACK_PATH, {project.path().string()});
    EXPECT_EQ(usage.exit_status, 2);
}

}  // namespace
}  // namespace quillon
