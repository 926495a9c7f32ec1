// The sound list: every sound of the game by index.
#pragma once

#include "resources/Resource_List.h"
#include "resources/Sound_Class.h"

namespace quillon {

inline constexpr int32_t kSoundSectionVersion = 800;

CResourceList<CSound>& Sounds();

// The wrapped sounds section; replaces every sound.
bool LoadSoundSection(CStream& stream);

}  // namespace quillon
