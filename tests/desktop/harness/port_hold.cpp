#include "port_hold.h"

#include "wait.h"

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdint>

namespace desktop {

platform::UniqueFd BindLoopback(int port) {
    platform::UniqueFd fd(socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
    if (!fd)
        return fd;
    int yes = 1;
    setsockopt(fd.Get(), SOL_SOCKET, SO_REUSEADDR, &yes, sizeof(yes));
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(std::uint16_t(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (bind(fd.Get(), reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0)
        return {};
    return fd;
}

int UnusedPort() {
    platform::UniqueFd fd = BindLoopback(0);
    sockaddr_in address{};
    socklen_t length = sizeof address;
    if (!fd || getsockname(fd.Get(), reinterpret_cast<sockaddr*>(&address), &length) != 0)
        return 0;
    return ntohs(address.sin_port);
}

namespace {

platform::UniqueFd Listen(int port) {
    platform::UniqueFd fd = BindLoopback(port);
    if (!fd || listen(fd.Get(), 16) != 0)
        return {};
    return fd;
}

} // namespace

std::unique_ptr<PortHold> PortHold::Take(int port, Mode mode, std::chrono::milliseconds timeout) {
    platform::UniqueFd fd;
    if (!WaitUntil([&] { return bool(fd = Listen(port)); }, timeout, "the port to be free"))
        return nullptr;
    std::unique_ptr<PortHold> hold(new PortHold(std::move(fd)));
    // A silent server is a listening socket never accepted from: the kernel completes the connection.
    if (mode == Mode::Reset)
        hold->resetter = std::thread([held = hold.get()] { held->ResetEach(); });
    return hold;
}

void PortHold::ResetEach() {
    for (;;) {
        const platform::UniqueFd connection(accept4(fd.Get(), nullptr, nullptr, SOCK_CLOEXEC));
        if (!connection)
            return;
        // Closing with a zero linger sends a reset instead of an orderly end.
        const linger abort{1, 0};
        setsockopt(connection.Get(), SOL_SOCKET, SO_LINGER, &abort, sizeof(abort));
    }
}

PortHold::~PortHold() {
    // Shutting the listening socket down wakes the accepting thread with an error.
    shutdown(fd.Get(), SHUT_RDWR);
    if (resetter.joinable())
        resetter.join();
}

} // namespace desktop
