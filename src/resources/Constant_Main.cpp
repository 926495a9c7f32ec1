/*
 * Keeps the game's constants as unevaluated texts and lets code use resource names as numbers.
 * LoadConstantSection refills the shared list from the stream. InstallResourceNameFinder registers
 * FindResourceName, which asks the resource lists in turn and the triggers last.
 */
#include "resources/Constant_Main.h"

#include "code/Code_Phase2.h"
#include "resources/Background_Main.h"
#include "resources/Font_Main.h"
#include "resources/Object_Main.h"
#include "resources/Path_Main.h"
#include "resources/Resource_List.h"
#include "resources/Room_Main.h"
#include "resources/Script_Main.h"
#include "resources/Sound_Main.h"
#include "resources/Sprite_Main.h"
#include "resources/TimeLine_Main.h"
#include "resources/Trigger_Main.h"

namespace quillon {

std::vector<RGameConstant>& GameConstants() {
    static std::vector<RGameConstant> constants;
    return constants;
}

bool LoadConstantSection(CStream& stream) {
    std::vector<RGameConstant>& constants = GameConstants();
    // Emptied before the version check, so a wrong version or a bad count leaves no constants from
    // an earlier load.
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

namespace {
// Resource names are constants holding their index, kind by kind in this order.
bool FindResourceName(std::string_view name, double& index) {
    const auto search = [&](auto& list) {
        const int32_t found = list.FindByName(name);
        if (found >= 0) index = found;
        return found >= 0;
    };
    // The chain stops at the first kind that knows the name: an object and a sprite of the same
    // name give the object's index.
    if (search(Objects()) || search(Sprites()) || search(Sounds()) || search(Backgrounds()) ||
        search(Paths()) || search(Fonts()) || search(TimeLines()) || search(Scripts()) || search(Rooms())) {
        return true;
    }
    // On a complete miss index becomes -1 and the result is false.
    const int32_t trigger = FindTriggerByConstantName(name);
    index = trigger;
    return trigger >= 0;
}
}  // namespace

void InstallResourceNameFinder() { SetResourceNameFinder(FindResourceName); }

}  // namespace quillon
