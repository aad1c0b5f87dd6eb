// The demo operator site as the browser tests use it: a real server process spoken to over https.

#include "demo_server.h"

#include <gtest/gtest.h>
#include <httplib.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <poll.h>
#include <sstream>
#include <string>
#include <string_view>
#include <sys/wait.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace {

// GoogleTest builds a new fixture for each test, so each one talks to its own server process and
// no session, request log or game address carries over from another test. The client is declared
// after the server and is therefore destroyed first, while the process is still there.
class DemoSiteTest : public testing::Test {
protected:
    void SetUp() override {
        // A fatal failure in SetUp skips the test body, so no test goes on to use the null client.
        ASSERT_GT(server.port, 0) << "the demo server did not report its port";
        client = server.Client();
    }

    // Signs in and gives the session token from the Set-Cookie header.
    std::string SignIn(const std::string& account) {
        auto result = client->Post("/api/login", httplib::Params{{"account", account}, {"server", "3"}});
        // EXPECT, because ASSERT returns without a value and cannot be used in a function that
        // gives a string. The lines below therefore have to cope with a missing result.
        EXPECT_TRUE(result) << httplib::to_string(result.error());
        std::string cookie = result ? result->get_header_value("Set-Cookie") : "";
        std::size_t end = cookie.find(';');
        // "session=" is 8 characters long: in "session=abc; Path=/" the semicolon is at 11, so 11
        // - 8 = 3 characters are taken, "abc". With no semicolon the count is still huge and
        // substr takes the rest. A missing or different cookie gives an empty token.
        return cookie.starts_with("session=") ? cookie.substr(8, end - 8) : "";
    }

    // Gives the body whatever the status is. A failed transfer gives a placeholder text, which
    // makes a search for expected text fail with a readable message; a check that some text is
    // absent would pass on it, so pair such a check with one for text that must be there.
    std::string Body(const std::string& path, const httplib::Headers& headers = {}) {
        auto result = client->Get(path.c_str(), headers);
        return result ? result->body : "(no response)";
    }

    DemoServer server;
    std::unique_ptr<httplib::SSLClient> client;
};

TEST_F(DemoSiteTest, SignInSetsAPersistentHttpOnlySecureSessionCookie) {
    auto result = client->Post("/api/login",
                               httplib::Params{{"account", "寒石客"}, {"password", "x"}, {"server", "3"}});
    ASSERT_TRUE(result);
    EXPECT_EQ(result->status, 200);
    EXPECT_NE(result->body.find(R"("game":"/game/?server=3&client=1")"), std::string::npos) << result->body;
    EXPECT_NE(result->body.find(R"("player":"寒石客")"), std::string::npos) << result->body;

    std::string cookie = result->get_header_value("Set-Cookie");
    ASSERT_TRUE(cookie.starts_with("session=")) << cookie;
    // The same cut as in SignIn, made here on the raw header because the attributes after the
    // token are checked too.
    std::string token = cookie.substr(8, cookie.find(';') - 8);
    EXPECT_EQ(token.size(), 48u) << cookie;
    // The leading "; " ties each match to the start of an attribute. The age is in seconds: 30
    // days * 86400 = 2592000.
    for (const char* flag : {"; HttpOnly", "; Secure", "; SameSite=Lax", "; Path=/", "; Max-Age=2592000"}) {
        EXPECT_NE(cookie.find(flag), std::string::npos) << flag << " missing from " << cookie;
    }
    // The account is the same as above, so a token derived from the account alone would fail here.
    EXPECT_NE(SignIn("寒石客"), token) << "each sign-in gets its own random token";
}

