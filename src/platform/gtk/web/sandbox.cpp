/*
 * Tests whether bubblewrap works here by running /bin/true inside it and waiting for the result.
 */
#include "platform/gtk/web/sandbox.h"

#include "platform/support/glib_handles.h"

#include <unistd.h>

namespace platform::x11 {

bool SandboxCanStart(const std::string& bubblewrap) {
    if (access(bubblewrap.c_str(), X_OK) != 0)
        return false;
    // The namespaces every web process gets; a user namespace where the player is not root.
    const char* arguments[] = {bubblewrap.c_str(),
                               "--ro-bind",
                               "/",
                               "/",
                               "--unshare-pid",
                               "--unshare-ipc",
                               "--unshare-uts",
                               "--unshare-user-try",
                               "--unshare-cgroup-try",
                               "--die-with-parent",
                               "--",
                               "/bin/true",
                               nullptr};
    gint status = 0;
    GError* rawError = nullptr;
    // No search flag is given, so the path is used as it stands. The call blocks until the child
    // ends, and its output is dropped because the exit status is the answer.
    const bool spawned = g_spawn_sync(nullptr, const_cast<char**>(arguments), nullptr,
                                      GSpawnFlags(G_SPAWN_STDOUT_TO_DEV_NULL | G_SPAWN_STDERR_TO_DEV_NULL),
                                      nullptr, nullptr, nullptr, nullptr, &status, &rawError);
    GErrorPtr error(rawError);
    // status still holds 0 when nothing was spawned, so spawned is tested first; the check then
    // passes for a normal exit with code 0 alone.
    return spawned && g_spawn_check_wait_status(status, nullptr);
}

} // namespace platform::x11
