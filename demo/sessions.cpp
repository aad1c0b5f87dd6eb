/*
 * Issues random session tokens, maps them to players in memory, and picks a token out of a Cookie
 * header. Create returns the token for the caller to send as a cookie; on later requests
 * SessionCookieValue extracts it, and Find or Remove looks it up. The mutex guards the map alone,
 * so tokens are drawn before it is taken.
 */
#include "sessions.h"

#include <array>
#include <cstdio>
#include <stdexcept>

#include <openssl/rand.h>

namespace {

std::string RandomToken() {
    std::array<unsigned char, 24> bytes{};
    // bytes starts as zeros, so going on after a failed draw could hand out a predictable token.
    if (RAND_bytes(bytes.data(), static_cast<int>(bytes.size())) != 1) {
        throw std::runtime_error("no random bytes for a session token");
    }
    std::string token;
    for (unsigned char byte : bytes) {
        // Room for two digits and the terminating zero; 24 bytes make a token of 48 characters.
        char hex[3];
        std::snprintf(hex, sizeof hex, "%02x", byte);
        token += hex;
    }
    return token;
}

std::string_view Trim(std::string_view text) {
    while (!text.empty() && text.front() == ' ') {
        text.remove_prefix(1);
    }
    while (!text.empty() && text.back() == ' ') {
        text.remove_suffix(1);
    }
    return text;
}

} // namespace

std::string SessionStore::Create(const std::string& player) {
    std::string token = RandomToken();
    std::lock_guard lock(mutex);
    players[token] = player;
    return token;
}

std::optional<std::string> SessionStore::Find(std::string_view token) const {
    std::lock_guard lock(mutex);
    auto found = players.find(token);
    if (found == players.end()) {
        return std::nullopt;
    }
    // Returns a copy, which stays valid after the lock is released and the session removed.
    return found->second;
}

void SessionStore::Remove(std::string_view token) {
    std::lock_guard lock(mutex);
    auto found = players.find(token);
    if (found != players.end()) {
        players.erase(found);
    }
}

std::optional<std::string> SessionCookieValue(std::string_view cookieHeader) {
    while (!cookieHeader.empty()) {
        std::size_t end = cookieHeader.find(';');
        // For the last pair end is npos, and substr then takes the rest.
        std::string_view pair = Trim(cookieHeader.substr(0, end));
        std::size_t equals = pair.find('=');
        if (equals != std::string_view::npos && Trim(pair.substr(0, equals)) == "session") {
            // The first match wins, even with an empty value, which is returned as "" and not as a
            // missing cookie.
            return std::string(Trim(pair.substr(equals + 1)));
        }
        if (end == std::string_view::npos) {
            break;
        }
        cookieHeader.remove_prefix(end + 1);
    }
    return std::nullopt;
}
