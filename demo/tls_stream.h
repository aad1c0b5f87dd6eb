#pragma once
// One TLS connection on a non-blocking socket, where every wait ends at a deadline or when the listener
// stops.

#include "tls_handles.h"

#include <chrono>
#include <string>
#include <string_view>

class TlsStream {
public:
    using Clock = std::chrono::steady_clock;
    enum class Result { Done, Closed, TimedOut, Stopped };

    // stopSignal becomes readable when the listener stops, and stays so.
    TlsStream(UniqueSocket accepted, SslPtr connection, int stopSignal);

    Result Accept(Clock::time_point deadline);
    // Appends whatever arrives next to `into`.
    Result Read(std::string& into, Clock::time_point deadline);
    Result Write(std::string_view data, Clock::time_point deadline);
    // Says goodbye at the TLS level without waiting for the peer's answer.
    void Shutdown();

private:
    // What to do after an SSL call returned `returned`: wait for the socket and try again, or give up.
    Result WaitAfter(int returned, Clock::time_point deadline);

    UniqueSocket socket; // declared first, so the TLS connection is freed before its socket closes
    SslPtr ssl;
    int stopFd;
};
