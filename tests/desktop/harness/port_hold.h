// A local port the test takes itself, so the launcher finds no site there: either connections are refused or a
// server accepts them and never says a word.
#pragma once

#include <chrono>
#include <optional>

namespace desktop {

class PortHold {
public:
    enum class Mode { Refuse, AcceptSilently };

    // Waits until the port is free and takes it; nothing when it stayed taken.
    static std::optional<PortHold> Take(int port, Mode mode, std::chrono::milliseconds timeout);
    ~PortHold();
    PortHold(PortHold&& other) noexcept;
    PortHold& operator=(PortHold&&) = delete;
    PortHold(const PortHold&) = delete;

private:
    explicit PortHold(int descriptor) : fd(descriptor) {}
    int fd = -1;
};

} // namespace desktop
