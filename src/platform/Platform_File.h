// Replacing files safely: the new contents go to a temporary file beside the target, which
// is renamed over the target only once it is complete. A write that fails (disk full, file
// too large, unreadable source) leaves the old file as it was and no temporary file behind.
#pragma once

#include <filesystem>
#include <string_view>

namespace quillon::platform {

// Makes `target` hold exactly `contents`. An existing target keeps its permissions.
bool ReplaceFile(const std::filesystem::path& target, std::string_view contents);

// Makes `target` a copy of `source`, replacing it when it exists.
bool CopyFileReplacing(const std::filesystem::path& source, const std::filesystem::path& target);

}  // namespace quillon::platform
