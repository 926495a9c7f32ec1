// The tree pass: the fourth compile phase. Marks `var` locals (only uses after the
// declaration), fixes constant scopes, numbers local slots and folds constant
// sub-expressions, so that literal type errors and divisions by zero are compile errors.
#pragma once

#include <cstdint>
#include <vector>

#include "code/Code_Phase3.h"

namespace quillon {

class CCode;

// Walks the tree in post-order. `localIds` receives the variable id of each local
// slot the pass numbered. Returns false on the first error (recorded).
bool TreePass(const CCode& code, RToken& root, std::vector<int32_t>& localIds);

}  // namespace quillon
