/*
 * Move-only owners release each handle in their destructors, so holding one is what keeps the
 * handle open. A descriptor of -1, or any negative one, marks an empty socket owner.
 */
#pragma once
// Owners of the echo listener's handles: a socket, a TLS context and a TLS connection, each freed once.

#include <openssl/ssl.h>
#include <unistd.h>

#include <memory>
#include <utility>

class UniqueSocket {
public:
    UniqueSocket() = default;
    explicit UniqueSocket(int owned) : fd(owned) {}
    UniqueSocket(UniqueSocket&& other) noexcept : fd(std::exchange(other.fd, -1)) {}
    // Swapping closes nothing here: the descriptor held before passes to `other` and is closed
    // when `other` is destroyed.
    UniqueSocket& operator=(UniqueSocket&& other) noexcept {
        std::swap(fd, other.fd);
        return *this;
    }
    UniqueSocket(const UniqueSocket&) = delete;
    UniqueSocket& operator=(const UniqueSocket&) = delete;
    ~UniqueSocket() {
        // Descriptor 0 is valid, so only negative values are skipped.
        if (fd >= 0) {
            close(fd);
        }
    }

    int Get() const { return fd; }
    explicit operator bool() const { return fd >= 0; }

private:
    int fd = -1;
};

struct SslContextFree {
    void operator()(SSL_CTX* context) const { SSL_CTX_free(context); }
};
struct SslFree {
    void operator()(SSL* connection) const { SSL_free(connection); }
};
using SslContextPtr = std::unique_ptr<SSL_CTX, SslContextFree>;
using SslPtr = std::unique_ptr<SSL, SslFree>;
