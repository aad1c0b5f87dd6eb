/*
 * Registers one GET route that serves a small HTML page to requests carrying the right HTTP Basic
 * credentials and answers 401 to the rest. The expected Authorization value is built for each
 * request and compared as a whole string, so nothing is decoded and no sign-in state is kept.
 */
#include "page_rights_routes.h"

#include <httplib.h>

#include <string>

namespace {

// "Basic " and base64 of user:password, as a browser sends it.
std::string BasicCredentials(const std::string& user, const std::string& password) {
    static const char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    const std::string plain = user + ":" + password;
    std::string encoded;
    // Each round packs up to three bytes into 24 bits and cuts them into four 6-bit indexes. For
    // "a:b" the bytes 61 3A 62 give 24, 19, 41 and 34, which is "YTpi"; a missing byte shows as
    // '='.
    for (std::size_t i = 0; i < plain.size(); i += 3) {
        unsigned chunk = unsigned(static_cast<unsigned char>(plain[i])) << 16;
        if (i + 1 < plain.size())
            chunk |= unsigned(static_cast<unsigned char>(plain[i + 1])) << 8;
        if (i + 2 < plain.size())
            chunk |= unsigned(static_cast<unsigned char>(plain[i + 2]));
        encoded += alphabet[(chunk >> 18) & 63];
        encoded += alphabet[(chunk >> 12) & 63];
        encoded += i + 1 < plain.size() ? alphabet[(chunk >> 6) & 63] : '=';
        encoded += i + 2 < plain.size() ? alphabet[chunk & 63] : '=';
    }
    return "Basic " + encoded;
}

} // namespace

void InstallPageRightsRoutes(httplib::Server& server) {
    server.Get("/test/members/", [](const httplib::Request& request, httplib::Response& response) {
        response.set_header("Cache-Control", "no-store");
        if (request.get_header_value("Authorization") != BasicCredentials(membersUser, membersPassword)) {
            response.status = 401;
            // This header is what makes a browser ask for a name and password instead of just
            // showing the 401 text.
            response.set_header("WWW-Authenticate", "Basic realm=\"members\"");
            response.set_content("sign in first", "text/plain; charset=utf-8");
            return;
        }
        response.set_content(
            "<!DOCTYPE html><html lang=\"zh\"><head><meta charset=\"utf-8\"><title>members</title>"
            "<script src=\"/common/probe.js\"></script></head><body><p>欢迎</p></body></html>",
            "text/html; charset=utf-8");
    });
}
