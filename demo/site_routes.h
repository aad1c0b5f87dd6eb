#pragma once
// The demo operator site's routes: pages, the sign-in API, the game page and the probes.

#include "probes.h"
#include "sessions.h"

namespace httplib {
class Server;
}

struct SiteState {
    explicit SiteState(const std::string& logPath) : probes(logPath) {}

    SessionStore sessions;
    ProbeStore probes;
};

void InstallSiteRoutes(httplib::Server& server, SiteState& state);
