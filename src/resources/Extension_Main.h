// The extension packages of the game and the lookup of their functions by name.
#pragma once

#include <memory>
#include <string_view>
#include <vector>

#include "resources/Extension_Class.h"

namespace quillon {

inline constexpr int32_t kExtensionSectionVersion = 700;

std::vector<std::unique_ptr<CExtensionPackage>>& ExtensionPackages();

// Version 700, a count, then the package records (not compressed). When a package
// fails, "Error in loading extension packages." is shown and the result is false.
bool LoadExtensionSection(CStream& stream);

// The id of the first function of that exact name (packages, files and functions in
// order), or -1.
int32_t FindExtensionFunction(std::string_view name);

}  // namespace quillon
