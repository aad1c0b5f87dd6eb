#pragma once
// A WebSocket client for the demo echo's tests: raw frames over OpenSSL, trusting only the demo certificate.

#include "demo_server.h"
#include "platform/support/c_handle.h"

#include <openssl/ssl.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

inline constexpr std::string_view rfcKey = "dGhlIHNhbXBsZSBub25jZQ==";

enum Opcode : std::uint8_t {
    Continuation = 0x0,
    Text = 0x1,
    Binary = 0x2,
    Close = 0x8,
    Ping = 0x9,
    Pong = 0xA
};
inline constexpr std::uint8_t fin = 0x80;

// A client frame: `first` is FIN and the opcode; the length says `declared` (the payload's own by default).
inline std::string ClientFrame(std::uint8_t first, std::string_view payload, bool masked = true,
                               std::optional<std::uint64_t> declared = std::nullopt) {
    std::uint64_t length = declared.value_or(payload.size());
    std::string frame(1, static_cast<char>(first));
    char maskBit = masked ? static_cast<char>(0x80) : 0;
    if (length < 126) {
        frame += static_cast<char>(maskBit | static_cast<char>(length));
    } else if (length <= 0xFFFF) {
        frame += static_cast<char>(maskBit | 126);
        frame += static_cast<char>(length >> 8);
        frame += static_cast<char>(length & 0xFF);
    } else {
        frame += static_cast<char>(maskBit | 127);
        for (int shift = 56; shift >= 0; shift -= 8) {
            frame += static_cast<char>((length >> shift) & 0xFF);
        }
    }
    if (!masked) {
        return frame + std::string(payload);
    }
    const char mask[4] = {0x37, static_cast<char>(0xfa), 0x21, 0x3d};
    frame.append(mask, 4);
    for (std::size_t i = 0; i < payload.size(); ++i) {
        frame += static_cast<char>(payload[i] ^ mask[i % 4]);
    }
    return frame;
}

inline std::string CodeBytes(std::uint16_t code) {
    return {static_cast<char>(code >> 8), static_cast<char>(code & 0xFF)};
}

inline std::string UpgradeRequest(std::string_view key, std::string_view path = "/echo") {
    return "GET " + std::string(path) +
           " HTTP/1.1\r\nHost: localhost\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n"
           "Sec-WebSocket-Version: 13\r\nSec-WebSocket-Key: " +
           std::string(key) + "\r\nOrigin: https://localhost\r\n\r\n";
}

struct ServerFrame {
    std::uint8_t first = 0;
    bool masked = false;
    std::uint8_t lengthForm = 0; // the 7-bit length field: the length itself, 126 or 127
    std::string payload;
};

// A TLS client on its own socket, checking the server's certificate for the name localhost.
class WssClient {
public:
    explicit WssClient(int port) {
        context.reset(SSL_CTX_new(TLS_client_method()));
        SSL_CTX_load_verify_locations(context.get(), DEMO_CERT, nullptr);
        SSL_CTX_set_verify(context.get(), SSL_VERIFY_PEER, nullptr);
        socket = platform::UniqueFd(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(static_cast<std::uint16_t>(port));
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (connect(socket.Get(), reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
            return;
        }
        // No single blocking call outlasts this, whatever the server does.
        timeval limit{5, 0};
        setsockopt(socket.Get(), SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
        setsockopt(socket.Get(), SOL_SOCKET, SO_SNDTIMEO, &limit, sizeof limit);
        ssl.reset(SSL_new(context.get()));
        SSL_set_fd(ssl.get(), socket.Get());
        SSL_set_tlsext_host_name(ssl.get(), "localhost");
        SSL_set1_host(ssl.get(), "localhost");
        connected = SSL_connect(ssl.get()) == 1;
    }

    bool connected = false;

    bool Send(std::string_view bytes) {
        return SSL_write(ssl.get(), bytes.data(), static_cast<int>(bytes.size())) ==
               static_cast<int>(bytes.size());
    }

    // The response head, up to its blank line; empty if none came in time.
    std::string ReadHead(Clock::time_point deadline) {
        std::size_t end;
        while ((end = buffer.find("\r\n\r\n")) == std::string::npos) {
            if (!Fill(deadline)) {
                return "";
            }
        }
        std::string head = buffer.substr(0, end + 4);
        buffer.erase(0, end + 4);
        return head;
    }

    // Sends the upgrade for `path` and gives the response head.
    std::string Upgrade(std::string_view key = rfcKey, std::string_view path = "/echo") {
        return Send(UpgradeRequest(key, path)) ? ReadHead(Clock::now() + std::chrono::seconds(5)) : "";
    }

    std::optional<ServerFrame> ReadFrame(Clock::time_point deadline) {
        while (buffer.size() < 2 && Fill(deadline)) {
        }
        if (buffer.size() < 2) {
            return std::nullopt;
        }
        ServerFrame frame;
        frame.first = static_cast<std::uint8_t>(buffer[0]);
        frame.masked = (buffer[1] & 0x80) != 0;
        frame.lengthForm = buffer[1] & 0x7F;
        std::size_t header = frame.lengthForm == 126 ? 4 : frame.lengthForm == 127 ? 10 : 2;
        while (buffer.size() < header && Fill(deadline)) {
        }
        if (buffer.size() < header) {
            return std::nullopt;
        }
        std::uint64_t length = frame.lengthForm;
        if (header > 2) {
            length = 0;
            for (std::size_t i = 2; i < header; ++i) {
                length = (length << 8) | static_cast<std::uint8_t>(buffer[i]);
            }
        }
        std::size_t total = header + (frame.masked ? 4 : 0) + length;
        while (buffer.size() < total && Fill(deadline)) {
        }
        if (buffer.size() < total) {
            return std::nullopt;
        }
        frame.payload = buffer.substr(total - length, length);
        buffer.erase(0, total);
        return frame;
    }

    // Whether the server ended the connection (TLS close or the socket's end) before the deadline.
    bool EndsBefore(Clock::time_point deadline) {
        while (Fill(deadline)) {
            buffer.clear();
        }
        return ended;
    }

private:
    // Reads what arrives next; false at the connection's end or the deadline.
    bool Fill(Clock::time_point deadline) {
        while (SSL_pending(ssl.get()) == 0) {
            auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now()).count();
            if (left <= 0) {
                return false;
            }
            pollfd ready{socket.Get(), POLLIN, 0};
            if (poll(&ready, 1, static_cast<int>(left)) > 0) {
                break;
            }
        }
        char chunk[16384];
        int count = SSL_read(ssl.get(), chunk, sizeof chunk);
        if (count <= 0) {
            ended = true;
            return false;
        }
        buffer.append(chunk, static_cast<std::size_t>(count));
        return true;
    }

    platform::CHandle<SSL_CTX, SSL_CTX_free> context;
    platform::UniqueFd socket;
    platform::CHandle<SSL, SSL_free> ssl; // declared after the socket, so it is freed first
    std::string buffer;
    bool ended = false;
};
