// The web engine's bubblewrap sandbox: whether this machine can start it. Without user namespaces (or without
// bubblewrap) the engine would fail every web process, so the launcher then runs pages unsandboxed and says
// so.
#pragma once

#include <string>

namespace platform::x11 {

inline constexpr char bubblewrapProgram[] = "/usr/bin/bwrap";

// Starts `bubblewrap` once with the namespaces the engine asks for; true when it ran a program inside them.
bool SandboxCanStart(const std::string& bubblewrap = bubblewrapProgram);

} // namespace platform::x11
