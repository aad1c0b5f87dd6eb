/*
 * Answers the demo site's requests: sign-in and sign-out, a game page filled in for the player,
 * embedded static files, and probe endpoints that store what pages report. InstallSiteRoutes wires
 * it together: a pre-routing handler records requests outside /probe/, then httplib tries the
 * routes in the order they were registered, down to the catch-all for static files. Handlers share
 * one SiteState, captured by reference, so it must outlive the server. The session cookie links
 * requests to a player: Login sets it, Me and GamePage look it up, and Logout ends it.
 */
#include "site_routes.h"

#include "download_routes.h"

#include "embedded_site.h"
#include "json_writer.h"
#include "page_rights_routes.h"
#include "request_fields.h"

#include <httplib.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>

namespace {

// A month: the player stays signed in across restarts of the browser.
constexpr int sessionMaxAgeSeconds = 30 * 24 * 3600;

// Tells a request without the cookie ("none") from one whose token the store does not know
// ("invalid"), as after a sign-out or a restart of the server, which empties the store.
std::string SessionStatus(const httplib::Request& request, const SessionStore& sessions) {
    std::optional<std::string> token = SessionCookieValue(request.get_header_value("Cookie"));
    if (!token) {
        return "none";
    }
    return sessions.Find(*token) ? "valid" : "invalid";
}

// Empty both without a cookie and with an unknown token; callers treat the two alike, as signed
// out.
std::optional<std::string> SignedInPlayer(const httplib::Request& request, const SessionStore& sessions) {
    std::optional<std::string> token = SessionCookieValue(request.get_header_value("Cookie"));
    return token ? sessions.Find(*token) : std::nullopt;
}

// Goes by the headers because the pre-routing handler runs before httplib reads the body. A
// chunked body announces no length, so its header alone counts; a missing Content-Length is an
// empty string, which atoll reads as 0.
bool RequestHasBody(const httplib::Request& request) {
    if (request.get_header_value("Transfer-Encoding").find("chunked") != std::string::npos) {
        return true;
    }
    return std::atoll(request.get_header_value("Content-Length").c_str()) > 0;
}

// Cut from the raw target instead of rebuilt from the parsed parameters, so order and
// percent-encoding stay as sent: "/game?server=2" gives "server=2".
std::string QueryOf(const httplib::Request& request) {
    std::size_t question = request.target.find('?');
    return question == std::string::npos ? "" : request.target.substr(question + 1);
}

// Covers both kinds of quote, so the result fits attribute values as well as text. Working
// character by character into a new string keeps the '&' of a finished entity from being escaped
// again.
std::string HtmlEscape(std::string_view text) {
    std::string escaped;
    for (char c : text) {
        switch (c) {
        case '&':
            escaped += "&amp;";
            break;
        case '<':
            escaped += "&lt;";
            break;
        case '>':
            escaped += "&gt;";
            break;
        case '"':
            escaped += "&quot;";
            break;
        case '\'':
            escaped += "&#39;";
            break;
        default:
            escaped += c;
        }
    }
    return escaped;
}

// The search resumes behind the inserted text, so a replacement that contains the searched text is
// not replaced again. The searched text must not be empty, since an empty one matches everywhere
// and the loop would not end.
void ReplaceAll(std::string& text, std::string_view from, std::string_view to) {
    for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) {
        text.replace(at, from.size(), to);
    }
}

// Servers are numbered; anything else goes to the first.
std::string ServerNumber(const std::string& value) {
    // One to three digits pass: "12" stays, while "", "1234" and "2x" become "1". The result is
    // digits alone, so callers put it into addresses and HTML without escaping.
    bool digits = !value.empty() && value.size() < 4 &&
                  std::all_of(value.begin(), value.end(), [](unsigned char c) { return std::isdigit(c); });
    return digits ? value : "1";
}

std::string TrimSpaces(const std::string& text) {
    std::size_t first = text.find_first_not_of(" \t\r\n");
    std::size_t last = text.find_last_not_of(" \t\r\n");
    return first == std::string::npos ? "" : text.substr(first, last - first + 1);
}

// A missing field and an empty one look the same to the caller; ProbeRecord needs the difference
// and searches the map itself.
std::string FieldOf(const RequestFields& fields, const std::string& name) {
    auto found = fields.find(name);
    return found == fields.end() ? "" : found->second;
}

void SendJson(httplib::Response& response, const std::string& json, int status = 200) {
    response.status = status;
    response.set_header("Cache-Control", "no-store");
    response.set_content(json, "application/json; charset=utf-8");
}

