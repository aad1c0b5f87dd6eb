// Which way the web engine draws on this machine: its own default path, which draws with the GPU where there
// is one (WebGL games need it), or the software path, which draws canvas games about three times faster
// where there is none.
#pragma once

#include <functional>
#include <optional>
#include <string>

namespace platform {

enum class RenderPath {
    PlayerChosen,  // the player set the engine's rendering variables: the launcher changes nothing
    Software,      // WEBKIT_DISABLE_DMABUF_RENDERER=1 before the web context is made
    EngineDefault, // the engine's own path; a view that never paints on it moves the machine to software
};

struct RenderFacts {
    std::function<const char*(const char* name)> variable; // the environment, as getenv reads it
    bool usableRenderNode = false;
    bool markedSoftware = false;
};

RenderPath ChooseRenderPath(const RenderFacts& facts);

// $XDG_CONFIG_HOME/yunzhan/software-rendering (default ~/.config): this machine's GPU path failed once.
std::optional<std::string> SoftwareMarkFile();
bool SoftwareMarked(const std::string& markFile);
// Creates the mark and its folder; false when the folder cannot be written, and the launcher goes on.
bool MarkSoftware(const std::string& markFile);

} // namespace platform