TEST_F(DemoSiteTest, SignInTakesAFormOrAJsonBody) {
    struct Case {
        const char* body;
        const char* contentType;
        const char* answer;
    };
    const Case cases[] = {
        {"account=%E5%AF%92%E7%9F%B3&server=1", "application/x-www-form-urlencoded",
         R"("player":"寒石","server":"1","game":"/game/?server=1&client=1")"},
        {R"({"account":"\u5bd2\u77f3 \"A\"","password":"p","server":2})", "application/json",
         R"("player":"寒石 \"A\"","server":"2","game":"/game/?server=2&client=1")"},
        {R"({"account":"栈","server":"x&y"})", "application/json; charset=utf-8",
         R"("player":"栈","server":"1","game":"/game/?server=1&client=1")"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.body);
        auto result = client->Post("/api/login", c.body, c.contentType);
        ASSERT_TRUE(result);
        EXPECT_EQ(result->status, 200);
        EXPECT_NE(result->body.find(c.answer), std::string::npos) << result->body;
        EXPECT_TRUE(result->get_header_value("Set-Cookie").starts_with("session="));
    }
}

// The address is set with one request and seen through the next sign-in. "//elsewhere.example" is
// there because it starts with a slash like a local path, yet a browser reads it as another host.
// The empty address is accepted and brings back the default.
TEST_F(DemoSiteTest, BenchmarksChooseWhereSignInSendsThePlayer) {
    struct Case {
        const char* address;
        int status;
        const char* game;
    };
    // Each case leaves the address the previous accepted one set, so a refused one must not change it.
    const Case cases[] = {
        {"/bench/canvas.html?n=8000&client=1", 200, R"("game":"/bench/canvas.html?n=8000&client=1")"},
        {"/engine/?client=1", 200, R"("game":"/engine/?client=1")"},
        {"https://elsewhere.example/?client=1", 400, R"("game":"/engine/?client=1")"},
        {"//elsewhere.example/?client=1", 400, R"("game":"/engine/?client=1")"},
        {"", 200, R"("game":"/game/?server=3&client=1")"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.address);
        auto set = client->Post("/bench/game-address", httplib::Params{{"address", c.address}});
        ASSERT_TRUE(set);
        EXPECT_EQ(set->status, c.status);
        // Server 3 shows up only in the default address of the last case; the addresses set before
        // it come back exactly as they were posted.
        auto result = client->Post("/api/login", httplib::Params{{"account", "寒石"}, {"server", "3"}});
        ASSERT_TRUE(result);
        EXPECT_NE(result->body.find(c.game), std::string::npos) << result->body;
    }
}

TEST_F(DemoSiteTest, SignInWithoutAnAccountIsRefusedAndSetsNoCookie) {
    struct Case {
        const char* body;
        const char* contentType;
    };
    // An empty account, one of only a space and a tab (%20%09), a missing field, a JSON null and
    // JSON cut off inside a string are all answered alike, with 400 and "ok":false.
    const Case cases[] = {
        {"account=&password=x", "application/x-www-form-urlencoded"},
        {"account=%20%09", "application/x-www-form-urlencoded"},
        {"password=x", "application/x-www-form-urlencoded"},
        {R"({"account":null})", "application/json"},
        {R"({"account":"unterminated)", "application/json"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.body);
        auto result = client->Post("/api/login", c.body, c.contentType);
        ASSERT_TRUE(result);
        EXPECT_EQ(result->status, 400);
        // The status alone would not show a session handed out along with the refusal.
        EXPECT_FALSE(result->has_header("Set-Cookie"));
        EXPECT_NE(result->body.find(R"("ok":false)"), std::string::npos);
    }
}