void Login(const httplib::Request& request, httplib::Response& response, SiteState& state) {
    RequestFields fields = FieldsOf(request);
    std::string account = TrimSpaces(FieldOf(fields, "account"));
    // Any account that is not blank is taken as the player's name; a blank one gets 400 before a
    // session is created.
    if (account.empty()) {
        SendJson(response, JsonObject().Add("ok", false).Add("error", "请输入账号").Text(), 400);
        return;
    }
    std::string server = ServerNumber(FieldOf(fields, "server"));
    std::string token = state.sessions.Create(account);
    // HttpOnly hides the token from page scripts, and Secure keeps it off unencrypted connections.
    // The token is hex, so it needs no quoting here.
    response.set_header("Set-Cookie", "session=" + token +
                                          "; Path=/; Max-Age=" + std::to_string(sessionMaxAgeSeconds) +
                                          "; HttpOnly; Secure; SameSite=Lax");
    std::string game = state.GameAddress();
    // An address set for benchmarks replaces the whole path, so the chosen server is then found
    // only in the answer's "server" field.
    if (game.empty()) {
        game = "/game/?server=" + server + "&client=1";
    }
    SendJson(
        response,
        JsonObject().Add("ok", true).Add("player", account).Add("server", server).Add("game", game).Text());
}

void Logout(const httplib::Request& request, httplib::Response& response, SiteState& state) {
    // Removing the session on the server makes the token worthless even if the browser keeps its
    // cookie.
    if (std::optional<std::string> token = SessionCookieValue(request.get_header_value("Cookie"))) {
        state.sessions.Remove(*token);
    }
    // The name and path must match those Login set, or the browser would keep the old cookie
    // beside this one; Max-Age=0 drops it at once.
    response.set_header("Set-Cookie", "session=; Path=/; Max-Age=0; HttpOnly; Secure; SameSite=Lax");
    SendJson(response, JsonObject().Add("ok", true).Text());
}

// Being signed out is not an error here: the answer is still 200, with signedIn false and no
// player.
void Me(const httplib::Request& request, httplib::Response& response, SiteState& state) {
    std::optional<std::string> player = SignedInPlayer(request, state.sessions);
    JsonObject me;
    me.Add("signedIn", player.has_value());
    if (player) {
        me.Add("player", *player);
    }
    SendJson(response, me.Text());
}

// The game page names the player on the server side, so it is right before any script runs.
void GamePage(const httplib::Request& request, httplib::Response& response, SiteState& state) {
    std::optional<SiteFile> page = FindSiteFile("/game/index.html");
    std::optional<std::string> player = SignedInPlayer(request, state.sessions);
    std::string html(page->content);
    // The name is text the player typed at sign-in, so it is escaped before it enters the page.
    ReplaceAll(html, "{{PLAYER}}", HtmlEscape(player ? *player : "未登录"));
    ReplaceAll(html, "{{SIGNED_IN}}", player ? "true" : "false");
    ReplaceAll(html, "{{SERVER}}", ServerNumber(request.get_param_value("server")));
    // The page differs by player and session, so a stored copy could show the wrong name.
    response.set_header("Cache-Control", "no-store");
    response.set_content(html, page->mimeType.c_str());
}

// Pages must reach the server every time (tests count requests); the games' assets and the engine one of them
// runs on are meant to be cached, so tests can see whether a cache kept them.
bool IsCachedAsset(std::string_view path) {
    // "/game/assets/a.js" counts as cached; "/game/assets/index.html" is a page and does not.
    return (path.starts_with("/game/assets/") || path.starts_with("/engine/")) && !path.ends_with(".html");
}

void StaticFile(const httplib::Request& request, httplib::Response& response) {
    std::string path = request.path;
    if (path.ends_with("/")) {
        // A path ending in a slash means the folder's index page: "/a/" looks up "/a/index.html".
        path += "index.html";
    }
    std::optional<SiteFile> file = FindSiteFile(path);
    if (!file) {
        response.status = 404;
        response.set_content("not found", "text/plain; charset=utf-8");
        return;
    }
    response.set_header("ETag", file->etag);
    // Pages carry an ETag too, but leave here before If-None-Match is looked at, so they are sent
    // in full each time.
    if (!IsCachedAsset(path)) {
        response.set_header("Cache-Control", "no-store");
        response.set_content(std::string(file->content), file->mimeType.c_str());
        return;
    }
    response.set_header("Cache-Control", "public, max-age=604800");
    // For a week (604800 seconds) a cache may use its copy without asking. When it does ask and
    // its tag equals the current one, 304 without a body tells it to keep that copy.
    if (request.get_header_value("If-None-Match") == file->etag) {
        response.status = 304;
        return;
    }
    response.set_content(std::string(file->content), file->mimeType.c_str());
}

