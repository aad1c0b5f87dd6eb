/*
 * Gives the process its own network namespace and brings up the loopback there, which starts down
 * in a new namespace.
 */
#include "private_network.h"

#include "platform/unique_fd.h"

#include <net/if.h>
#include <sched.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace bench {

bool EnterPrivateNetwork(std::string& error) {
    if (unshare(CLONE_NEWNET) != 0) {
        error = std::string("unshare: ") + std::strerror(errno);
        return false;
    }
    const platform::UniqueFd fd(socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0));
    if (!fd) {
        error = std::string("socket: ") + std::strerror(errno);
        return false;
    }
    ifreq request{};
    std::strncpy(request.ifr_name, "lo", IFNAMSIZ - 1);
    // The current flags are read first so that setting the new ones keeps the rest. If reading
    // fails, the second call is skipped and errno still tells why.
    bool up = ioctl(fd.Get(), SIOCGIFFLAGS, &request) == 0;
    request.ifr_flags = short(request.ifr_flags | IFF_UP | IFF_RUNNING);
    up = up && ioctl(fd.Get(), SIOCSIFFLAGS, &request) == 0;
    if (!up)
        error = std::string("loopback: ") + std::strerror(errno);
    return up;
}

} // namespace bench
