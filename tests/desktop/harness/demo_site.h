#pragma once

#include "process.h"
#include "temp_dir.h"

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace desktop {

struct HttpResult {
    int status = 0; // 0 when no answer came
    std::string body;
    std::string error;
};

// A minimal https client for the tests' probes; it trusts `certificate` when given, else any certificate.
HttpResult HttpsGet(int port, const std::string& path,
                    const std::optional<std::filesystem::path>& certificate);
HttpResult HttpsPost(int port, const std::string& path, const std::string& body,
                     const std::string& contentType, const std::optional<std::filesystem::path>& certificate);

struct DemoSiteOptions {
    int port = 8443; // 0: the site takes a free port of its choosing
    // Default: YUNZHAN_DEMO_BINARY.
    std::optional<std::filesystem::path> binary;
    // Default: the site's own certificate (YUNZHAN_DEMO_CERT is trusted for the probes).
    std::optional<std::filesystem::path> certificate;
    std::optional<std::filesystem::path> key;
    std::vector<std::string> extraArguments;
    std::chrono::milliseconds readyTimeout = 10s;
    // How long to wait for the port while another run on this machine holds it.
    std::chrono::milliseconds portTimeout = 120s;
};

// The demo operator site, running for one test: started, awaited until it says it is listening, ended.
class DemoSite {
public:
    static std::optional<DemoSite> Start(const DemoSiteOptions& options, std::string& error);

    int Port() const { return port; }
    std::string Origin() const { return "https://localhost:" + std::to_string(port); }
    HttpResult Get(const std::string& path) const;
    HttpResult Post(const std::string& path, const std::string& body,
                    const std::string& contentType = "application/json") const;
    Process& Server() { return *server; }
    // The site's request log (--log).
    std::string Log() const;

private:
    DemoSite() = default;
    static std::optional<DemoSite> StartOnce(const DemoSiteOptions& options, std::string& error);

    TempDir folder{"yunzhan-demo"};
    int port = 0;
    std::optional<std::filesystem::path> trusted;
    std::optional<Process> server;
};

} // namespace desktop