// OptionalNumber: only in the records of pages that send it, null when sent empty.
enum class FieldType { Text, Number, Flag, OptionalNumber };

// The name serves both as the form field to look for and as the key in the stored record.
struct ProbeField {
    const char* name;
    FieldType type;
};

// The name is the last part of the /probe/ path and also the list's key in ProbeStore, so posting
// and reading meet in the same list.
struct ProbeKind {
    const char* name;
    std::vector<ProbeField> fields;
};

// What each page reports, as form fields; the server adds its own receive time.
const std::vector<ProbeKind>& ProbeKinds() {
    // Static because the routes hold references to these entries for as long as the server runs.
    // InstallProbes walks this list, so a new entry gets its POST and GET routes without further
    // code.
    static const std::vector<ProbeKind> kinds = {
        {"external",
         {{"page", FieldType::Text},
          {"frame", FieldType::Flag},
          {"type", FieldType::Text},
          {"value", FieldType::Text},
          {"error", FieldType::Text}}},
        {"fps", {{"page", FieldType::Text}, {"n", FieldType::Number}, {"fps", FieldType::Number}}},
        {"load", {{"page", FieldType::Text}, {"perfNow", FieldType::Number}, {"dateNow", FieldType::Number}}},
        {"keys", {{"page", FieldType::Text}, {"key", FieldType::Text}}},
        {"events",
         {{"page", FieldType::Text},
          {"event", FieldType::Text},
          {"value", FieldType::Text},
          {"local", FieldType::OptionalNumber},
          {"indexed", FieldType::OptionalNumber},
          {"best", FieldType::OptionalNumber}}},
    };
    return kinds;
}

// A number the page sent, or null when it sent none or something else.
void AddNumber(JsonObject& record, const char* name, const std::string& value) {
    char* end = nullptr;
    double number = std::strtod(value.c_str(), &end);
    // strtod stops at the first character it cannot use, so end must have reached the terminating
    // zero: "59.9" is a number, "59.9fps" becomes null. An empty value needs its own test, as end
    // points at the zero there too.
    if (value.empty() || *end != '\0') {
        record.AddRaw(name, "null");
        return;
    }
    record.Add(name, number);
}

// Follows the kind's field list, not what was sent: unknown fields are dropped, a missing text
// becomes "", a missing number null and a missing flag false. Readers can therefore count on the
// keys, apart from the optional numbers.
std::string ProbeRecord(const ProbeKind& kind, const httplib::Request& request) {
    RequestFields fields = FieldsOf(request);
    JsonObject record;
    for (const ProbeField& field : kind.fields) {
        auto sent = fields.find(field.name);
        std::string value = sent == fields.end() ? "" : sent->second;
        switch (field.type) {
        case FieldType::Text:
            record.Add(field.name, value);
            break;
        case FieldType::Number:
            AddNumber(record, field.name, value);
            break;
        case FieldType::Flag:
            record.Add(field.name, value == "1" || value == "true");
            break;
        case FieldType::OptionalNumber:
            // value is empty both for a missing field and for one sent empty, so the lookup itself
            // decides: "best=" stores null, while leaving best out adds no key.
            if (sent != fields.end()) {
                AddNumber(record, field.name, value);
            }
            break;
        }
    }
    record.Add("time", NowMilliseconds());
    return record.Text();
}

void InstallProbes(httplib::Server& server, SiteState& state) {
    for (const ProbeKind& kind : ProbeKinds()) {
        std::string path = std::string("/probe/") + kind.name;
        // Capturing kind by reference works because it refers to an entry of the static list,
        // which outlasts the loop.
        server.Post(path, [&state, &kind](const httplib::Request& request, httplib::Response& response) {
            state.probes.Add(kind.name, ProbeRecord(kind, request));
            SendJson(response, JsonObject().Add("ok", true).Text());
        });
        server.Get(path, [&state, &kind](const httplib::Request&, httplib::Response& response) {
            SendJson(response, state.probes.ListJson(kind.name));
        });
    }
    // The server's own records: every request, and what the WebSocket echo saw.
    for (const char* kind : {"requests", "echo"}) {
        // kind is captured by value here: the loop's pointer goes away, but the literal it points
        // to stays.
        server.Get(std::string("/probe/") + kind,
                   [&state, kind](const httplib::Request&, httplib::Response& response) {
                       SendJson(response, state.probes.ListJson(kind));
                   });
    }
    server.Post("/probe/reset", [&state](const httplib::Request&, httplib::Response& response) {
        state.probes.Reset();
        SendJson(response, JsonObject().Add("ok", true).Text());
    });
}

