// Loads games made with the writer into the runner, as start-up does, and steps them,
// for tests of the running game.
//
// Games report what happened through `trace(...)`, a test function that records the
// text of its arguments joined by spaces, one entry per call.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "writer/Game_Writer.h"
#include "writer/Resource_Writer.h"

namespace quillon::test {

// An action that runs code (the library's code action).
pack::ActionRecord CodeAction(const std::string& code);
// An action calling `function` with expression arguments.
pack::ActionRecord FunctionAction(const std::string& function, std::vector<std::string> arguments);
// An event holding code actions.
pack::ObjectEventRecord CodeEvent(int32_t type, int32_t number, const std::string& code);
// An object with the given events.
pack::ObjectRecord Object(std::vector<pack::ObjectEventRecord> events, int32_t parent = -1);
// A game whose objects are named obj0, obj1, ... and whose rooms are room0, room1, ...
pack::GameResources Game(std::vector<pack::ObjectRecord> objects, std::vector<pack::RoomRecord> rooms);
// A size x size sprite, opaque, with a full mask and the origin at (origin, origin).
pack::SpriteRecord SquareSprite(int32_t size, int32_t origin);
// A room with instances of the given objects at (0, 0), ids 100001, 100002, ...
pack::RoomRecord Room(std::vector<int32_t> objects);

class GameTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    static constexpr int32_t kGameId = 7;

    // Reads and prepares the game as start-up does; false when that failed.
    bool Load(const pack::GameFile& game);
    bool Load(const pack::GameResources& resources, const pack::SettingsRecord& settings = {},
              int32_t gameId = kGameId);
    // Loads (expecting success) and starts the game, carrying out a room change asked
    // for at the start.
    void Start(const pack::GameFile& game);
    void Start(const pack::GameResources& resources, const pack::SettingsRecord& settings = {});
    // Performs steps as the main loop does, carrying out room changes between them;
    // false when the game ended.
    bool Steps(int count);

    // The trace so far, and the trace joined by " | ".
    std::vector<std::string>& Trace();
    std::string TraceText() const;
};

}  // namespace quillon::test
