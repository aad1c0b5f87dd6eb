// Whether the machine has a GPU the web engine can draw with, told without loading GL: a DRM render node
// that opens for reading and writing and whose kernel driver draws on hardware.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace platform {

// Drivers that give a render node but draw nothing themselves (virtual GEM, virtual KMS).
bool IsSoftwareOnlyDriver(std::string_view driver);
// The kernel driver's name behind an open DRM node, asked with DRM_IOCTL_VERSION; none when `fd` is no DRM
// device.
std::optional<std::string> DrmDriverName(int fd);
// A renderD* node in `folder` (normally /dev/dri) that opens read-write and is not software-only.
bool HasUsableRenderNode(const std::string& folder);

} // namespace platform
