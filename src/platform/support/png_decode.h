// PNG bytes decoded into a cairo image surface, for icons and images made from memory.
#pragma once

#include "platform/support/cairo_handles.h"

#include <cstdint>
#include <span>

namespace platform {

// The picture, or null when the bytes are not a whole PNG.
CairoSurface DecodePng(std::span<const std::uint8_t> bytes);

} // namespace platform
