#pragma once
// The WebSocket echo on wss://localhost:N/echo: its own TLS listener beside the https site, since httplib
// cannot hand a connection over. One thread accepts; each client gets a thread of its own, up to a bound.

#include "echo_connection.h"
#include "site_routes.h"
#include "tls_handles.h"

#include <atomic>
#include <memory>
#include <string>
#include <thread>
#include <vector>

struct EchoListenerOptions {
    std::string cert;
    std::string key;
    int port = 0; // 0: one the system chooses
    EchoLimits limits;
};

class EchoListener {
public:
    // Listening on 127.0.0.1, or nothing when the certificate or the port cannot be used.
    static std::unique_ptr<EchoListener> Start(const EchoListenerOptions& options, SiteState& state);
    ~EchoListener() { Stop(); }

    int Port() const { return port; }
    // Ends every connection and joins every thread; later calls do nothing.
    void Stop();

private:
    struct Connection {
        std::thread thread;
        std::shared_ptr<std::atomic<bool>> done;
    };

    EchoListener(SiteState& siteState, const EchoLimits& echoLimits) : state(siteState), limits(echoLimits) {}
    void AcceptLoop();
    void StartConnection(UniqueSocket socket);
    // Joins the connections that have ended, or all of them.
    void Reap(bool all);

    SiteState& state;
    EchoLimits limits;
    SslContextPtr context;
    UniqueSocket listening;
    UniqueSocket stopRead; // readable once Stop wrote to stopWrite: every wait of every thread ends
    UniqueSocket stopWrite;
    int port = 0;
    std::vector<Connection> connections; // touched by the accepting thread only
    std::thread accepting;
};
