// The media decoder (libavformat and libavcodec): the sound files that neither
// libsndfile nor the MIDI synthesiser read, decoded from their file a piece at a time.
#pragma once

#include <memory>
#include <string>

#include "platform/Platform_Audio_Decode.h"

namespace quillon::platform {

// The first audio stream of the file; null when the file cannot be opened or not even
// its first piece decodes.
std::unique_ptr<SoundStream> OpenMediaStream(const std::string& path);

}  // namespace quillon::platform
