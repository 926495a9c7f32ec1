// The life of rooms and games: starting and ending the game, entering and leaving
// rooms (creation codes, persistent rooms, persistent instances carried along), room
// changes requested by scripts, transitions, and saved games.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "code/Code_Function.h"
#include "code/Code_Variable.h"
#include "code/Variable_Class.h"
#include "resources/Room_Class.h"
#include "runtime/Instance_Class.h"

namespace quillon {

class CStream;

// The live state of a room: a copy of the room resource's settings, layers, views and
// tiles, and its instances.
class CRoomState {
public:
    CRoom settings;
    CRoomInstances lists;

    // The room state record of saved games.
    void Save(CStream& stream) const;
    // Reads a record into this fresh state; throws StreamError on damaged data.
    void Load(CStream& stream);
};

// The current room (null before the game starts and between rooms) and its index.
CRoomState* CurrentRoom();
int32_t CurrentRoomIndex();

// The rooms' run-time state (room states, carried instances, transitions) back to that of
// a process that has run no game; runs no event.
void ResetRooms();

void StartGame();
void EndGame();
// Leaves the current room and enters another.
void GotoRoom(int32_t room);

// The transition kind used by the last room change (0 when none was played); the
// frames are drawn once room drawing exists.
int32_t LastTransition();

// Saves the game at once; false (after reporting) when refused or when writing failed.
bool SaveGame(const std::string& fileName);
// Loads a saved game at once. Nothing happens when the file does not exist; a file of
// another version or game, or a damaged one, is reported and leaves the game as it was.
bool LoadGame(const std::string& fileName);
// The load recorded by game_load, carried out between steps.
void PerformPendingLoad();

// room_goto, room_goto_previous, room_goto_next, room_previous, room_next, room_restart,
// game_end, game_restart, game_save, game_load, transition_define, transition_exists.
std::span<const FunctionDef> RoomFunctions();

// The built-in variables of the current room, its instance census and the game's
// counters (room ... health, instance_count ... room_persistent).
std::span<const VariableDef> RoomVariables();

// lives and health: the new value, then the no-more-lives or no-more-health event when
// it crosses its limit.
bool SetLives(CInstance*, int64_t, const RValue& value);
bool SetHealth(CInstance*, int64_t, const RValue& value);

}  // namespace quillon
