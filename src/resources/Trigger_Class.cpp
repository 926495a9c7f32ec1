/*
 * Reads a trigger record into a freshly reset trigger, so a refused version leaves the defaults,
 * with moment 1.
 */
#include "resources/Trigger_Class.h"

#include "support/Support_Stream.h"

namespace quillon {

bool CTrigger::Read(CStream& stream) {
    *this = CTrigger();
    if (stream.ReadInteger() != kTriggerRecordVersion) return false;
    name = stream.ReadString();
    condition = stream.ReadString();
    moment = stream.ReadInteger();
    constant_name = stream.ReadString();
    return true;
}

}  // namespace quillon
