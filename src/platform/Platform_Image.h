// Image files written through the system's image libraries.
#pragma once

#include <cstdint>
#include <filesystem>
#include <span>

namespace quillon::platform {

// Writes a PNG file with an alpha channel from pixels in rows from the top, bytes
// blue, green, red, alpha. False, leaving no partial file behind, when it cannot be
// written.
bool WritePngFile(const std::filesystem::path& path, int32_t width, int32_t height, std::span<const uint8_t> bgra);

}  // namespace quillon::platform
