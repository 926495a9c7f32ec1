#include "runtime/Instance_Class.h"

namespace quillon {

namespace {
struct InstanceCache {
    size_t last = 0;
    size_t previous = 0;
};

InstanceCache& Cache() {
    static InstanceCache cache;
    return cache;
}

ObjectParentLookup& ParentLookup() {
    static ObjectParentLookup lookup = nullptr;
    return lookup;
}

// Parent chains come from game data; a cycle must not hang the search.
constexpr int kMaxAncestors = 100000;
}  // namespace

std::vector<CInstance*>& RoomInstances() {
    static std::vector<CInstance*> instances;
    return instances;
}

CInstance* FindInstanceById(int32_t id, bool forRead) {
    const std::vector<CInstance*>& list = RoomInstances();
    InstanceCache& cache = Cache();
    auto matches = [&](size_t position) {
        return position < list.size() && list[position]->id == id &&
               !(forRead && list[position]->destroyed);
    };
    if (matches(cache.last)) return list[cache.last];
    if (matches(cache.previous)) return list[cache.previous];
    cache.previous = cache.last;
    for (size_t i = list.size(); i-- > 0;) {
        if (list[i]->id == id) {
            cache.last = i;
            return forRead && list[i]->destroyed ? nullptr : list[i];
        }
    }
    return nullptr;
}

void SetObjectParentLookup(ObjectParentLookup lookup) { ParentLookup() = lookup; }

bool InstanceInFamily(const CInstance& instance, int32_t objectIndex) {
    int32_t object = instance.object_index;
    for (int step = 0; object >= 0 && step < kMaxAncestors; ++step) {
        if (object == objectIndex) return true;
        if (!ParentLookup()) return false;
        object = ParentLookup()(object);
    }
    return false;
}

}  // namespace quillon
