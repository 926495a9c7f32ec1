// CEvent: the list of actions of one event of an object or one time-line moment, and
// the names of events that error messages and the debug window show.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "resources/Action_Class.h"

namespace quillon {

inline constexpr int32_t kEventRecordVersion = 400;

class CEvent {
public:
    std::vector<CAction> actions;

    // The record (version 400). Another version leaves the event empty and reads
    // nothing more; the enclosing reader goes on. False only for a bad action record.
    bool Read(CStream& stream, const CFunctionBinder& binder);
    // Compiles every action in order; false at the first failure.
    bool Compile();
};

// The name of an event: "Create Event", " Step Event" (a normal step has a leading
// space), "Collision Event with object " + the object's name, "Keyboard Event for
// <Left> Key", "Trigger Event: " + the trigger's name, ... and "<Unknown Event>" for a
// type outside 0..11.
std::string EventName(int32_t type, int32_t number);

}  // namespace quillon
