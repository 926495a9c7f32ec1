/*
 * Reads one object record into its properties and a table of event lists, one list per event type,
 * and looks events up in it. Reading and creation share one growing accessor, so a list can hold
 * empty events as gaps, and the two const lookups treat an event without actions as absent.
 */
#include "resources/Object_Class.h"

#include "support/Support_Stream.h"

namespace quillon {

bool CObject::Read(CStream& stream, const CFunctionBinder& binder) {
    *this = CObject();
    if (stream.ReadInteger() != kObjectRecordVersion) return false;
    sprite_index = stream.ReadInteger();
    solid = stream.ReadBoolean();
    visible = stream.ReadBoolean();
    depth = stream.ReadInteger();
    persistent = stream.ReadBoolean();
    parent_index = stream.ReadInteger();
    mask_index = stream.ReadInteger();
    const int32_t highestType = stream.ReadInteger();
    for (int32_t type = 0; type <= highestType; ++type) {
        // A negative number ends the list of a type, and an empty list is just that negative
        // number. The types run from 0 through highestType inclusive, so -1 reads no lists.
        for (int32_t number = stream.ReadInteger(); number >= 0; number = stream.ReadInteger()) {
            if (number > kMaxEventNumber) return false;
            // Types beyond the table are read to stay in step and then dropped.
            CEvent dropped;
            CEvent* event = GetOrCreateEvent(type, number);
            if (!(event ? event : &dropped)->Read(stream, binder)) return false;
        }
    }
    return true;
}

CEvent* CObject::GetOrCreateEvent(int32_t type, int32_t number) {
    if (type < 0 || type >= kEventTypeCount || number < 0 || number > kMaxEventNumber) return nullptr;
    std::vector<CEvent>& list = events[size_t(type)];
    // Number 5 in an empty list makes six entries, 0 to 4 of them empty. Growing can move the
    // list, so an earlier pointer into it must not be kept across this call.
    if (list.size() <= size_t(number)) list.resize(size_t(number) + 1);
    return &list[size_t(number)];
}

const CEvent* CObject::GetEvent(int32_t type, int32_t number) const {
    if (type < 0 || type >= kEventTypeCount || number < 0) return nullptr;
    const std::vector<CEvent>& list = events[size_t(type)];
    if (size_t(number) >= list.size() || list[size_t(number)].actions.empty()) return nullptr;
    return &list[size_t(number)];
}

bool CObject::HasEventOfType(int32_t type) const {
    if (type < 0 || type >= kEventTypeCount) return false;
    for (const CEvent& event : events[size_t(type)]) {
        if (!event.actions.empty()) return true;
    }
    return false;
}

}  // namespace quillon
