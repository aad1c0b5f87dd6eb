/*
 * Detaches the calling process from the machine's network and from the shared X socket folder by
 * unsharing kernel namespaces. A plain unshare of the network is tried first, and only a refusal
 * for lack of rights leads through a user namespace. The rights gained there also let an ordinary
 * user make the mount namespace afterwards, hence the order of the two public calls.
 */
#include "private_network.h"

#include "platform/support/unique_fd.h"

#include <fcntl.h>
#include <net/if.h>
#include <sched.h>
#include <sys/ioctl.h>
#include <sys/mount.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string_view>

namespace desktop {
namespace {

// The text must go out in a single write, because the kernel takes an id map in one piece; a short
// write counts as failure.
bool WriteWhole(const char* path, std::string_view text) {
    const platform::UniqueFd fd(open(path, O_WRONLY | O_CLOEXEC));
    return fd && write(fd.Get(), text.data(), text.size()) == static_cast<ssize_t>(text.size());
}

// A user namespace in which the caller keeps its own ids and gains the right to make a network namespace.
bool EnterUserNamespace(std::string& error) {
    // Read before unshare: inside the new namespace the ids show as the overflow id until the maps
    // are written.
    const uid_t uid = getuid();
    const gid_t gid = getgid();
    if (unshare(CLONE_NEWUSER) != 0) {
        error = std::string("unshare(user): ") + std::strerror(errno);
        return false;
    }
    // An unprivileged process may write gid_map only after setgroups is denied, so the order
    // matters. Uid 1000 gives the line "1000 1000 1": one id, mapped to itself.
    const bool mapped =
        WriteWhole("/proc/self/setgroups", "deny") &&
        WriteWhole("/proc/self/uid_map", std::to_string(uid) + " " + std::to_string(uid) + " 1") &&
        WriteWhole("/proc/self/gid_map", std::to_string(gid) + " " + std::to_string(gid) + " 1");
    if (!mapped)
        error = std::string("user namespace ids: ") + std::strerror(errno);
    return mapped;
}

} // namespace

bool EnterPrivateNetwork(std::string& error) {
    if (unshare(CLONE_NEWNET) != 0) {
        const bool asUser = errno == EPERM && EnterUserNamespace(error) && unshare(CLONE_NEWNET) == 0;
        if (!asUser) {
            // A text left by the user namespace step names the cause more closely, so it is kept.
            if (error.empty())
                error = std::string("unshare: ") + std::strerror(errno);
            return false;
        }
    }
    const platform::UniqueFd fd(socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0));
    if (!fd) {
        error = std::string("socket: ") + std::strerror(errno);
        return false;
    }
    ifreq request{};
    std::strncpy(request.ifr_name, "lo", IFNAMSIZ - 1);
    bool up = ioctl(fd.Get(), SIOCGIFFLAGS, &request) == 0;
    request.ifr_flags = short(request.ifr_flags | IFF_UP | IFF_RUNNING);
    up = up && ioctl(fd.Get(), SIOCSIFFLAGS, &request) == 0;
    if (!up)
        error = std::string("loopback: ") + std::strerror(errno);
    return up;
}

bool EnterPrivateXSockets(std::string& error) {
    if (unshare(CLONE_NEWNS) != 0) {
        error = std::string("unshare(mount): ") + std::strerror(errno);
        return false;
    }
    // Mounts from outside still arrive; the tmpfs stays here.
    if (mount(nullptr, "/", nullptr, MS_REC | MS_SLAVE, nullptr) != 0) {
        error = std::string("mount propagation: ") + std::strerror(errno);
        return false;
    }
    // An existing folder will do, as it only serves as the mount point.
    if (mkdir("/tmp/.X11-unix", 01777) != 0 && errno != EEXIST) {
        error = std::string("mkdir /tmp/.X11-unix: ") + std::strerror(errno);
        return false;
    }
    if (mount("tmpfs", "/tmp/.X11-unix", "tmpfs", MS_NOSUID | MS_NODEV, "mode=1777") != 0) {
        error = std::string("tmpfs on /tmp/.X11-unix: ") + std::strerror(errno);
        return false;
    }
    return true;
}

} // namespace desktop
