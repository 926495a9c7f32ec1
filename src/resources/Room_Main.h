// The room list, the two game-wide id counters stored after the rooms, and the room
// order.
#pragma once

#include <vector>

#include "resources/Resource_List.h"
#include "resources/Room_Class.h"

namespace quillon {

inline constexpr int32_t kRoomSectionVersion = 800;
inline constexpr int32_t kRoomOrderSectionVersion = 700;

CResourceList<CRoom>& Rooms();

// The highest instance id and tile id given out so far; a new instance or tile takes
// the next one.
struct RIdCounters {
    int32_t last_instance_id = 0;
    int32_t last_tile_id = 0;
};
RIdCounters& IdCounters();

// The room indices in play order (at least one once a game is loaded).
std::vector<int32_t>& RoomOrder();

// The wrapped rooms section, then the last instance id and the last tile id.
// Backgrounds must be loaded first (stretched layers take their size).
bool LoadRoomSection(CStream& stream);
// Version 700, a count of at least 1, then that many room indices.
bool LoadRoomOrder(CStream& stream);

int32_t RoomOrderFirst();
int32_t RoomOrderLast();
// The room just before the first occurrence of room at a position >= 1, or -1.
int32_t RoomOrderPrevious(int32_t room);
// The room just after the last occurrence of room at a position <= count - 2, or -1.
int32_t RoomOrderNext(int32_t room);

}  // namespace quillon
