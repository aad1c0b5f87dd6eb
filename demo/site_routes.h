#pragma once
// The demo operator site's routes: pages, the sign-in API, the game page and the probes.

#include "probes.h"
#include "sessions.h"

#include <mutex>
#include <string>

namespace httplib {
class Server;
struct Request;
} // namespace httplib

struct SiteState {
    explicit SiteState(const std::string& logPath) : probes(logPath) {}

    SessionStore sessions;
    ProbeStore probes;
    // The WebSocket echo's port, set before the site serves; pages learn it from /api/echo.
    int echoPort = 0;

    // Where sign-in sends the player instead of the game page, for benchmarks; empty: the game page.
    std::string GameAddress() const {
        std::lock_guard lock(mutex);
        return gameAddress;
    }
    void SetGameAddress(std::string address) {
        std::lock_guard lock(mutex);
        gameAddress = std::move(address);
    }

private:
    mutable std::mutex mutex;
    std::string gameAddress;
};

void InstallSiteRoutes(httplib::Server& server, SiteState& state);

// Adds the request to /probe/requests (and the log file); the echo listener's handshakes are recorded here
// too.
void RecordRequest(const httplib::Request& request, SiteState& state);
