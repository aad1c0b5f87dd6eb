/*
 * Accepts clients on the loopback address and runs each one on its own thread. Start prepares the
 * TLS context, the socket and a stop pipe, and only then launches the accepting thread. AcceptLoop
 * waits on the socket and the pipe together, joins finished connections and starts new ones. Stop
 * writes one byte that AcceptLoop leaves unread, so the pipe stays readable for the streams that
 * were given the same descriptor. The loop joins all connections before it ends, so Stop has to
 * join only the accepting thread.
 */
#include "echo_listener.h"

#include <arpa/inet.h>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <pthread.h>
#include <sys/socket.h>

namespace {

// Enough for a few pages and tests at once; more clients are turned away rather than queued.
constexpr std::size_t maxConnections = 32;

SslContextPtr ServerContext(const std::string& cert, const std::string& key) {
    SslContextPtr context(SSL_CTX_new(TLS_server_method()));
    if (!context || SSL_CTX_set_min_proto_version(context.get(), TLS1_2_VERSION) != 1 ||
        SSL_CTX_use_certificate_chain_file(context.get(), cert.c_str()) != 1 ||
        SSL_CTX_use_PrivateKey_file(context.get(), key.c_str(), SSL_FILETYPE_PEM) != 1 ||
        SSL_CTX_check_private_key(context.get()) != 1) {
        return nullptr;
    }
    return context;
}

UniqueSocket ListeningSocket(int port) {
    UniqueSocket listening(socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
    if (!listening) {
        return listening;
    }
    int yes = 1;
    // Lets a restarted server bind its port while old connections still linger in TIME_WAIT.
    setsockopt(listening.Get(), SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (bind(listening.Get(), reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        listen(listening.Get(), 64) != 0) {
        return UniqueSocket();
    }
    return listening;
}

// Asks the system for the real port, which matters when port 0 was requested. A result of 0 means
// failure.
int BoundPort(int socket) {
    sockaddr_in address{};
    socklen_t length = sizeof address;
    if (getsockname(socket, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        return 0;
    }
    return ntohs(address.sin_port);
}

} // namespace

std::unique_ptr<EchoListener> EchoListener::Start(const EchoListenerOptions& options, SiteState& state) {
    std::unique_ptr<EchoListener> listener(new EchoListener(state, options.limits));
    listener->context = ServerContext(options.cert, options.key);
    listener->listening = ListeningSocket(options.port);
    int stopPipe[2];
    // The pipe comes last in the condition: when an earlier part fails, no raw descriptors are
    // open that would lack an owner.
    if (!listener->context || !listener->listening || pipe2(stopPipe, O_CLOEXEC) != 0) {
        return nullptr;
    }
    listener->stopRead = UniqueSocket(stopPipe[0]);
    listener->stopWrite = UniqueSocket(stopPipe[1]);
    listener->port = BoundPort(listener->listening.Get());
    if (listener->port == 0) {
        return nullptr;
    }
    // Started last because the loop uses the members set above. The raw pointer stays valid since
    // the destructor joins the thread.
    listener->accepting = std::thread([raw = listener.get()] { raw->AcceptLoop(); });
    return listener;
}

void EchoListener::Stop() {
    // True on a second call, and also for a listener that Start gave up before its thread existed.
    if (!accepting.joinable()) {
        return;
    }
    char stop = 1;
    [[maybe_unused]] ssize_t written = write(stopWrite.Get(), &stop, 1);
    accepting.join();
}

void EchoListener::AcceptLoop() {
    // A client gone mid-write must give the writer an error, not end the whole server with SIGPIPE; the
    // connection threads inherit this mask.
    sigset_t pipeSignal;
    sigemptyset(&pipeSignal);
    sigaddset(&pipeSignal, SIGPIPE);
    pthread_sigmask(SIG_BLOCK, &pipeSignal, nullptr);
    for (;;) {
        pollfd ready[2] = {{listening.Get(), POLLIN, 0}, {stopRead.Get(), POLLIN, 0}};
        // After EINTR both revents are still the zeros set above, so the loop simply polls again.
        if (poll(ready, 2, -1) < 0 && errno != EINTR) {
            break;
        }
        if (ready[1].revents != 0) {
            break;
        }
        if (ready[0].revents == 0) {
            continue;
        }
        UniqueSocket client(accept4(listening.Get(), nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC));
        // Finished connections are removed before counting: with 32 entries of which one has
        // ended, the new client still fits. A client over the limit is dropped at the end of this
        // pass.
        Reap(false);
        if (client && connections.size() < maxConnections) {
            StartConnection(std::move(client));
        }
    }
    Reap(true);
}

void EchoListener::StartConnection(UniqueSocket socket) {
    SslPtr ssl(SSL_new(context.get()));
    if (!ssl) {
        return;
    }
    // The flag is shared because the vector may move its entries while the thread still needs the
    // flag. The thread sets it as its last step.
    auto done = std::make_shared<std::atomic<bool>>(false);
    std::thread thread([this, done, socket = std::move(socket), ssl = std::move(ssl)]() mutable {
        TlsStream stream(std::move(socket), std::move(ssl), stopRead.Get());
        ServeEchoConnection(stream, state, limits);
        done->store(true);
    });
    connections.push_back({std::move(thread), std::move(done)});
}

void EchoListener::Reap(bool all) {
    std::erase_if(connections, [all](Connection& connection) {
        if (!all && !connection.done->load()) {
            return false;
        }
        // A std::thread destroyed while joinable would terminate the program, so the join must
        // precede the removal. With `all` set, it waits for connections still running.
        connection.thread.join();
        return true;
    });
}