TEST_F(DemoSiteTest, GamePageNamesThePlayerOnlyWithAValidSession) {
    std::string token = SignIn("云栈行者");
    // The client keeps no cookies between requests, so this second sign-in does not replace the
    // first: both tokens stay usable, and a request carries only the cookie passed to it.
    std::string loggedOut = SignIn("<b>离开</b>");
    ASSERT_TRUE(client->Post("/api/logout", {{"Cookie", "session=" + loggedOut}}, "", "text/plain"));

    struct Case {
        const char* what;
        std::string cookie;
        const char* shown;
        bool signedIn;
    };
    // The valid case puts another cookie in front, so the server has to find session within the
    // list instead of at the start of the header. The signed-out token was valid once, unlike the
    // unknown one, and shows that logout ends the session on the server.
    const Case cases[] = {
        {"valid session", "theme=dark; session=" + token, "云栈行者", true},
        {"no cookie", "", "未登录", false},
        {"unknown token", "session=0123456789abcdef", "未登录", false},
        {"signed out", "session=" + loggedOut, "未登录", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        httplib::Headers headers;
        // The no-cookie case sends no Cookie header at all, which is not the same as sending an
        // empty one.
        if (!c.cookie.empty()) {
            headers.emplace("Cookie", c.cookie);
        }
        std::string page = Body("/game/?server=2&client=1", headers);
        // The closing > of the tag and the < after the name make this a match on the element's
        // whole text, not on a part of a longer name.
        EXPECT_NE(page.find(std::string(R"(id="player">)") + c.shown + "<"), std::string::npos) << page;
        // The opposite text must be absent from the whole page, so a page that shows both states
        // fails.
        EXPECT_EQ(page.find(c.signedIn ? "未登录" : "云栈行者"), std::string::npos);
        EXPECT_NE(page.find(R"(data-server="2")"), std::string::npos);

        // The same headers go to the JSON answer, which has to agree with the page about who is
        // signed in.
        std::string me = Body("/api/me", headers);
        EXPECT_NE(me.find(c.signedIn ? R"("signedIn":true,"player":"云栈行者")" : R"("signedIn":false)"),
                  std::string::npos)
            << me;
    }
}

TEST_F(DemoSiteTest, PlayerNameIsEscapedInTheGamePage) {
    std::string token = SignIn("<b>离开</b>");
    std::string page = Body("/game/", {{"Cookie", "session=" + token}});
    EXPECT_NE(page.find("&lt;b&gt;离开&lt;/b&gt;"), std::string::npos);
    // Searching for the opening tag with the name catches markup left raw anywhere in the page,
    // even if an escaped copy is there as well.
    EXPECT_EQ(page.find("<b>离开"), std::string::npos);
}

TEST_F(DemoSiteTest, RequestLogRecordsMethodPathQueryBodyAndSession) {
    std::string token = SignIn("寒石客");
    // The reset comes after the sign-in: it drops the login from the log but must leave the
    // session alone, since the first entry below is expected to say "valid".
    ASSERT_TRUE(client->Post("/probe/reset"));
    ASSERT_TRUE(client->Get("/test/blocked?x=frame", {{"Cookie", "session=" + token}}));
    ASSERT_TRUE(
        client->Post("/game/?server=2&client=1", "account=posted", "application/x-www-form-urlencoded"));
    // No sign-in gave out this token, so the entry has a cookie but an "invalid" session; "none"
    // is for requests without a cookie, like the POST above.
    ASSERT_TRUE(client->Get("/hsr/index.php", {{"Cookie", "session=stale"}}));

    std::string log = Body("/probe/requests");
    // Each text stops after the session field, so the fields that follow it in an entry are not
    // compared.
    const char* expected[] = {
        R"({"method":"GET","path":"/test/blocked","query":"x=frame","body":false,"cookie":true,"session":"valid",)",
        R"({"method":"POST","path":"/game/","query":"server=2&client=1","body":true,"cookie":false,"session":"none",)",
        R"({"method":"GET","path":"/hsr/index.php","query":"","body":false,"cookie":true,"session":"invalid",)",
    };
    std::size_t at = 0;
    for (const char* entry : expected) {
        std::size_t found = log.find(entry, at);
        ASSERT_NE(found, std::string::npos) << entry << "\nnot in order in\n" << log;
        // The next search starts just past this match, so the entries must appear in the order of
        // the requests, though others may lie between them.
        at = found + 1;
    }
    EXPECT_EQ(log.find("/api/login"), std::string::npos) << "reset clears the request log";
    EXPECT_EQ(log.find("/probe/"), std::string::npos) << "reading the probes is not logged";
}

TEST(DemoSiteLog, RequestsAreWrittenToTheLogFileAsJsonLines) {
    // The process number in the name keeps test processes running at the same time from sharing a
    // file.
    std::filesystem::path logPath =
        std::filesystem::temp_directory_path() / ("yunzhan-demo-log-" + std::to_string(getpid()) + ".jsonl");
    // A file left by an earlier run with the same process number could add lines and upset the
    // count below.
    std::filesystem::remove(logPath);
    {
        DemoServer server({"--log", logPath.string()});
        ASSERT_GT(server.port, 0);
        auto client = server.Client();
        ASSERT_TRUE(client->Get("/test/static.html?a=1"));
        ASSERT_TRUE(client->Get("/test/blocked"));
        // The file is read only after the process has ended, so nothing is still to be written. If
        // Stop gives nothing because time ran out, that does not equal 0 either and the test ends
        // here.
        ASSERT_EQ(server.Stop(Clock::now() + std::chrono::seconds(10)), 0);
    }
    std::ifstream file(logPath);
    std::vector<std::string> lines;
    for (std::string line; std::getline(file, line);) {
        lines.push_back(line);
    }
    // Removed before the lines are checked, so a failed check below leaves no file behind.
    std::filesystem::remove(logPath);
    // Exactly the two GETs: any further request written to the file would break the count.
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_TRUE(lines[0].starts_with(R"({"method":"GET","path":"/test/static.html","query":"a=1",)"))
        << lines[0];
    EXPECT_TRUE(lines[1].starts_with(R"({"method":"GET","path":"/test/blocked","query":"",)")) << lines[1];
}

TEST_F(DemoSiteTest, PageReportsAreListedByKindAndResetClearsThem) {
    ASSERT_TRUE(client->Post("/probe/reset"));
    struct Case {
        const char* kind;
        httplib::Params form;
        const char* listed;
    };
    // Form fields arrive as text and are listed with types: frame "1" becomes true, n "2000"
    // becomes 2000, fps "fast" becomes null and a missing page becomes an empty string. A listed
    // text that starts with "[" must be the first record of its kind; those without it are added
    // to a list that already has one, so the order of the cases matters.
    const Case cases[] = {
        {"external",
         {{"page", "/test/external-frame.html"}, {"frame", "1"}, {"type", "string"}, {"value", "Wibble"}},
         R"([{"page":"/test/external-frame.html","frame":true,"type":"string","value":"Wibble","error":"","time":)"},
        {"fps",
         {{"page", "/bench/canvas.html"}, {"n", "2000"}, {"fps", "48.25"}},
         R"([{"page":"/bench/canvas.html","n":2000,"fps":48.25,"time":)"},
        {"fps", {{"fps", "fast"}}, R"({"page":"","n":null,"fps":null,"time":)"},
        {"load",
         {{"page", "/hsr/index.php"}, {"perfNow", "123.5"}, {"dateNow", "1700000000000"}},
         R"([{"page":"/hsr/index.php","perfNow":123.5,"dateNow":1700000000000,"time":)"},
        {"keys",
         {{"page", "/test/enter-escape.html"}, {"key", "Escape"}},
         R"([{"page":"/test/enter-escape.html","key":"Escape","time":)"},
        // The stores' numbers are only in the records of the page that sends them; empty means nothing found.
        {"events",
         {{"page", "/test/fullscreen.html"}, {"event", "change"}, {"value", "in"}},
         R"([{"page":"/test/fullscreen.html","event":"change","value":"in","time":)"},
        {"events",
         {{"page", "/engine/"}, {"event", "saved"}, {"local", ""}, {"indexed", "12"}},
         R"({"page":"/engine/","event":"saved","value":"","local":null,"indexed":12,"time":)"},
        {"events",
         {{"page", "/engine/"}, {"event", "stored"}, {"best", "13"}},
         R"({"page":"/engine/","event":"stored","value":"","best":13,"time":)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        auto posted = client->Post((std::string("/probe/") + c.kind).c_str(), c.form);
        ASSERT_TRUE(posted);
        EXPECT_EQ(posted->status, 200);
        std::string list = Body(std::string("/probe/") + c.kind);
        EXPECT_NE(list.find(c.listed), std::string::npos) << list;
    }
    ASSERT_TRUE(client->Post("/probe/reset"));
    // "requests" comes last on purpose of the check: the five lists read before it would show up
    // there if reading a probe were logged.
    for (const char* kind : {"external", "fps", "load", "keys", "events", "requests"}) {
        EXPECT_EQ(Body(std::string("/probe/") + kind), "[]") << kind;
    }
}

TEST_F(DemoSiteTest, GameAssetsAndTheEngineAreCacheableAndRevalidateWithTheirEtag) {
    // Each asset is fetched three times: plainly, with its own tag, and with a tag that does not
    // match.
    for (const char* asset : {"/game/assets/game.js", "/game/assets/game.css", "/game/assets/traveller.png",
                              "/game/assets/stage-3.png", "/engine/three.min.js", "/engine/assets/walk.js"}) {
        SCOPED_TRACE(asset);
        auto result = client->Get(asset);
        ASSERT_TRUE(result);
        EXPECT_EQ(result->status, 200);
        EXPECT_FALSE(result->body.empty());
        // The age is one week in seconds: 7 * 86400 = 604800.
        EXPECT_EQ(result->get_header_value("Cache-Control"), "public, max-age=604800");
        std::string etag = result->get_header_value("ETag");
        ASSERT_FALSE(etag.empty());

        // A matching tag must give 304 without a body, and the tag again, so that the browser can
        // go on using its copy.
        auto again = client->Get(asset, {{"If-None-Match", etag}});
        ASSERT_TRUE(again);
        EXPECT_EQ(again->status, 304);
        EXPECT_TRUE(again->body.empty());
        EXPECT_EQ(again->get_header_value("ETag"), etag);

        // A tag other than the current one must bring the full content, not a 304. The inner
        // quotes are part of the value, since an entity tag is a quoted string in HTTP.
        auto stale = client->Get(asset, {{"If-None-Match", "\"0000000000000000\""}});
        ASSERT_TRUE(stale);
        EXPECT_EQ(stale->status, 200);
        EXPECT_EQ(stale->body, result->body);
    }
    auto png = client->Get("/game/assets/jade.png");
    ASSERT_TRUE(png);
    EXPECT_EQ(png->get_header_value("Content-Type"), "image/png");
    // The hex escape ends at P, which is not a hex digit, so this compares four bytes: 0x89 and
    // the letters PNG.
    EXPECT_TRUE(png->body.starts_with("\x89PNG"));
}

TEST_F(DemoSiteTest, TheEngineIsTheInstalledThreeJsAndEachFetchOrRevalidationIsLogged) {
    // Opened as binary and read through stream buffer iterators, which skip no whitespace, so the
    // comparison below is byte for byte.
    std::ifstream installed(DEMO_THREE_JS, std::ios::binary);
    ASSERT_TRUE(installed) << DEMO_THREE_JS;
    std::string engine{std::istreambuf_iterator<char>(installed), std::istreambuf_iterator<char>()};

    ASSERT_TRUE(client->Post("/probe/reset"));
    auto result = client->Get("/engine/three.min.js");
    ASSERT_TRUE(result);
    EXPECT_EQ(result->get_header_value("Content-Type"), "text/javascript; charset=utf-8");
    // EXPECT_TRUE on the comparison, because EXPECT_EQ would print both scripts in full on a
    // mismatch; the sizes are enough to tell them apart.
    EXPECT_TRUE(result->body == engine)
        << "served " << result->body.size() << " bytes, installed " << engine.size();
    // Sent with the tag just received, this is a revalidation, and it must leave a log entry of
    // its own.
    ASSERT_TRUE(client->Get("/engine/three.min.js", {{"If-None-Match", result->get_header_value("ETag")}}));

    // Tests tell a cache that kept the engine from one that fetched it again by these entries.
    std::string log = Body("/probe/requests");
    std::size_t first = log.find(R"({"method":"GET","path":"/engine/three.min.js","query":"",)");
    ASSERT_NE(first, std::string::npos) << log;
    // Searching from first + 1 passes over the entry already found, so this needs a second one.
    EXPECT_NE(log.find(R"({"method":"GET","path":"/engine/three.min.js","query":"",)", first + 1),
              std::string::npos)
        << log;
}

TEST_F(DemoSiteTest, EnginePageLoadsTheEngineAndEveryScriptAndStyleItNamesIsServed) {
    std::string page = Body("/engine/?client=1");
    EXPECT_NE(page.find(R"(<script src="/engine/three.min.js"></script>)"), std::string::npos) << page;
    std::vector<std::string> named;
    for (const std::string attribute : {"src=\"", "href=\""}) {
        // The value runs from the end of the attribute's opening quote to the next quote:
        // src="/a.js" found at position 10 starts at 10 + 5 = 15 and gives /a.js. Links of any
        // kind with an href are collected as well, so they must be served too.
        for (std::size_t at = page.find(attribute); at != std::string::npos;
             at = page.find(attribute, at + 1)) {
            std::size_t start = at + attribute.size();
            named.push_back(page.substr(start, page.find('"', start) - start));
        }
    }
    // Without a minimum, a page in which the scan finds nothing would pass the loop below
    // unchecked.
    ASSERT_GE(named.size(), 6u) << page;
    for (const std::string& address : named) {
        SCOPED_TRACE(address);
        auto result = client->Get(address.c_str());
        ASSERT_TRUE(result);
        EXPECT_EQ(result->status, 200);
        EXPECT_FALSE(result->body.empty());
    }
}

TEST_F(DemoSiteTest, TheRenderedSoundsAndVideosAreServedWithTheirTypesAndInParts) {
    struct Case {
        const char* path;
        const char* type;
        std::string_view magic; // the container's first bytes, or what lies at `at`
        std::size_t at;
    };
    // In the MP4 family the first four bytes hold the size of the first box and its type "ftyp"
    // follows, hence position 4. For MP3 only the first byte is compared.
    const Case cases[] = {
        {"/game/assets/music.ogg", "audio/ogg", "OggS", 0},
        {"/game/assets/jade.ogg", "audio/ogg", "OggS", 0},
        {"/test/media/tone.wav", "audio/wav", "RIFF", 0},
        {"/test/media/tone.mp3", "audio/mpeg", "\xff", 0},
        {"/test/media/tone.m4a", "audio/mp4", "ftyp", 4},
        {"/test/media/tone.ogg", "audio/ogg", "OggS", 0},
        {"/test/media/tone.opus", "audio/ogg; codecs=opus", "OggS", 0},
        {"/test/media/h264.mp4", "video/mp4", "ftyp", 4},
        {"/test/media/vp8.webm", "video/webm", "\x1a\x45\xdf\xa3", 0},
        {"/test/media/vp9.webm", "video/webm", "\x1a\x45\xdf\xa3", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        auto whole = client->Get(c.path);
        ASSERT_TRUE(whole);
        EXPECT_EQ(whole->status, 200);
        EXPECT_EQ(whole->get_header_value("Content-Type"), c.type);
        // The range below ends at byte 199, so a body of more than 1000 bytes is sure to contain
        // it, and substr cannot throw.
        ASSERT_GT(whole->body.size(), 1000u);
        EXPECT_EQ(whole->body.substr(c.at, c.magic.size()), c.magic);
        // The engine's media source reads in ranges.
        auto part = client->Get(c.path, {{"Range", "bytes=100-199"}});
        ASSERT_TRUE(part);
        EXPECT_EQ(part->status, 206);
        EXPECT_EQ(part->body, whole->body.substr(100, 100));
    }
}

TEST_F(DemoSiteTest, EveryPageIsServedFreshAndReportsTheExternalObject) {
    // The query strings are part of some addresses, so pages that take parameters are checked with
    // them as well as without.
    for (const char* page :
         {"/hsr/index.php", "/game/", "/test/external.html", "/test/external-frame.html", "/test/tall.html",
          "/test/frame-nav.html", "/test/link.html?to=/test/blocked", "/test/post.html",
          "/test/enter-escape.html", "/test/static.html", "/bench/canvas.html?n=2000",
          "/test/media.html?names=tone.ogg", "/engine/?client=1"}) {
        SCOPED_TRACE(page);
        auto result = client->Get(page);
        ASSERT_TRUE(result);
        EXPECT_EQ(result->status, 200);
        EXPECT_EQ(result->get_header_value("Content-Type"), "text/html; charset=utf-8");
        EXPECT_EQ(result->get_header_value("Cache-Control"), "no-store");
        // Each page must load this script, and the check after the loop shows that the script
        // itself mentions the external object.
        EXPECT_NE(result->body.find(R"(<script src="/common/probe.js"></script>)"), std::string::npos);
    }
    EXPECT_NE(Body("/common/probe.js").find("window.external.xxyyzz"), std::string::npos);
    EXPECT_EQ(Body("/test/blocked?x=main"), "blocked");
    auto missing = client->Get("/no/such/page.html");
    // A 404 is still an answer: the result is empty only when the transfer itself failed.
    ASSERT_TRUE(missing);
    EXPECT_EQ(missing->status, 404);
}

TEST_F(DemoSiteTest, CertificateNamesLocalhostAndTheLoopbackAddress) {
    httplib::SSLClient byAddress("127.0.0.1", server.port);
    byAddress.set_ca_cert_path(DEMO_CERT);
    byAddress.enable_server_certificate_verification(true);
    auto result = byAddress.Get("/test/blocked");
    ASSERT_TRUE(result) << httplib::to_string(result.error());
    EXPECT_EQ(result->body, "blocked");
}

TEST(DemoSiteCertificates, AServerWithTheUntrustedCertificateIsRefused) {
    DemoServer untrusted({"--cert", DEMO_UNTRUSTED_CERT, "--key", DEMO_UNTRUSTED_KEY});
    ASSERT_GT(untrusted.port, 0);
    // The temporary client lives until the end of the statement, and the result it gives outlives
    // it.
    auto refused = untrusted.Client(DEMO_CERT)->Get("/hsr/index.php");
    ASSERT_FALSE(refused);
    // The exact error matters: a server that could not be reached would also give no result, but
    // with another error.
    EXPECT_EQ(refused.error(), httplib::Error::SSLServerVerification);
    // The same server is fine for a client that trusts its certificate: only trust differs.
    auto accepted = untrusted.Client(DEMO_UNTRUSTED_CERT)->Get("/hsr/index.php");
    ASSERT_TRUE(accepted) << httplib::to_string(accepted.error());
    EXPECT_EQ(accepted->status, 200);
}

TEST(DemoSiteProcess, EndsCleanlyOnSigtermWithConnectionsOpen) {
    DemoServer server;
    ASSERT_GT(server.port, 0);
    auto client = server.Client();
    ASSERT_TRUE(client->Get("/hsr/index.php"));
    // 0 means the server caught the signal and exited by itself; if SIGTERM had killed it, Stop
    // would give 143, and nothing at all after ten seconds.
    EXPECT_EQ(server.Stop(Clock::now() + std::chrono::seconds(10)), 0);
}

TEST(DemoSiteProcess, RefusesUnknownOptions) {
    // 2 has to come from the program itself: a failed exec would give 127, and death by a signal
    // -1.
    EXPECT_EQ(DemoExitStatus({"--colour", "jade"}), 2);
}

} // namespace
