// CTrigger: a user-defined event: a named condition (script code) tested at a chosen
// moment of every step. The condition's text is kept until the compile step.
#pragma once

#include <cstdint>
#include <string>

namespace quillon {

class CStream;

inline constexpr int32_t kTriggerRecordVersion = 800;

class CTrigger {
public:
    std::string name;
    std::string condition;
    std::string constant_name;  // the name under which code sees the index; may be empty
    int32_t moment = 1;         // 0 normal step, 1 begin step, 2 end step

    // The record (version 800): name, condition, moment, constant name.
    bool Read(CStream& stream);
};

}  // namespace quillon
