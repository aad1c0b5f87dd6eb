#pragma once
// The opening handshake of a WebSocket (RFC 6455): reading the client's request and answering it.

#include <httplib.h>

#include <optional>
#include <string>
#include <string_view>

namespace websocket {

// The request line and headers of `head` (which ends before the blank line), or nothing if it is not HTTP.
std::optional<httplib::Request> ParseRequestHead(std::string_view head);

// base64(SHA-1(key + the protocol's GUID)): proof to the client that this server read its key.
std::string AcceptValue(std::string_view key);

struct HandshakeAnswer {
    std::string response; // status line, headers and body, as sent
    bool upgraded = false;
};

// 101 for a WebSocket upgrade to `path`, 404 for one to another path, 400 for anything else.
HandshakeAnswer AnswerHandshake(const httplib::Request& request, std::string_view path);

} // namespace websocket
