/*
 * Fills a script from its record, leaving the source empty when the version differs.
 */
#include "resources/Script_Class.h"

#include "support/Support_Stream.h"

namespace quillon {

bool CScript::Read(CStream& stream) {
    source.clear();
    if (stream.ReadInteger() != kScriptRecordVersion) return false;
    source = stream.ReadString();
    return true;
}

}  // namespace quillon
