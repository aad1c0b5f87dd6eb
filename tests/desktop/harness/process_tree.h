// The processes a program started, however deep (the web engine's helpers may sit under a sandbox launcher).
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

namespace desktop {

// Descendants of `root` whose kernel name (at most 15 characters) is `name`.
std::vector<pid_t> DescendantsNamed(pid_t root, const std::string& name);

} // namespace desktop
