#include "platform/gtk/web/render_node.h"

#include "platform/support/unique_fd.h"

#include <drm.h>
#include <fcntl.h>
#include <sys/ioctl.h>

#include <algorithm>
#include <array>
#include <filesystem>

namespace platform {

bool IsSoftwareOnlyDriver(std::string_view driver) {
    return driver == "vgem" || driver == "vkms";
}

std::optional<std::string> DrmDriverName(int fd) {
    std::array<char, 64> name{};
    drm_version version{};
    version.name_len = name.size() - 1;
    version.name = name.data();
    if (ioctl(fd, DRM_IOCTL_VERSION, &version) != 0)
        return std::nullopt;
    // The kernel says the name's whole length and copies what fits.
    return std::string(name.data(), std::min<std::size_t>(version.name_len, name.size() - 1));
}

bool HasUsableRenderNode(const std::string& folder) {
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
        if (!entry.path().filename().string().starts_with("renderD"))
            continue;
        // A node the player may not write to is one the web process cannot draw with either.
        UniqueFd node(open(entry.path().c_str(), O_RDWR | O_CLOEXEC | O_NOCTTY));
        if (!node)
            continue;
        const std::optional<std::string> driver = DrmDriverName(node.Get());
        if (driver && !IsSoftwareOnlyDriver(*driver))
            return true;
    }
    return false;
}

} // namespace platform
