// CScript: a named piece of code that actions and code call like a function. The
// source is kept until the compile step of start-up turns it into code.
#pragma once

#include <cstdint>
#include <string>

namespace quillon {

class CStream;

inline constexpr int32_t kScriptRecordVersion = 800;

class CScript {
public:
    std::string source;

    // The record (version 800): the source text.
    bool Read(CStream& stream);
};

}  // namespace quillon
