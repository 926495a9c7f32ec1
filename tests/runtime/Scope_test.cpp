// Variable access through every scope in a running room: objects with their
// descendants, instance ids, all, noone, global and globalvar, and the language's own
// built-in variables.
#include <gtest/gtest.h>

#include "debug/Code_Error.h"
#include "runtime/Game_Fixture.h"
#include "support/Code_Harness.h"

namespace quillon {
namespace {

using test::CodeEvent;
using test::Game;
using test::Object;
using test::Room;

class Scopes : public test::GameTest {
protected:
    // Runs `code` in the create event of the last of three instances: an enemy
    // (100001, hp 11), a child of the enemy object (100002, hp 12) and the player
    // (100003). Gives the trace; `error` receives the message of the last error.
    std::string Run(const std::string& code, std::string& error) {
        pack::SettingsRecord quiet;
        quiet.display_errors = false;
        Start(Game({Object({CodeEvent(0, 0, "hp = 10 + id - 100000")}), Object({}, 0),
                    Object({CodeEvent(0, 0, code), CodeEvent(7, 10, "trace('user 0', other.id)")})},
                   {Room({0, 1, 2})}),
              quiet);
        error.clear();
        if (Errors().error_occurred) {
            // The message after the run-time header's empty line.
            std::string text = Errors().error_last;
            text.erase(0, text.find("\r\n\r\n") + 4);
            error = test::ErrorMessage(text);
        }
        return TraceText();
    }
};

TEST_F(Scopes, EveryScopeReadsAndWritesWhereItShould) {
    struct Case {
        const char* code;
        const char* trace;
        const char* error;
    } cases[] = {
        {"trace(obj0.hp, obj1.hp, (100002).hp, all.hp)", "11 12 12 11", ""},
        {"obj0.hp = 0; trace((100001).hp, (100002).hp)", "0 0", ""},
        {"obj1.hp = 5; trace((100001).hp, (100002).hp)", "11 5", ""},
        {"all.hp = 1; trace(obj0.hp, obj1.hp, hp)", "1 1 1", ""},
        {"(100000 + 50).x = 3; trace('written nowhere')", "written nowhere", ""},
        {"trace((100000 + 50).x)", "", "Unknown variable x"},
        {"with (100001) instance_destroy(); trace(obj0.hp)", "12", ""},
        {"noone.x = 1", "", "Cannot assign to the variable"},
        {"id = 5", "", "Cannot assign to the variable"},
        {"trace(global.score)", "", "Unknown variable score"},
        {"global.score = 5; score = 2; trace(global.score, score, other.score)", "5 2 2", ""},
        {"globalvar g; g = 3; trace(global.g); with (obj0) trace(g)", "3 | 3 | 3", ""},
        {"globalvar g; g = 3; with (100001) trace(self.g)", "", "Unknown variable g"},
        {"trace(instance_count, instance_id[0], instance_id[2], instance_id[3])", "3 100001 100003 -4", ""},
        {"argument0 = 'a'; trace(argument[20], argument[0])", "a a", ""},
        {"trace(obj2.hp)", "", "Unknown variable hp"},
        {"trace(room, room_first, room_last, room_width, room_height, room_speed)", "0 0 0 640 480 30", ""},
        {"room_caption = 'c'; room_speed = 0; trace(room_caption, room_speed)", "c 30",
         "Trying to set the room speed to a value <= 0."},
        {"with (100001) with (other) event_user(0)", "user 0 100001", ""},
        // Numbers whose event number would overflow name no event.
        {"event_user(2147483647); event_user(4294967296); event_user(-2147483648); event_user(power(10, 300)); trace('none')",
         "none", ""},
        {"event_perform(7, 2147483647); event_perform(7, -2147483648); trace('none')", "none", ""},
        {"event_perform_object(obj0, 0, 0); trace(hp)", "13", ""},
    };
    for (const Case& c : cases) {
        SetUp();
        std::string error;
        EXPECT_EQ(Run(c.code, error), c.trace) << c.code;
        EXPECT_EQ(error, c.error) << c.code;
        TearDown();
    }
}

TEST_F(Scopes, LivesAndHealthRaiseTheirEventsWhenTheyRunOut) {
    Start(Game({Object({CodeEvent(7, 6, "trace('no more lives', lives)"), CodeEvent(7, 9, "trace('no more health')"),
                        CodeEvent(0, 0, "lives = 2; lives = 0; lives = -1; health = 1; health = 0; health = -5")})},
               {Room({0})}));
    EXPECT_EQ(TraceText(), "no more lives 0 | no more health");
}

}  // namespace
}  // namespace quillon
