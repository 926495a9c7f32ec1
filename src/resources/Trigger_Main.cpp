/*
 * Keeps the trigger list and, beside it, the compiled conditions under the same indices.
 * LoadTriggerSection fills the list, CompileTriggers sizes the conditions to match it, and
 * TriggerCondition looks them up. Loading does not touch the conditions, so CompileTriggers has to
 * run after each load.
 */
#include "resources/Trigger_Main.h"

#include <memory>
#include <vector>

#include "resources/Action_Class.h"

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
            // A missing trigger still takes a slot, so later ones keep their indices: blocks
            // present, missing, present become 0, 1 and 2.
            list.Append({}, nullptr);
            continue;
        }
        auto trigger = std::make_unique<CTrigger>();
        if (!trigger->Read(*block)) return false;
        // The name is copied out first, because in a single call the trigger could be moved from
        // before its name was read.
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
        // Names are compared whole and with case; an empty name matches the first trigger that has
        // no constant name.
        if (const CTrigger* trigger = list.Get(i); trigger && trigger->constant_name == name) return i;
    }
    return -1;
}

namespace {
std::vector<std::shared_ptr<CCode>>& Conditions() {
    static std::vector<std::shared_ptr<CCode>> conditions;
    return conditions;
}
}  // namespace

bool CompileTriggers() {
    std::vector<std::shared_ptr<CCode>>& conditions = Conditions();
    // Drops every earlier code and gives each index a null entry, which is what a missing trigger
    // keeps.
    conditions.assign(static_cast<size_t>(Triggers().Count()), nullptr);
    return ForEachExisting(Triggers(), [&conditions](int32_t i, CTrigger& trigger) {
        std::shared_ptr<CCode> code =
            CompileOrReport(trigger.condition, false, "COMPILATION ERROR in condition of trigger " + trigger.name);
        conditions[static_cast<size_t>(i)] = code;
        return code != nullptr;
    });
}

const CCode* TriggerCondition(int32_t index) {
    const std::vector<std::shared_ptr<CCode>>& conditions = Conditions();
    // The bounds test also covers the time before CompileTriggers, when the vector is empty and
    // every index gives null.
    return index >= 0 && static_cast<size_t>(index) < conditions.size() ? conditions[static_cast<size_t>(index)].get()
                                                                         : nullptr;
}

void ResetTriggerConditions() { Conditions().clear(); }

}  // namespace quillon
