#include "private_network.h"

#include "platform/support/unique_fd.h"

#include <fcntl.h>
#include <net/if.h>
#include <sched.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string_view>

namespace desktop {
namespace {

bool WriteWhole(const char* path, std::string_view text) {
    const platform::UniqueFd fd(open(path, O_WRONLY | O_CLOEXEC));
    return fd && write(fd.Get(), text.data(), text.size()) == static_cast<ssize_t>(text.size());
}

// A user namespace in which the caller keeps its own ids and gains the right to make a network namespace.
bool EnterUserNamespace(std::string& error) {
    const uid_t uid = getuid();
    const gid_t gid = getgid();
    if (unshare(CLONE_NEWUSER) != 0) {
        error = std::string("unshare(user): ") + std::strerror(errno);
        return false;
    }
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

} // namespace desktop
