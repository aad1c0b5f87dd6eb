// A local port the test holds with a server of its own that is no web site: it hangs up on every connection,
// or accepts and never says a word. Holding the port keeps other test runs' sites off it.
#pragma once

#include "platform/support/unique_fd.h"

#include <chrono>
#include <memory>
#include <optional>
#include <thread>

namespace desktop {

// A socket bound to the port on the loopback address, or none when something else holds the port. Closed
// connections of an earlier server may linger on the port: they do not keep it taken.
platform::UniqueFd BindLoopback(int port);
// A port on the loopback address that nobody held a moment ago (0 if none could be had). Another program may
// take it before the caller does: where a server can choose its own port, let it.
int UnusedPort();

class PortHold {
public:
    enum class Mode { Reset, AcceptSilently };

    // Waits until the port is free and takes it; nothing when it stayed taken.
    static std::unique_ptr<PortHold> Take(int port, Mode mode, std::chrono::milliseconds timeout);
    ~PortHold();
    PortHold(const PortHold&) = delete;
    PortHold& operator=(const PortHold&) = delete;

private:
    explicit PortHold(platform::UniqueFd descriptor) : fd(std::move(descriptor)) {}
    void ResetEach();

    platform::UniqueFd fd;
    std::thread resetter;
};

} // namespace desktop
