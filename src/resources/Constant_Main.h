// The game's own constants as stored: name and value text pairs, kept unchanged until
// start-up defines them through the language.
#pragma once

#include <string>
#include <vector>

#include "support/Support_Stream.h"

namespace quillon {

inline constexpr int32_t kConstantSectionVersion = 800;

struct RGameConstant {
    std::string name;
    std::string value;  // the value as written, an expression
};

std::vector<RGameConstant>& GameConstants();

// Version 800, a count, then that many (name, value) string pairs, not compressed.
bool LoadConstantSection(CStream& stream);

// Lets code name resources (objects, sprites, ..., rooms, trigger constants) as
// constants holding their index; done before the game's constants are defined.
void InstallResourceNameFinder();

}  // namespace quillon
