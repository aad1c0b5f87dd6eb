/*
 * Runs the demo site as a child process and sends HTTPS requests to it on localhost. Start waits
 * for a fixed port to come free, then has StartOnce launch the program and wait for its output; if
 * the port was lost in between, it goes round again until the deadline. StartOnce also settles the
 * port and certificate that Get and Post later use. The child logs requests to a file in the
 * site's own folder, which Log reads.
 */
#include "demo_site.h"

#include "environment.h"
#include "port_hold.h"
#include "wait.h"

#include <httplib.h>

#include <algorithm>
#include <cstdlib>

namespace desktop {
namespace {

// With a certificate, verification also covers the host name, so it must be valid for "localhost",
// the name both clients are built with.
void Configure(httplib::SSLClient& client, const std::optional<std::filesystem::path>& certificate) {
    client.set_connection_timeout(5, 0);
    client.set_read_timeout(10, 0);
    if (certificate) {
        client.set_ca_cert_path(certificate->c_str());
        client.enable_server_certificate_verification(true);
    } else {
        client.enable_server_certificate_verification(false);
    }
}

HttpResult ResultOf(const httplib::Result& response) {
    // An error status such as 404 is still an answer: it keeps its status and body, and error
    // stays empty.
    if (!response) {
        return {0, {}, httplib::to_string(response.error())};
    }
    return {response->status, response->body, {}};
}

} // namespace

HttpResult HttpsGet(int port, const std::string& path,
                    const std::optional<std::filesystem::path>& certificate) {
    httplib::SSLClient client("localhost", port);
    Configure(client, certificate);
    return ResultOf(client.Get(path));
}

HttpResult HttpsPost(int port, const std::string& path, const std::string& body,
                     const std::string& contentType,
                     const std::optional<std::filesystem::path>& certificate) {
    httplib::SSLClient client("localhost", port);
    Configure(client, certificate);
    return ResultOf(client.Post(path, body, contentType));
}

namespace {

// Whether nothing listens on the port: another test run on this machine may hold it for a while.
bool PortFree(int port) {
    // The descriptor is a temporary, so the port is released again before this returns and the
    // server can bind it.
    return bool(BindLoopback(port));
}

} // namespace

std::optional<DemoSite> DemoSite::Start(const DemoSiteOptions& options, std::string& error) {
    // Another run may take the port between our look and the server's bind: then wait for it again.
    const auto deadline = std::chrono::steady_clock::now() + options.portTimeout;
    for (;;) {
        // The rounds share one deadline: if the first wait used 50 of 120 s, the next gets at most
        // 70.
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (options.port != 0 &&
            !WaitUntil([&] { return PortFree(options.port); }, std::max(left, std::chrono::milliseconds(0)),
                       "the demo site's port to be free")) {
            error = "port " + std::to_string(options.port) + " stays taken";
            return std::nullopt;
        }
        std::optional<DemoSite> site = StartOnce(options, error);
        // The server's own words reach this search because StartOnce copies its output into error.
        // A failure without them, such as a missing program, returns at once.
        if (site || error.find("cannot listen") == std::string::npos ||
            std::chrono::steady_clock::now() >= deadline)
            return site;
    }
}

std::optional<DemoSite> DemoSite::StartOnce(const DemoSiteOptions& options, std::string& error) {
    auto binary = options.binary ? options.binary : DemoBinary();
    if (!binary) {
        error = "no demo site program (YUNZHAN_DEMO_BINARY)";
        return std::nullopt;
    }
    DemoSite site;
    site.port = options.port;
    site.trusted = options.certificate ? options.certificate : DemoCertificate();
    ProcessSpec spec;
    spec.argv = {binary->string(), "--port", std::to_string(options.port), "--log",
                 (site.folder.Path() / "requests.log").string()};
    // A certificate without its key is not passed to the server, though the probes still trust it.
    if (options.certificate && options.key) {
        spec.argv.insert(spec.argv.end(),
                         {"--cert", options.certificate->string(), "--key", options.key->string()});
    }
    spec.argv.insert(spec.argv.end(), options.extraArguments.begin(), options.extraArguments.end());
    spec.name = "yunzhan-demo";
    spec.logDir = site.folder.Path();
    site.server = Process::Start(spec, error);
    if (!site.server) {
        return std::nullopt;
    }
    Process& server = *site.server;
    // An exit also ends the wait, so a server that dies early is reported without sitting out
    // readyTimeout; the check below tells the two apart.
    auto listening = WaitUntil(
        [&] { return !server.IsRunning() || server.Stdout().find("listening on") != std::string::npos; },
        options.readyTimeout, "the demo site to say \"listening on\"");
    if (!listening || !server.IsRunning()) {
        error = "the demo site did not start: " + server.Stdout() + server.Stderr();
        return std::nullopt;
    }
    if (site.port == 0) {
        // "listening on https://localhost:N"
        const std::string said = server.Stdout();
        const std::size_t colon = said.find(':', said.find("localhost"));
        site.port = colon == std::string::npos ? 0 : std::atoi(said.c_str() + colon + 1);
        if (site.port <= 0) {
            error = "the demo site named no port: " + said;
            return std::nullopt;
        }
    }
    return site;
}

HttpResult DemoSite::Get(const std::string& path) const {
    return HttpsGet(port, path, trusted);
}

HttpResult DemoSite::Post(const std::string& path, const std::string& body,
                          const std::string& contentType) const {
    return HttpsPost(port, path, body, contentType, trusted);
}

std::string DemoSite::Log() const {
    return ReadFile(folder.Path() / "requests.log");
}

} // namespace desktop
