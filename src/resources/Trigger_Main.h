// The trigger list. Its names live in the records; a missing trigger is "<Deleted>".
#pragma once

#include <string>
#include <string_view>

#include "resources/Resource_List.h"
#include "resources/Trigger_Class.h"

namespace quillon {

class CCode;

inline constexpr int32_t kTriggerSectionVersion = 800;

CResourceList<CTrigger>& Triggers();

// Version 800, a count, then that many compressed blocks, each an exists flag and,
// when set, the trigger record.
bool LoadTriggerSection(CStream& stream);

// The trigger's name, or "<Deleted>" when it does not exist.
std::string TriggerName(int32_t index);
// The first existing trigger whose constant name equals the name exactly, or -1.
int32_t FindTriggerByConstantName(std::string_view name);

// Compiles every trigger's condition ("COMPILATION ERROR in condition of trigger " +
// name on failure, a fatal error); false at the first failure.
bool CompileTriggers();
// The compiled condition of a trigger, or null (no trigger or nothing compiled).
const CCode* TriggerCondition(int32_t index);
// Forgets the compiled conditions, as before any game was prepared.
void ResetTriggerConditions();

}  // namespace quillon
