/*
 * Parses a request head into an httplib request, then decides whether it opens a WebSocket and
 * builds the full response text. Parsing checks only the shape of the request line and headers;
 * the WebSocket rules are applied afterwards by AnswerHandshake. The two are separate, so a
 * well-formed request that is no upgrade still gets an HTTP answer rather than a parse failure.
 */
#include "websocket_handshake.h"

#include <openssl/evp.h>
#include <openssl/sha.h>

#include <algorithm>
#include <cctype>

namespace websocket {

namespace {

std::string Trim(std::string_view text) {
    std::size_t first = text.find_first_not_of(" \t");
    std::size_t last = text.find_last_not_of(" \t");
    // Text that is empty or all blanks has no first character to keep, so the subtraction is never
    // reached with npos.
    return first == std::string_view::npos ? "" : std::string(text.substr(first, last - first + 1));
}

std::string Lower(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
    return text;
}

// Connection and Upgrade are comma-separated lists (Firefox sends "keep-alive, Upgrade").
bool HasToken(const std::string& list, std::string_view token) {
    std::string lowered = Lower(list);
    std::size_t start = 0;
    while (start <= lowered.size()) {
        // Without a further comma the item runs to the end; `start` then becomes size + 1 and ends
        // the loop.
        std::size_t comma = std::min(lowered.find(',', start), lowered.size());
        if (Trim(std::string_view(lowered).substr(start, comma - start)) == token) {
            return true;
        }
        start = comma + 1;
    }
    return false;
}

// The key is 16 random bytes in base64: 22 characters and "==".
bool IsValidKey(const std::string& key) {
    auto isBase64 = [](unsigned char c) { return std::isalnum(c) || c == '+' || c == '/'; };
    // The length test comes first, so `end() - 2` stays within the string.
    return key.size() == 24 && key.ends_with("==") && std::all_of(key.begin(), key.end() - 2, isBase64);
}

// The body is measured for Content-Length, so its text can change freely. The version header tells
// a client which protocol version to use.
std::string Refusal(int status, const char* reason, const char* body) {
    return "HTTP/1.1 " + std::to_string(status) + " " + reason +
           "\r\nContent-Type: text/plain; charset=utf-8\r\nContent-Length: " +
           std::to_string(std::char_traits<char>::length(body)) +
           "\r\nSec-WebSocket-Version: 13\r\nConnection: close\r\n\r\n" + body;
}

} // namespace

std::optional<httplib::Request> ParseRequestHead(std::string_view head) {
    // Without a line break the whole head is the request line, and the header loop below does not
    // run.
    std::size_t lineEnd = std::min(head.find("\r\n"), head.size());
    std::string_view requestLine = head.substr(0, lineEnd);
    std::size_t firstSpace = requestLine.find(' ');
    std::size_t lastSpace = requestLine.rfind(' ');
    // One space or none is refused, since the method, target and version need two separators. In
    // "GET /echo?x=1 HTTP/1.1" the spaces are at 3 and 13, giving the target "/echo?x=1" and the
    // path "/echo".
    if (firstSpace == std::string_view::npos || lastSpace == firstSpace ||
        !requestLine.substr(lastSpace + 1).starts_with("HTTP/1.")) {
        return std::nullopt;
    }
    httplib::Request request;
    request.method = std::string(requestLine.substr(0, firstSpace));
    request.version = std::string(requestLine.substr(lastSpace + 1));
    request.target = std::string(requestLine.substr(firstSpace + 1, lastSpace - firstSpace - 1));
    request.path = request.target.substr(0, request.target.find('?'));
    for (std::size_t at = lineEnd + 2; at < head.size();) {
        std::size_t end = std::min(head.find("\r\n", at), head.size());
        std::string_view line = head.substr(at, end - at);
        std::size_t colon = line.find(':');
        // A line without a colon or with an empty name rejects the whole head, which also rules
        // out a continuation line that has no colon.
        if (colon == std::string_view::npos || colon == 0) {
            return std::nullopt;
        }
        request.headers.emplace(std::string(line.substr(0, colon)), Trim(line.substr(colon + 1)));
        at = end + 2;
    }
    return request;
}

std::string AcceptValue(std::string_view key) {
    std::string keyed = std::string(key) + "258EAFA5-E914-47DA-95CA-C5AB0DC85B11";
    unsigned char digest[SHA_DIGEST_LENGTH];
    SHA1(reinterpret_cast<const unsigned char*>(keyed.data()), keyed.size(), digest);
    // Base64 turns 20 digest bytes into 4 * 7 = 28 characters; the extra byte holds the NUL that
    // EVP_EncodeBlock writes but leaves out of its returned length.
    unsigned char encoded[4 * ((SHA_DIGEST_LENGTH + 2) / 3) + 1];
    int length = EVP_EncodeBlock(encoded, digest, SHA_DIGEST_LENGTH);
    return std::string(reinterpret_cast<const char*>(encoded), static_cast<std::size_t>(length));
}

HandshakeAnswer AnswerHandshake(const httplib::Request& request, std::string_view path) {
    std::string key = request.get_header_value("Sec-WebSocket-Key");
    // A missing header reads as an empty string and so fails its test. The version must be exactly
    // HTTP/1.1, though the parser lets any "HTTP/1." through.
    bool isUpgrade = request.method == "GET" && request.version == "HTTP/1.1" &&
                     HasToken(request.get_header_value("Upgrade"), "websocket") &&
                     HasToken(request.get_header_value("Connection"), "upgrade") &&
                     request.get_header_value("Sec-WebSocket-Version") == "13" && IsValidKey(key);
    if (!isUpgrade) {
        return {Refusal(400, "Bad Request", "a WebSocket upgrade, version 13, is expected here\n"), false};
    }
    // The path is compared without its query, and only once the request is known to be an upgrade.
    if (request.path != path) {
        return {Refusal(404, "Not Found", "no WebSocket at this path\n"), false};
    }
    return {"HTTP/1.1 101 Switching Protocols\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n"
            "Sec-WebSocket-Accept: " +
                AcceptValue(key) + "\r\n\r\n",
            true};
}

} // namespace websocket
