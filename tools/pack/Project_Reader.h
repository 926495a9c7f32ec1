// Reads a readable project folder (a game.json manifest with picture, sound and script
// files beside it) into a GameFile whose sections the resource writer encodes.
// tools/pack/README.md documents the manifest.
#pragma once

#include <filesystem>

#include "writer/Game_Writer.h"

namespace quillon::pack {

// Throws std::runtime_error with a message naming the manifest entry at fault when the
// project is missing, malformed or refers to something that does not exist.
GameFile ReadProject(const std::filesystem::path& dir);

}  // namespace quillon::pack
