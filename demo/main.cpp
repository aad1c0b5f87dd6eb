// yunzhan-demo --port N [--ws-port N --ws-idle S] [--cert F --key F] [--log FILE]: the demo operator site on
// https://127.0.0.1, with a WebSocket echo beside it.

#include "echo_listener.h"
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
    int wsPort = 0;
    int wsIdleSeconds = 60;
};

// Accepts a value only if strtol consumes all of it: "80x" stops at the x and is refused. A number
// too large for long is clamped by strtol and then fails the range test. The bounds passed in must
// fit an int.
std::optional<int> NumberIn(const std::string& value, long lowest, long highest) {
    char* end = nullptr;
    long number = std::strtol(value.c_str(), &end, 10);
    if (value.empty() || *end != '\0' || number < lowest || number > highest) {
        return std::nullopt;
    }
    return static_cast<int>(number);
}

std::optional<Options> ParseOptions(int argc, char** argv) {
    // The build leaves the certificate and its key next to the program.
    std::filesystem::path here = std::filesystem::canonical("/proc/self/exe").parent_path();
    // The values follow the order of the fields in Options, so a change there must be repeated
    // here.
    Options options{8443, (here / "cert.pem").string(), (here / "key.pem").string(), "", 0, 60};
    for (int i = 1; i < argc; ++i) {
        std::string name = argv[i];
        // Each option takes a value, so a name at the very end is an error. When an option is
        // repeated, the last value wins.
        if (i + 1 >= argc) {
            return std::nullopt;
        }
        std::string value = argv[++i];
        // Tried for every option, but a failure counts only in the branches that need a number; a
        // file path simply leaves it empty.
        std::optional<int> number = NumberIn(value, 0, 65535);
        if (name == "--port" || name == "--ws-port") {
            if (!number) {
                return std::nullopt;
            }
            (name == "--port" ? options.port : options.wsPort) = *number;
        } else if (name == "--ws-idle") {
            // With 0 seconds the echo's read deadline would already have passed when the wait
            // begins.
            if (!number || *number == 0) {
                return std::nullopt;
            }
            options.wsIdleSeconds = *number;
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
        std::fprintf(
            stderr,
            "usage: yunzhan-demo [--port N] [--ws-port N] [--ws-idle SECONDS] [--cert FILE --key FILE] "
            "[--log FILE]\n");
        // Status 2 means wrong usage; failures to start return 1.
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
    EchoListenerOptions echoOptions{options->cert, options->key, options->wsPort, {}};
    echoOptions.limits.idle = std::chrono::seconds(options->wsIdleSeconds);
    // Declared after `state`, so it is destroyed first: on an early return its destructor joins
    // the threads that still use the state.
    std::unique_ptr<EchoListener> echo = EchoListener::Start(echoOptions, state);
    if (!echo) {
        std::fprintf(stderr, "yunzhan-demo: cannot listen for WebSockets on 127.0.0.1:%d\n", options->wsPort);
        return 1;
    }
    // With --ws-port 0 the real port is known only now. It is stored before the site serves its
    // first request.
    state.echoPort = echo->Port();
    InstallSiteRoutes(server, state);
    // No SO_REUSEPORT: a second site on a taken port must fail, not share the port's connections.
    server.set_socket_options([](socket_t sock) {
        int yes = 1;
        setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof(yes));
    });

    int port = options->port;
    // Binding happens on this thread, before the serving thread exists, so a taken port can be
    // reported and the program can return normally.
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
        // The serving thread is still joinable and may never finish. Returning would destroy its
        // std::thread object and terminate the program, so the process exits without running
        // destructors.
        std::_Exit(1);
    }
    std::printf("listening on https://localhost:%d\n", port);
    std::printf("echo on wss://localhost:%d/echo\n", state.echoPort);
    // Output to a pipe is buffered, so without the flush a program that waits for these lines
    // would not see them while the server runs.
    std::fflush(stdout);

    int signal = 0;
    // Blocks the main thread until SIGTERM or SIGINT arrives. Both were blocked before the first
    // thread was started, so neither can end the process before it is taken here.
    sigwait(&stopSignals, &signal);
    // Stopping makes listen_after_bind return, which lets the join finish. The echo is stopped
    // next, and `state` outlives both because it is destroyed only when main returns.
    server.stop();
    serving.join();
    echo->Stop();
    return 0;
}
