// Resolution: the second compile phase. Names become functions, constants or variable
// ids, and literals become values.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "code/Code_Phase1.h"
#include "code/RValue.h"

namespace quillon {

struct RToken2 {
    int32_t kind = kTokEnd;
    int32_t index = 0;  // function id (kind 6) or variable id (kind 7)
    RValue value;       // kind 5
    int32_t pos = 0;
};

using RTokenList2 = std::vector<RToken2>;

bool Resolve(const CCode& code, const RTokenList1& raw, RTokenList2& resolved);

// The value of a number token's text: `$` starts hexadecimal; further dots after the
// first change nothing, so "1.2.3" is 1.23 and "$" is 0.
double NumberValue(std::string_view text);

// Resource names are constants (their index) and come before the constant table.
// The resource loader installs a finder for every resource kind in their order;
// until then only the scripts known to the function registry are found.
using ResourceNameFinder = bool (*)(std::string_view name, double& index);
void SetResourceNameFinder(ResourceNameFinder finder);

}  // namespace quillon
