// The sound list's operations that need the sound system: preparing the preloaded
// sounds at start-up. The list itself and its reading live with the resources.
#pragma once

namespace quillon {

// Prepares every existing sound marked for preloading; always true.
bool PrepareAllSounds();

}  // namespace quillon
