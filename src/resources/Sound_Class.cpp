/*
 * Reads a sound record field by field in its stored order, after resetting every field to its
 * default.
 */
#include "resources/Sound_Class.h"

#include "support/Support_Stream.h"

namespace quillon {

bool CSound::Read(CStream& stream) {
    Clear();
    if (stream.ReadInteger() != kSoundRecordVersion) return false;
    kind = stream.ReadInteger();
    extension = stream.ReadString();
    file_name = stream.ReadString();
    // The flag says whether a block follows; without one, data stays empty.
    if (stream.ReadBoolean()) data = std::move(stream.ReadBlock()->Bytes());
    effects = stream.ReadInteger();
    volume = stream.ReadDouble();
    pan = stream.ReadDouble();
    preload = stream.ReadBoolean();
    return true;
}

}  // namespace quillon
