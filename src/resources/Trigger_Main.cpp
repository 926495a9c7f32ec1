#include "resources/Trigger_Main.h"

#include <memory>

namespace quillon {

CResourceList<CTrigger>& Triggers() {
    static CResourceList<CTrigger> list;
    return list;
}

bool LoadTriggerSection(CStream& stream) {
    CResourceList<CTrigger>& list = Triggers();
    list.Clear();
    if (stream.ReadInteger() != kTriggerSectionVersion) return false;
    int32_t count = 0;
    if (!ReadCount(stream, 4, count)) return false;
    for (int32_t i = 0; i < count; ++i) {
        std::unique_ptr<CStream> block = stream.ReadCompressed();
        if (!block->ReadBoolean()) {
            list.Append({}, nullptr);
            continue;
        }
        auto trigger = std::make_unique<CTrigger>();
        if (!trigger->Read(*block)) return false;
        std::string name = trigger->name;
        list.Append(std::move(name), std::move(trigger));
    }
    return true;
}

std::string TriggerName(int32_t index) {
    const CTrigger* trigger = Triggers().Get(index);
    return trigger ? trigger->name : "<Deleted>";
}

int32_t FindTriggerByConstantName(std::string_view name) {
    const CResourceList<CTrigger>& list = Triggers();
    for (int32_t i = 0; i < list.Count(); ++i) {
        if (const CTrigger* trigger = list.Get(i); trigger && trigger->constant_name == name) return i;
    }
    return -1;
}

}  // namespace quillon
