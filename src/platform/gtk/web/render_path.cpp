#include "platform/gtk/web/render_path.h"

#include "platform/support/unique_fd.h"
#include "platform/win32/special_folders.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <array>
#include <filesystem>
#include <string_view>

namespace platform {

namespace {

// The engine's own switches for its drawing path. A player who set any of them, to any value, chose how
// pages draw, and the launcher keeps out of it: the DMA-BUF renderer on or off, its buffers without GBM or in
// shared memory, and accelerated compositing on or off.
constexpr std::array playerChoices{
    "WEBKIT_DISABLE_DMABUF_RENDERER",     "WEBKIT_FORCE_DMABUF_RENDERER",
    "WEBKIT_DMABUF_RENDERER_DISABLE_GBM", "WEBKIT_DMABUF_RENDERER_FORCE_SHM",
    "WEBKIT_DISABLE_COMPOSITING_MODE",    "WEBKIT_FORCE_COMPOSITING_MODE",
};

// Mesa's own reading of a boolean variable.
bool MesaTrue(const char* value) {
    if (!value)
        return false;
    const std::string_view text(value);
    return text == "1" || text == "true" || text == "yes" || text == "y";
}

} // namespace

RenderPath ChooseRenderPath(const RenderFacts& facts) {
    for (const char* name : playerChoices)
        if (facts.variable(name))
            return RenderPath::PlayerChosen;
    // The player says GL is drawn by the CPU here, so the GPU path would only be the slow software one.
    if (MesaTrue(facts.variable("LIBGL_ALWAYS_SOFTWARE")))
        return RenderPath::Software;
    if (facts.markedSoftware || !facts.usableRenderNode)
        return RenderPath::Software;
    return RenderPath::EngineDefault;
}

std::optional<std::string> SoftwareMarkFile() {
    const std::optional<std::string> folder = ConfigFolder();
    if (!folder)
        return std::nullopt;
    return *folder + "/software-rendering";
}

bool SoftwareMarked(const std::string& markFile) {
    struct stat status {};
    return stat(markFile.c_str(), &status) == 0 && S_ISREG(status.st_mode);
}

bool MarkSoftware(const std::string& markFile) {
    std::error_code error;
    std::filesystem::create_directories(std::filesystem::path(markFile).parent_path(), error);
    if (error)
        return false;
    UniqueFd file(open(markFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0600));
    if (!file)
        return false;
    constexpr std::string_view text =
        "Pages did not show on this machine's GPU path, so the launcher draws them "
        "in software. Remove this file to try the GPU again.\n";
    return write(file.Get(), text.data(), text.size()) == ssize_t(text.size());
}

} // namespace platform
