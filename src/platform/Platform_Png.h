// PNG encoding through the system's PNG library.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>

namespace quillon::platform {

// A PNG file of 8-bit red, green, blue, alpha pixels (rows from the top, no padding):
// one header, the rows unfiltered in a single data chunk compressed at the default
// level, and the end chunk. None when the size is not that of a PNG image (each side
// 1 .. 2^31 - 1) or the pixels do not match it.
std::optional<std::string> EncodePng(int32_t width, int32_t height, std::span<const uint8_t> rgba);

}  // namespace quillon::platform
