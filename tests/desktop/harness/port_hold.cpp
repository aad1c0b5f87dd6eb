#include "port_hold.h"

#include "wait.h"

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdint>

namespace desktop {

namespace {

// Closed connections of an earlier server may linger on the port: they do not keep it taken.
int Listen(int port) {
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return -1;
    int yes = 1;
    setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof(yes));
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(std::uint16_t(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0 || listen(fd, 16) != 0) {
        close(fd);
        return -1;
    }
    return fd;
}

} // namespace

std::unique_ptr<PortHold> PortHold::Take(int port, Mode mode, std::chrono::milliseconds timeout) {
    int fd = -1;
    if (!WaitUntil([&] { return (fd = Listen(port)) >= 0; }, timeout, "the port to be free"))
        return nullptr;
    std::unique_ptr<PortHold> hold(new PortHold(fd));
    // A silent server is a listening socket never accepted from: the kernel completes the connection.
    if (mode == Mode::Reset)
        hold->resetter = std::thread([held = hold.get()] { held->ResetEach(); });
    return hold;
}

void PortHold::ResetEach() {
    for (;;) {
        const int connection = accept4(fd, nullptr, nullptr, SOCK_CLOEXEC);
        if (connection < 0)
            return;
        // Closing with a zero linger sends a reset instead of an orderly end.
        const linger abort{1, 0};
        setsockopt(connection, SOL_SOCKET, SO_LINGER, &abort, sizeof(abort));
        close(connection);
    }
}

PortHold::~PortHold() {
    // Shutting the listening socket down wakes the accepting thread with an error.
    shutdown(fd, SHUT_RDWR);
    if (resetter.joinable())
        resetter.join();
    close(fd);
}

} // namespace desktop
