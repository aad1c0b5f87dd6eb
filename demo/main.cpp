// yunzhan-demo --port N [--cert F --key F] [--log FILE]: the demo operator site on https://127.0.0.1.

#include "site_routes.h"

#include <httplib.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <pthread.h>
#include <string>
#include <thread>

namespace {

struct Options {
    int port = 8443;
    std::string cert;
    std::string key;
    std::string log;
};

std::optional<Options> ParseOptions(int argc, char** argv) {
    // The build leaves the certificate and its key next to the program.
    std::filesystem::path here = std::filesystem::canonical("/proc/self/exe").parent_path();
    Options options{8443, (here / "cert.pem").string(), (here / "key.pem").string(), ""};
    for (int i = 1; i < argc; ++i) {
        std::string name = argv[i];
        if (i + 1 >= argc) {
            return std::nullopt;
        }
        std::string value = argv[++i];
        if (name == "--port") {
            char* end = nullptr;
            long port = std::strtol(value.c_str(), &end, 10);
            if (*end != '\0' || port < 0 || port > 65535) {
                return std::nullopt;
            }
            options.port = static_cast<int>(port);
        } else if (name == "--cert") {
            options.cert = value;
        } else if (name == "--key") {
            options.key = value;
        } else if (name == "--log") {
            options.log = value;
        } else {
            return std::nullopt;
        }
    }
    return options;
}

} // namespace

int main(int argc, char** argv) {
    std::optional<Options> options = ParseOptions(argc, argv);
    if (!options) {
        std::fprintf(stderr, "usage: yunzhan-demo [--port N] [--cert FILE --key FILE] [--log FILE]\n");
        return 2;
    }

    // Signals are taken by sigwait below; every server thread inherits the blocked mask.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGTERM);
    sigaddset(&stopSignals, SIGINT);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);

    httplib::SSLServer server(options->cert.c_str(), options->key.c_str());
    if (!server.is_valid()) {
        std::fprintf(stderr, "yunzhan-demo: cannot use the certificate %s with the key %s\n",
                     options->cert.c_str(), options->key.c_str());
        return 1;
    }
    SiteState state(options->log);
    InstallSiteRoutes(server, state);
    // No SO_REUSEPORT: a second site on a taken port must fail, not share the port's connections.
    server.set_socket_options([](socket_t sock) {
        int yes = 1;
        setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof(yes));
    });

    int port = options->port;
    if (port == 0) {
        port = server.bind_to_any_port("127.0.0.1");
    } else if (!server.bind_to_port("127.0.0.1", port)) {
        port = -1;
    }
    if (port <= 0) {
        std::fprintf(stderr, "yunzhan-demo: cannot listen on 127.0.0.1:%d\n", options->port);
        return 1;
    }
    std::thread serving([&server] { server.listen_after_bind(); });
    // A stop before the accept loop runs would be lost, so the line waits until it runs.
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!server.is_running() && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    if (!server.is_running()) {
        std::fprintf(stderr, "yunzhan-demo: the server did not start\n");
        std::_Exit(1);
    }
    std::printf("listening on https://localhost:%d\n", port);
    std::fflush(stdout);

    int signal = 0;
    sigwait(&stopSignals, &signal);
    server.stop();
    serving.join();
    return 0;
}
