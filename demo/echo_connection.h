#pragma once
// One client of the echo listener, from its TLS handshake to its close: text and binary messages come back.

#include "site_routes.h"
#include "tls_stream.h"

#include <chrono>
#include <cstddef>

struct EchoLimits {
    std::chrono::seconds handshake{10};
    std::chrono::seconds idle{60};
    std::size_t maxMessage = 1 << 20;
};

void ServeEchoConnection(TlsStream& stream, SiteState& state, const EchoLimits& limits);
