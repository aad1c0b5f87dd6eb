/*
 * Drives OpenSSL over a non-blocking socket by repeating each call until it succeeds or can no
 * longer go on. Accept, Read and Write share one pattern: try the SSL call, hand its return value
 * to WaitAfter, and try again only on Done. The deadline is an absolute time, so retries within a
 * call do not extend it. Neither the deadline nor the stop signal is looked at until an SSL call
 * fails to make progress.
 */
#include "tls_stream.h"

#include <openssl/err.h>

#include <algorithm>
#include <cerrno>
#include <poll.h>

TlsStream::TlsStream(UniqueSocket accepted, SslPtr connection, int stopSignal)
    : socket(std::move(accepted)), ssl(std::move(connection)), stopFd(stopSignal) {
    // Uses the member, since `accepted` was emptied by the move. SSL_set_fd does not take
    // ownership; `socket` still closes the descriptor.
    SSL_set_fd(ssl.get(), socket.Get());
}

TlsStream::Result TlsStream::Accept(Clock::time_point deadline) {
    for (;;) {
        int returned = SSL_accept(ssl.get());
        if (returned == 1) {
            return Result::Done;
        }
        if (Result waited = WaitAfter(returned, deadline); waited != Result::Done) {
            return waited;
        }
    }
}

TlsStream::Result TlsStream::Read(std::string& into, Clock::time_point deadline) {
    char buffer[16384];
    for (;;) {
        int returned = SSL_read(ssl.get(), buffer, sizeof buffer);
        if (returned > 0) {
            into.append(buffer, static_cast<std::size_t>(returned));
            return Result::Done;
        }
        if (Result waited = WaitAfter(returned, deadline); waited != Result::Done) {
            return waited;
        }
    }
}

TlsStream::Result TlsStream::Write(std::string_view data, Clock::time_point deadline) {
    // Empty data returns Done without calling SSL_write, whose behaviour for zero bytes is
    // undefined.
    while (!data.empty()) {
        int returned = SSL_write(ssl.get(), data.data(), static_cast<int>(data.size()));
        if (returned > 0) {
            // The view shrinks only by what was taken. After a wait it is unchanged, as OpenSSL by
            // default expects a retried write to repeat the same buffer and length.
            data.remove_prefix(static_cast<std::size_t>(returned));
            continue;
        }
        if (Result waited = WaitAfter(returned, deadline); waited != Result::Done) {
            return waited;
        }
    }
    return Result::Done;
}

void TlsStream::Shutdown() {
    SSL_shutdown(ssl.get());
}

TlsStream::Result TlsStream::WaitAfter(int returned, Clock::time_point deadline) {
    // Must come straight after the failed call and before the queue is cleared, because
    // SSL_get_error also inspects that queue.
    int error = SSL_get_error(ssl.get(), returned);
    // This thread's error queue would otherwise hold the failure into the next connection's calls.
    ERR_clear_error();
    short events = 0;
    // The direction follows what TLS needs, not the caller's method: a read may have to wait until
    // the socket is writable, and a write until it is readable.
    if (error == SSL_ERROR_WANT_READ) {
        events = POLLIN;
    } else if (error == SSL_ERROR_WANT_WRITE) {
        events = POLLOUT;
    } else {
        return Result::Closed;
    }
    for (;;) {
        // Rounds up so that 0.4 ms left polls for 1 ms instead of counting as expired.
        auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now()).count();
        if (left <= 0) {
            return Result::TimedOut;
        }
        pollfd ready[2] = {{socket.Get(), events, 0}, {stopFd, POLLIN, 0}};
        // The cap keeps the value within an int; a longer wait simply goes round the loop again
        // with the time recomputed.
        int count = poll(ready, 2, static_cast<int>(std::min<long long>(left, 60'000)));
        if (count < 0 && errno != EINTR) {
            return Result::Closed;
        }
        // Checked before the socket, so a stop wins when both are ready. After EINTR both revents
        // are still the zeros set above.
        if (ready[1].revents != 0) {
            return Result::Stopped;
        }
        // Error and hang-up flags count as ready too; the repeated SSL call then meets the failure
        // itself.
        if (count > 0 && ready[0].revents != 0) {
            return Result::Done;
        }
    }
}
