/*
 * Holds the game's one object list, loads it through the shared section walk, and runs over it to
 * answer ancestry questions and to compile events. The functions reach the list through the
 * accessor, which builds it on first use.
 */
#include "resources/Object_Main.h"

namespace quillon {

CResourceList<CObject>& Objects() {
    static CResourceList<CObject> list;
    return list;
}

bool LoadObjectSection(CStream& stream) {
    // One binder serves every object of the section and is handed down to each action record.
    const CFunctionBinder binder;
    return LoadWrappedSection(stream, Objects(), kObjectSectionVersion,
                              [&binder](CObject& object, CStream& block) { return object.Read(block, binder); });
}

bool IsDescendantOf(int32_t object, int32_t ancestor) {
    const CResourceList<CObject>& objects = Objects();
    const CObject* current = objects.Get(object);
    for (int32_t steps = 0; current && steps < objects.Count(); ++steps) {
        const int32_t parent = current->parent_index;
        // Tested before the comparison, so an ancestor of -1 or a deleted index never matches.
        // With parents 7 -> 4 -> 2, object 7 descends from 4 and 2.
        if (!objects.Exists(parent)) return false;
        if (parent == ancestor) return true;
        current = objects.Get(parent);
    }
    return false;
}

bool CompileObjects() {
    return ForEachExisting(Objects(), [](int32_t, CObject& object) {
        for (std::vector<CEvent>& events : object.events) {
            for (CEvent& event : events) {
                if (!event.Compile()) return false;
            }
        }
        return true;
    });
}

}  // namespace quillon
