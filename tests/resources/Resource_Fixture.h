// Helpers shared by the resource round-trip tests.
#pragma once

#include <string>
#include <vector>

#include "support/Support_Stream.h"
#include "writer/Byte_Writer.h"

namespace quillon::testing {

inline CStream StreamOf(const pack::Bytes& bytes) { return CStream(std::vector<uint8_t>(bytes)); }

// Records every message a loader shows, in order, for the lifetime of the object.
class LoadMessages {
public:
    LoadMessages();
    ~LoadMessages();
    const std::vector<std::string>& messages() const;
};

}  // namespace quillon::testing
