#include "resources/Constant_Main.h"

#include "resources/Resource_List.h"

namespace quillon {

std::vector<RGameConstant>& GameConstants() {
    static std::vector<RGameConstant> constants;
    return constants;
}

bool LoadConstantSection(CStream& stream) {
    std::vector<RGameConstant>& constants = GameConstants();
    constants.clear();
    if (stream.ReadInteger() != kConstantSectionVersion) return false;
    int32_t count = 0;
    if (!ReadCount(stream, 8, count)) return false;
    for (int32_t i = 0; i < count; ++i) {
        std::string name = stream.ReadString();
        std::string value = stream.ReadString();
        constants.push_back({std::move(name), std::move(value)});
    }
    return true;
}

}  // namespace quillon
