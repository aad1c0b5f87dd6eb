#pragma once
// Signed-in players by session token. Tokens are random; the store lives as long as the server.

#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

class SessionStore {
public:
    std::string Create(const std::string& player);
    std::optional<std::string> Find(std::string_view token) const;
    void Remove(std::string_view token);

private:
    mutable std::mutex mutex;
    std::map<std::string, std::string, std::less<>> players;
};

// The value of the "session" cookie in a Cookie request header, if the header carries one.
std::optional<std::string> SessionCookieValue(std::string_view cookieHeader);
