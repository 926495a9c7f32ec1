// The example game built from actions alone (examples/breakout): a bat, a ball, three
// rows of bricks, score and lives, a sound, a message at the end. Played to its end
// headless, once with moves scripted here (the bat kept under the ball) and once without
// anyone at the keys; headless, the closing message goes to standard error.
#include <gtest/gtest.h>

#include <algorithm>

#include "Project_Reader.h"
#include "code/Variable_BuiltIn.h"
#include "debug/Code_Error.h"
#include "resources/Object_Main.h"
#include "runtime/Game_Fixture.h"
#include "runtime/Instance_Class.h"
#include "support/Run_Program.h"

namespace quillon {
namespace {

class ExampleBreakout : public test::GameTest {
protected:
    void SetUp() override {
        test::GameTest::SetUp();
        Start(pack::ReadProject(QUILLON_EXAMPLES_DIR "/breakout"));
        ASSERT_EQ(Errors().error_last, "");
    }

    static int32_t Count(const char* object) {
        const int32_t index = Objects().FindByName(object);
        return int32_t(std::count_if(RoomInstances().begin(), RoomInstances().end(),
                                     [&](const CInstance* i) { return i->object_index == index && !i->core.destroyed; }));
    }

    static CInstance* Find(const char* object) {
        const int32_t index = Objects().FindByName(object);
        for (CInstance* i : RoomInstances()) {
            if (i->object_index == index) return i;
        }
        return nullptr;
    }

    // Steps until the game ends (false when it is still running after `limit` steps),
    // calling `move` with the step's number before each; the score and lives seen last are kept.
    template <class Move>
    bool PlayToTheEnd(int limit, Move move) {
        for (int step = 0; step < limit; ++step) {
            move(step);
            const bool running = Steps(1);
            score_ = GameState().score;
            lives_ = GameState().lives;
            bricks_ = Count("obj_brick");
            if (!running) return true;
        }
        return false;
    }

    int32_t score_ = 0, lives_ = 0, bricks_ = 0;
};

TEST_F(ExampleBreakout, StartsWithItsBricksScoreAndLives) {
    EXPECT_EQ(Count("obj_brick"), 27);
    EXPECT_EQ(GameState().score, 0);
    EXPECT_EQ(GameState().lives, 3);
    EXPECT_TRUE(GameState().show_lives);
}

TEST_F(ExampleBreakout, APlayerWhoKeepsTheBatUnderTheBallClearsEveryBrick) {
    CInstance* bat = Find("obj_bat");
    CInstance* ball = Find("obj_ball");
    ASSERT_TRUE(bat && ball);
    // The bat meets the ball a little off its middle, a different way every 100 steps,
    // so that the ball leaves it at varying angles.
    testing::internal::CaptureStderr();
    const bool ended = PlayToTheEnd(20000, [&](int step) {
        const double offset = ((step / 100) % 7 - 3) * 4;
        bat->SetPosition(std::clamp(ball->x - 12 + offset, 8.0, 120.0), bat->y);
    });
    const std::string shown = testing::internal::GetCapturedStderr();
    ASSERT_TRUE(ended) << "bricks left: " << bricks_ << ", score " << score_;
    EXPECT_EQ(shown, "Well done: every brick is gone!\nScore: 270\n");
    EXPECT_EQ(bricks_, 0);
    EXPECT_EQ(score_, 270);
    EXPECT_EQ(lives_, 3);
    EXPECT_EQ(Errors().error_last, "");
}

TEST_F(ExampleBreakout, WithNobodyAtTheKeysTheBallIsLostThreeTimesAndTheGameEnds) {
    testing::internal::CaptureStderr();
    const bool ended = PlayToTheEnd(20000, [](int) {});
    const std::string shown = testing::internal::GetCapturedStderr();
    ASSERT_TRUE(ended);
    EXPECT_EQ(shown, "Game over: the last ball is lost.\nScore: " + std::to_string(score_) + "\n");
    EXPECT_EQ(lives_, 0);
    EXPECT_GT(bricks_, 0);
    EXPECT_EQ(score_, 10 * (27 - bricks_));
    EXPECT_EQ(Errors().error_last, "");
}

// Packed by quillon-pack and run by the runner itself, headless, to its end.
TEST(ExampleBreakoutRun, PacksAndRunsInTheRunner) {
    test::ScratchFolder out;
    const std::string game = (out.path() / "breakout").string();
    const auto packed = test::RunProgram(QUILLON_PACK_PATH, {QUILLON_EXAMPLES_DIR "/breakout", "-o", game});
    ASSERT_EQ(packed.exit_status, 0) << packed.err;
    const auto run = test::RunProgram(QUILLON_RUNNER_PATH, {"--headless", "--max-steps", "600", game});
    EXPECT_EQ(run.exit_status, 0) << run.err;
    // Nobody at the keys loses the three balls well within the steps; the closing message
    // is all that standard error gets.
    const std::string header = "Game over: the last ball is lost.\nScore: ";
    EXPECT_TRUE(run.err.starts_with(header)) << run.err;
    EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 2) << run.err;
}

}  // namespace
}  // namespace quillon
