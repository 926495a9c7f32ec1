#include "resources/Script_Main.h"

namespace quillon {

CResourceList<CScript>& Scripts() {
    static CResourceList<CScript> list;
    return list;
}

std::vector<std::string>& LibraryInitCode() {
    static std::vector<std::string> pieces;
    return pieces;
}

bool LoadScriptSection(CStream& stream) {
    return LoadWrappedSection(stream, Scripts(), kScriptSectionVersion);
}

bool LoadLibraryInitCode(CStream& stream) {
    std::vector<std::string>& pieces = LibraryInitCode();
    pieces.clear();
    if (stream.ReadInteger() != kLibraryInitSectionVersion) return false;
    int32_t count = 0;
    if (!ReadCount(stream, 4, count)) return false;
    for (int32_t i = 0; i < count; ++i) pieces.push_back(stream.ReadString());
    return true;
}

}  // namespace quillon
