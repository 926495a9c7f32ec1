// Events of the running game: the event tables (which objects have an event, parents
// included), the lookup of an event with inheritance, the action-list runner (blocks,
// questions with else, repeat, exit, applies-to) and the event functions of scripts.
#pragma once

#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

#include "code/Code_Function.h"

namespace quillon {

class CEvent;
class CInstance;

// The event type under which a time line moment runs.
constexpr int32_t kTimeLineEventType = 100000;

// Builds the tables from the objects: for every event type and number, the ascending
// object indices whose object or an ancestor has that event with an action.
void BuildEventTables();
// Empties the tables, as before any game was started.
void ResetEventTables();

// True when the object or an ancestor has the event with at least one action.
bool ObjectHasEvent(int32_t object, int32_t type, int32_t number);

// The collision pair list built with the tables: every pair of object indices (i, c),
// i <= c, ascending by i then c, where either has a collision event with the other
// (parents included).
const std::vector<std::pair<int32_t, int32_t>>& CollisionPairs();

// Runs self's event (with inheritance) for self and other. Nothing when a room change
// is pending or self is null.
void PerformEvent(CInstance* self, CInstance* other, int32_t type, int32_t number);
// The same, looking the event up from the given object.
void PerformEventObject(CInstance* self, CInstance* other, int32_t object, int32_t type, int32_t number);
// PerformEvent(p, p, ...) for every live instance present when the call starts.
void PerformEventAll(int32_t type, int32_t number);
// For each object of the table in ascending order, for each live instance of exactly
// that object present when the object's turn starts: PerformEvent(p, p, ...).
void DispatchTableEvent(int32_t type, int32_t number);

// Runs an action list for self and other, with its control structure, under an event
// context (event_object, event_type, event_number), which is restored afterwards
// together with event_action. Stops at an exit action or as soon as a room change is
// pending.
void RunEventActions(const CEvent& event, CInstance* self, CInstance* other, int32_t object, int32_t type,
                     int32_t number);

// Calls `each` for every live instance of the room present when the loop starts.
void ForEachInstance(const std::function<void(CInstance*)>& each);
// For each object of the table in ascending order, for each live instance of exactly
// that object present when the object's turn starts.
void ForEachInTable(int32_t type, int32_t number, const std::function<void(CInstance*)>& each);

// The live instances an argument designates, in list order: self, other, all, an
// instance id, or every instance of an object and its descendants. Destroyed ones are
// left out.
std::vector<CInstance*> DesignatedInstances(CInstance* self, CInstance* other, int64_t designator);

// event_perform, event_perform_object, event_user, event_inherited.
std::span<const FunctionDef> EventFunctions();

}  // namespace quillon
