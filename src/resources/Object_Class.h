// CObject: an object's sprite, mask, parent and flags, and its events by type and
// number. Also the event types.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "resources/Event_Class.h"

namespace quillon {

inline constexpr int32_t kObjectRecordVersion = 430;

enum EventType : int32_t {
    ev_create = 0,
    ev_destroy = 1,
    ev_alarm = 2,
    ev_step = 3,
    ev_collision = 4,
    ev_keyboard = 5,
    ev_mouse = 6,
    ev_other = 7,
    ev_draw = 8,
    ev_keypress = 9,
    ev_keyrelease = 10,
    ev_trigger = 11,
};
inline constexpr int32_t kEventTypeCount = 12;

// Event numbers are object indices, key codes or small numbers; a larger one can only
// come from a damaged record and would make the event array huge.
inline constexpr int32_t kMaxEventNumber = 100000;

class CObject {
public:
    int32_t sprite_index = -1;
    bool solid = false;
    bool visible = true;
    int32_t depth = 0;
    bool persistent = false;
    int32_t parent_index = -1;
    int32_t mask_index = -1;  // -1: the sprite gives the mask
    // Per type, the events indexed by number; entries between may be empty.
    std::array<std::vector<CEvent>, kEventTypeCount> events;

    // The record (version 430) with its events. False for another version, a bad
    // action record or an event number beyond kMaxEventNumber; a bad event record
    // version only leaves that event empty.
    bool Read(CStream& stream, const CFunctionBinder& binder);

    // None for a type outside 0..11 or a number outside 0..kMaxEventNumber; grows the
    // type's array with empty events up to the number.
    CEvent* GetOrCreateEvent(int32_t type, int32_t number);
    // The event when it exists and has at least one action.
    const CEvent* GetEvent(int32_t type, int32_t number) const;
    // Some event of that type has at least one action.
    bool HasEventOfType(int32_t type) const;
};

}  // namespace quillon
