#include "port_hold.h"

#include "wait.h"

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdint>
#include <utility>

namespace desktop {

namespace {

// Closed connections of an earlier server may linger on the port: they do not keep it taken.
int Bind(int port) {
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return -1;
    int yes = 1;
    setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof(yes));
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(std::uint16_t(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0) {
        close(fd);
        return -1;
    }
    return fd;
}

} // namespace

std::optional<PortHold> PortHold::Take(int port, Mode mode, std::chrono::milliseconds timeout) {
    int fd = -1;
    if (!WaitUntil([&] { return (fd = Bind(port)) >= 0; }, timeout, "the port to be free"))
        return std::nullopt;
    PortHold hold(fd);
    // A listening socket that is never accepted from: the kernel completes the connection, nobody answers. It
    // also keeps other servers off the port; a socket that only refuses cannot.
    if (mode == Mode::AcceptSilently && listen(fd, 16) != 0)
        return std::nullopt;
    return hold;
}

PortHold::PortHold(PortHold&& other) noexcept : fd(std::exchange(other.fd, -1)) {}

PortHold::~PortHold() {
    if (fd >= 0)
        close(fd);
}

} // namespace desktop