// Benchmarks open their pages in the launcher's game window by having sign-in send the player there.
void SetGameAddress(const httplib::Request& request, httplib::Response& response, SiteState& state) {
    // A request without an address reads as empty, passes the check below and brings back the game
    // page. A leading "//" is refused because browsers read what follows as another host.
    std::string address = FieldOf(FieldsOf(request), "address");
    // Same-origin paths only, so the answer stays an address on this site.
    if (!address.empty() && (!address.starts_with("/") || address.starts_with("//"))) {
        SendJson(response, JsonObject().Add("ok", false).Add("error", "address must be a path").Text(), 400);
        return;
    }
    state.SetGameAddress(address);
    SendJson(response, JsonObject().Add("ok", true).Text());
}

void EchoPort(const httplib::Request&, httplib::Response& response, SiteState& state) {
    SendJson(response, JsonObject().Add("port", double(state.echoPort)).Text());
}

} // namespace

void RecordRequest(const httplib::Request& request, SiteState& state) {
    // Taken before any route runs, so it shows what the request arrived with: a first sign-in is
    // recorded as "none". The record holds this status and not the token.
    std::string status = SessionStatus(request, state.sessions);
    JsonObject record;
    record.Add("method", request.method)
        .Add("path", request.path)
        .Add("query", QueryOf(request))
        .Add("body", RequestHasBody(request))
        .Add("cookie", status != "none")
        .Add("session", status)
        // A request a cache sends to check what it holds, rather than a fetch of the whole file.
        .Add("conditional", request.has_header("If-None-Match") || request.has_header("If-Modified-Since"))
        .Add("time", NowMilliseconds());
    state.probes.Add("requests", record.Text());
}

void InstallSiteRoutes(httplib::Server& server, SiteState& state) {
    // Reading the probes is not one of the requests the tests look for.
    server.set_pre_routing_handler([&state](const httplib::Request& request, httplib::Response&) {
        if (!request.path.starts_with("/probe/")) {
            RecordRequest(request, state);
        }
        // Unhandled lets httplib go on to the routes; Handled would end the request here.
        return httplib::Server::HandlerResponse::Unhandled;
    });

    // Wraps a plain function as an httplib handler. The function pointer is copied, since the
    // parameter is gone once withState returns, while state is shared by reference.
    auto withState = [&state](void (*handler)(const httplib::Request&, httplib::Response&, SiteState&)) {
        return [&state, handler](const httplib::Request& request, httplib::Response& response) {
            handler(request, response, state);
        };
    };
    server.Post("/api/login", withState(Login));
    server.Post("/api/logout", withState(Logout));
    server.Get("/api/me", withState(Me));
    server.Get("/api/echo", withState(EchoPort));
    server.Post("/bench/game-address", withState(SetGameAddress));
    server.Get("/game/", withState(GamePage));
    server.Post("/game/", withState(GamePage));
    // Without this route the catch-all would send the embedded file with its {{PLAYER}} marks
    // still in it.
    server.Get("/game/index.html", withState(GamePage));
    InstallProbes(server, state);
    InstallPageRightsRoutes(server);
    InstallDownloadRoutes(server, state);

    server.Get("/test/blocked", [](const httplib::Request&, httplib::Response& response) {
        response.set_header("Cache-Control", "no-store");
        response.set_content("blocked", "text/plain; charset=utf-8");
    });
    server.Get("/", [](const httplib::Request&, httplib::Response& response) {
        response.set_redirect("/hsr/index.php");
    });
    server.Get("/game", [](const httplib::Request& request, httplib::Response& response) {
        std::string query = QueryOf(request);
        // A redirect does not carry the query over by itself, so it is added again:
        // "/game?server=2" leads to "/game/?server=2".
        response.set_redirect(query.empty() ? "/game/" : "/game/?" + query);
    });
    // Matches every path, and httplib takes the first GET route that fits, so this must stay last
    // or it would answer for the routes registered after it.
    server.Get(".*", StaticFile);
}
