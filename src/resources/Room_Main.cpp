/*
 * Holds the room list, the id counters and the room order as single shared objects, loads them,
 * and steps through the order. The order holds room indices and is checked against the list, so
 * the rooms must be loaded first.
 */
#include "resources/Room_Main.h"

#include <algorithm>

namespace quillon {

CResourceList<CRoom>& Rooms() {
    static CResourceList<CRoom> list;
    return list;
}

RIdCounters& IdCounters() {
    static RIdCounters counters;
    return counters;
}

std::vector<int32_t>& RoomOrder() {
    static std::vector<int32_t> order;
    return order;
}

bool LoadRoomSection(CStream& stream) {
    // The counters follow the last room block directly, so they can be read only after the whole
    // section succeeded; otherwise they keep their old values.
    if (!LoadWrappedSection(stream, Rooms(), kRoomSectionVersion)) return false;
    IdCounters().last_instance_id = stream.ReadInteger();
    IdCounters().last_tile_id = stream.ReadInteger();
    return true;
}

bool LoadRoomOrder(CStream& stream) {
    std::vector<int32_t>& order = RoomOrder();
    order.clear();
    if (stream.ReadInteger() != kRoomOrderSectionVersion) return false;
    int32_t count = 0;
    if (!ReadCount(stream, 4, count) || count < 1) return false;
    order.resize(size_t(count));
    for (int32_t& room : order) room = stream.ReadInteger();
    // Rooms are read before the order; an entry naming no room is damaged data, and the
    // game would otherwise size its room table by it.
    return std::all_of(order.begin(), order.end(), [](int32_t room) { return Rooms().Exists(room); });
}

int32_t RoomOrderFirst() { return RoomOrder().empty() ? -1 : RoomOrder().front(); }

int32_t RoomOrderLast() { return RoomOrder().empty() ? -1 : RoomOrder().back(); }

int32_t RoomOrderPrevious(int32_t room) {
    const std::vector<int32_t>& order = RoomOrder();
    // Starts at 1 because the first entry has no predecessor. In the order 3, 5, 3, 7 the room
    // before 3 is therefore 5.
    for (size_t i = 1; i < order.size(); ++i) {
        if (order[i] == room) return order[i - 1];
    }
    return -1;
}

int32_t RoomOrderNext(int32_t room) {
    const std::vector<int32_t>& order = RoomOrder();
    // Counts down to 0 with an unsigned index, testing before it decrements. In the order 3, 5, 3,
    // 7 the search from the back meets the second 3 first and gives 7; in 3, 5, 3 the final 3 has
    // no successor, so the first one gives 5.
    for (size_t i = order.size(); i-- > 0;) {
        if (i + 1 < order.size() && order[i] == room) return order[i + 1];
    }
    return -1;
}

}  // namespace quillon
