/*
 * Keeps one process-wide list of scope and function pairs, which AddStore appends to and
 * ResetStores walks from front to back.
 */
#include "support/Store_Reset.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace quillon {

namespace {
std::vector<std::pair<ResetScope, StoreReset>>& Stores() {
    static std::vector<std::pair<ResetScope, StoreReset>> stores;
    return stores;
}
}  // namespace

void AddStore(ResetScope scope, StoreReset reset) {
    auto& stores = Stores();
    // Only the function is compared, so registering it again under another scope keeps the first
    // scope.
    const bool known = std::any_of(stores.begin(), stores.end(), [&](const auto& s) { return s.second == reset; });
    if (!known) stores.emplace_back(scope, reset);
}

void ResetStores(ResetScope scope) {
    for (const auto& [storeScope, reset] : Stores()) {
        if (scope == ResetScope::kAll || storeScope == scope) reset();
    }
}

}  // namespace quillon
