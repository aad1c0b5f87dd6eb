// Owners of an open file descriptor and of an open folder listing: each is closed once, when its owner goes.
#pragma once

#include "platform/support/c_handle.h"

#include <dirent.h>
#include <unistd.h>

#include <memory>
#include <utility>

namespace platform {

class UniqueFd {
public:
    UniqueFd() = default;
    explicit UniqueFd(int owned) : fd(owned) {}
    UniqueFd(UniqueFd&& other) noexcept : fd(other.Release()) {}
    UniqueFd& operator=(UniqueFd&& other) noexcept {
        Reset(other.Release());
        return *this;
    }
    UniqueFd(const UniqueFd&) = delete;
    UniqueFd& operator=(const UniqueFd&) = delete;
    ~UniqueFd() { Reset(); }

    int Get() const { return fd; }
    explicit operator bool() const { return fd >= 0; }
    // Gives the descriptor up to whoever closes it next (fdopendir, a child's inherited ends).
    int Release() { return std::exchange(fd, -1); }
    void Reset(int replacement = -1) {
        if (fd >= 0)
            close(fd);
        fd = replacement;
    }

private:
    int fd = -1;
};

// Closes the listing and the descriptor it was opened on.
using UniqueDir = CHandle<DIR, closedir>;

} // namespace platform
