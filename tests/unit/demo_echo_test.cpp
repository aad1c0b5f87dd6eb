// The demo site's WebSocket echo, spoken to by a real TLS client that trusts only the demo certificate.

#include "demo_wss_client.h"

#include <gtest/gtest.h>

#include <regex>
#include <vector>

namespace {

// Starts the demo server as a process, learns the echo port from /api/echo and exchanges raw
// handshakes and frames with it through WssClient, so that malformed input can be sent as well as
// valid input. DemoEchoTest finds the port in SetUp, and Upgraded hands its tests a connection
// ready for frames. The option and process tests start servers of their own. Reads are given a
// deadline from Soon, so a silent server fails a test instead of hanging it.
constexpr std::size_t oneMebibyte = 1 << 20;

// Repeats the alphabet, so length 28 ends in "zab". Since neighbouring bytes differ, a payload
// with lost or shifted bytes does not compare equal, as one repeated letter could.
std::string Pattern(std::size_t length) {
    std::string text(length, ' ');
    for (std::size_t i = 0; i < length; ++i) {
        text[i] = static_cast<char>('a' + i % 26);
    }
    return text;
}

// The deadline counts from the call, so each wait written with Soon() gets its own five seconds.
Clock::time_point Soon() {
    return Clock::now() + std::chrono::seconds(5);
}

// The port /api/echo names, or 0.
int EchoPortOf(const DemoServer& server) {
    auto answer = server.Client()->Get("/api/echo");
    std::smatch match;
    // The missing answer is tested before its body is touched. The pattern must match the whole
    // body, so any additional field also yields 0, and the digits it captures are what stoi is
    // given.
    if (!answer || !std::regex_match(answer->body, match, std::regex(R"(\{"port":(\d+)\})"))) {
        return 0;
    }
    return std::stoi(match[1]);
}

class DemoEchoTest : public testing::Test {
protected:
    // A fatal failure here keeps GoogleTest from running the test body, so the tests can rely on a
    // usable echoPort.
    void SetUp() override {
        ASSERT_GT(server.port, 0) << "the demo server did not report its port";
        echoPort = EchoPortOf(server);
        ASSERT_GT(echoPort, 0) << "/api/echo named no port";
    }

    // A client past the handshake, or a failed assertion.
    std::unique_ptr<WssClient> Upgraded() {
        auto client = std::make_unique<WssClient>(echoPort);
        // The ASSERT macros return without a value and cannot be used in a function that returns
        // one. A failure is therefore recorded, and the client is still returned to the caller.
        EXPECT_TRUE(client->connected);
        std::string head = client->Upgrade();
        EXPECT_TRUE(head.starts_with("HTTP/1.1 101 ")) << head;
        return client;
    }

    // GoogleTest builds a new fixture for each test, so every test here has its own server and
    // starts without another test's connections.
    DemoServer server;
    int echoPort = 0;
};

TEST_F(DemoEchoTest, HandshakeIsAnsweredWithTheAcceptValueOrRefusedAndClosed) {
    struct Case {
        const char* name;
        std::string request;
        const char* status;
        const char* accept; // for a 101
    };
    // The accept value is derived from the key alone, as RFC 6455 lays down, so the first and
    // third cases expect the same one although their headers differ. Header names and the upgrade
    // token are matched without regard to case, and Connection may be a list.
    const Case cases[] = {
        {"the RFC's example key", UpgradeRequest(rfcKey), "101", "s3pPLMBiTxaQ9kYGzzhZRbK+xOo="},
        {"another key", UpgradeRequest("x3JJHMbDL1EzLkh9GBhXDw=="), "101", "HSmrc0sMlYUkAGmm5OPpG2HaGWk="},
        {"Connection as a list, names in any case",
         "GET /echo?from=test HTTP/1.1\r\nHost: localhost\r\nupgrade: WebSocket\r\nconnection: keep-alive, "
         "Upgrade\r\nsec-websocket-version: 13\r\nsec-websocket-key: dGhlIHNhbXBsZSBub25jZQ==\r\n\r\n",
         "101", "s3pPLMBiTxaQ9kYGzzhZRbK+xOo="},
        {"another path", UpgradeRequest(rfcKey, "/chat"), "404", nullptr},
        {"plain GET", "GET /echo HTTP/1.1\r\nHost: localhost\r\n\r\n", "400", nullptr},
        {"POST",
         "POST /echo HTTP/1.1\r\nUpgrade: websocket\r\nConnection: Upgrade\r\nSec-WebSocket-Version: "
         "13\r\nSec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\n\r\n",
         "400", nullptr},
        {"version 8",
         "GET /echo HTTP/1.1\r\nUpgrade: websocket\r\nConnection: Upgrade\r\nSec-WebSocket-Version: "
         "8\r\nSec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\n\r\n",
         "400", nullptr},
        {"no key",
         "GET /echo HTTP/1.1\r\nUpgrade: websocket\r\nConnection: Upgrade\r\nSec-WebSocket-Version: "
         "13\r\n\r\n",
         "400", nullptr},
        {"a key that is not 16 bytes", UpgradeRequest("c2hvcnQ="), "400", nullptr},
        {"no Connection: Upgrade",
         "GET /echo HTTP/1.1\r\nUpgrade: websocket\r\nSec-WebSocket-Version: "
         "13\r\nSec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\n\r\n",
         "400", nullptr},
        {"not HTTP", "hello\r\n\r\n", "400", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case needs its own connection, because a refusal ends it and an accepted one has
        // left HTTP.
        WssClient client(echoPort);
        ASSERT_TRUE(client.connected);
        ASSERT_TRUE(client.Send(c.request));
        std::string head = client.ReadHead(Soon());
        EXPECT_TRUE(head.starts_with(std::string("HTTP/1.1 ") + c.status + " ")) << head;
        if (c.accept) {
            // The line breaks on both sides make this match a complete header line, not the
            // beginning of a longer value.
            EXPECT_NE(head.find(std::string("\r\nSec-WebSocket-Accept: ") + c.accept + "\r\n"),
                      std::string::npos)
                << head;
            EXPECT_NE(head.find("\r\nUpgrade: websocket\r\n"), std::string::npos) << head;
            continue;
        }
        // A refusal must not carry an accept value, and the server closes without waiting for
        // another request.
        EXPECT_EQ(head.find("Sec-WebSocket-Accept"), std::string::npos) << head;
        EXPECT_TRUE(client.EndsBefore(Soon())) << "a refused handshake ends the connection";
    }
}

TEST_F(DemoEchoTest, MessagesComeBackUnmaskedWithTheirOpcodeInTheShortestLengthForm) {
    struct Case {
        std::uint8_t opcode;
        std::size_t length;
        std::uint8_t lengthForm;
    };
    // Up to 125 the length byte holds the length itself; 126 announces a 16-bit length and 127 a
    // 64-bit one. So 125 stays 125, 126 and 300 use form 126, and 70000, above 65535, needs 127.
    const Case cases[] = {
        {Text, 5, 5},       {Text, 125, 125},   {Text, 126, 126},
        {Binary, 300, 126}, {Text, 70000, 127}, {Binary, 0, 0},
    };
    // One connection serves all cases, so a reply of the wrong size would also upset the cases
    // after it.
    std::unique_ptr<WssClient> client = Upgraded();
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "opcode " << int(c.opcode) << ", " << c.length << " bytes");
        std::string payload = Pattern(c.length);
        // Text has to be valid UTF-8, so only binary payloads get these bytes. The empty one is
        // skipped because it has no first or last byte to set.
        if (c.opcode == Binary && !payload.empty()) {
            payload[0] = '\0'; // binary data is any bytes
            payload.back() = '\xff';
        }
        ASSERT_TRUE(client->Send(ClientFrame(fin | c.opcode, payload)));
        std::optional<ServerFrame> echo = client->ReadFrame(Soon());
        ASSERT_TRUE(echo);
        EXPECT_EQ(echo->first, fin | c.opcode);
        EXPECT_FALSE(echo->masked) << "a server never masks";
        EXPECT_EQ(echo->lengthForm, c.lengthForm);
        // Compared inside EXPECT_TRUE so that a mismatch prints the size and not 70000 bytes of
        // payload.
        EXPECT_TRUE(echo->payload == payload) << echo->payload.size() << " bytes came back";
    }
}

TEST_F(DemoEchoTest, AFragmentedMessageComesBackWholeAndPingsBetweenItsFramesAreAnswered) {
    std::unique_ptr<WssClient> client = Upgraded();
    // All four frames go out in one write. The server has to keep "step" while it answers the
    // ping, so the pong arrives first; the pieces then come back joined as one final text frame,
    // with the opcode of the first fragment.
    ASSERT_TRUE(client->Send(ClientFrame(Text, "step") + ClientFrame(fin | Ping, "between") +
                             ClientFrame(Continuation, " 4") + ClientFrame(fin | Continuation, "2")));
    std::optional<ServerFrame> pong = client->ReadFrame(Soon());
    ASSERT_TRUE(pong);
    EXPECT_EQ(pong->first, fin | Pong);
    EXPECT_EQ(pong->payload, "between");
    std::optional<ServerFrame> echo = client->ReadFrame(Soon());
    ASSERT_TRUE(echo);
    EXPECT_EQ(echo->first, fin | Text);
    EXPECT_EQ(echo->payload, "step 42");
}

TEST_F(DemoEchoTest, PingIsAnsweredWithPongAndCloseWithCloseThenTheEnd) {
    struct Case {
        const char* name;
        std::string frame;
        std::uint8_t answer;
        std::string payload;
        bool ends;
    };
    // A close is answered with its code but without the reason: 1000 with "bye" brings back the
    // code bytes alone. A close without a code gets an empty payload, not an invented code.
    const Case cases[] = {
        {"ping", ClientFrame(fin | Ping, "abc"), fin | Pong, "abc", false},
        {"empty ping", ClientFrame(fin | Ping, ""), fin | Pong, "", false},
        {"close 1000 with a reason", ClientFrame(fin | Close, CodeBytes(1000) + "bye"), fin | Close,
         CodeBytes(1000), true},
        {"close 4001", ClientFrame(fin | Close, CodeBytes(4001)), fin | Close, CodeBytes(4001), true},
        {"close without a code", ClientFrame(fin | Close, ""), fin | Close, "", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Close ends the connection, so the cases cannot share one.
        std::unique_ptr<WssClient> client = Upgraded();
        ASSERT_TRUE(client->Send(c.frame));
        std::optional<ServerFrame> answer = client->ReadFrame(Soon());
        ASSERT_TRUE(answer);
        EXPECT_EQ(answer->first, c.answer);
        EXPECT_EQ(answer->payload, c.payload);
        if (c.ends) {
            EXPECT_TRUE(client->EndsBefore(Soon()));
            continue;
        }
        // The connection goes on: a message still comes back.
        ASSERT_TRUE(client->Send(ClientFrame(fin | Text, "after")));
        std::optional<ServerFrame> echo = client->ReadFrame(Soon());
        ASSERT_TRUE(echo);
        EXPECT_EQ(echo->payload, "after");
    }
}

TEST_F(DemoEchoTest, ProtocolFaultsAreClosedWithTheirStatusCode) {
    struct Case {
        const char* name;
        std::string bytes;
        // In RFC 6455, 1002 is a protocol error and 1009 a message that is too big.
        std::uint16_t code;
    };
    // 524289 bytes: one fragment stays below the limit, but two make 1048578, two bytes over 1
    // MiB. This shows that the limit applies to the assembled message and not only to a single
    // frame.
    std::string half = Pattern(oneMebibyte / 2 + 1);
    // The declared case sends a header that claims 1048577 bytes and no payload at all, so the
    // server must refuse on the length alone; waiting for the data would run into the deadline.
    const Case cases[] = {
        {"unmasked text", ClientFrame(fin | Text, "hello", false), 1002},
        {"unmasked ping", ClientFrame(fin | Ping, "", false), 1002},
        {"reserved bit", ClientFrame(fin | 0x40 | Text, "hello"), 1002},
        {"unknown opcode", ClientFrame(fin | 0x3, "hello"), 1002},
        {"continuation with nothing to continue", ClientFrame(fin | Continuation, "lo"), 1002},
        {"new message inside a fragmented one", ClientFrame(Text, "hel") + ClientFrame(fin | Text, "lo"),
         1002},
        {"fragmented ping", ClientFrame(Ping, "p"), 1002},
        {"ping over 125 bytes", ClientFrame(fin | Ping, Pattern(126)), 1002},
        {"close with a one-byte payload", ClientFrame(fin | Close, "x"), 1002},
        {"one byte over 1 MiB, declared", ClientFrame(fin | Binary, "", true, oneMebibyte + 1), 1009},
        {"two fragments over 1 MiB together", ClientFrame(Text, half) + ClientFrame(fin | Continuation, half),
         1009},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<WssClient> client = Upgraded();
        ASSERT_TRUE(client->Send(c.bytes));
        std::optional<ServerFrame> close = client->ReadFrame(Soon());
        ASSERT_TRUE(close);
        EXPECT_EQ(close->first, fin | Close);
        EXPECT_EQ(close->payload, CodeBytes(c.code));
        EXPECT_TRUE(client->EndsBefore(Soon()));
    }
}

TEST_F(DemoEchoTest, EachConnectionAndMessageIsRecordedForTheProbes) {
    auto site = server.Client();
    // Clears the records first, so that the list read later begins with this test's connection.
    ASSERT_TRUE(site->Post("/probe/reset"));
    {
        // The inner scope destroys the client before the records are read, so both ends of the
        // connection are finished by then.
        WssClient client(echoPort);
        ASSERT_TRUE(client.connected);
        ASSERT_TRUE(client.Send(UpgradeRequest(rfcKey, "/echo?page=engine")));
        ASSERT_TRUE(client.ReadHead(Soon()).starts_with("HTTP/1.1 101 "));
        ASSERT_TRUE(client.Send(ClientFrame(fin | Text, "step 1") + ClientFrame(fin | Binary, "xyz") +
                                ClientFrame(fin | Close, CodeBytes(1000))));
        ASSERT_TRUE(client.EndsBefore(Soon()));
    }
    // Each entry stops at the time, whose value changes from run to run. The lengths are those of
    // the payloads sent: "step 1" is 6 and "xyz" is 3.
    const char* expected[] = {
        R"({"event":"open","time":)",
        R"({"event":"text","length":6,"time":)",
        R"({"event":"binary","length":3,"time":)",
        R"({"event":"closed","code":1000,"time":)",
    };
    // The listener's records follow its client's close, so they are waited for.
    std::string records;
    // Polling no descriptors is simply a pause of 20 ms. The closed record is the last one
    // expected, so seeing it means the list is complete; if it never comes, the last list read
    // goes on to the checks below and is printed there.
    for (Clock::time_point deadline = Soon(); Clock::now() < deadline; poll(nullptr, 0, 20)) {
        auto list = site->Get("/probe/echo");
        records = list ? list->body : "";
        if (records.find(R"("event":"closed")") != std::string::npos) {
            break;
        }
    }
    std::size_t at = 0;
    for (const char* entry : expected) {
        std::size_t found = records.find(entry, at);
        ASSERT_NE(found, std::string::npos) << entry << "\nnot in order in\n" << records;
        // The next search starts after this match, so the entries must appear in the given order,
        // though other records may lie between them.
        at = found + 1;
    }
    auto requests = site->Get("/probe/requests");
    ASSERT_TRUE(requests);
    // The handshake is logged as an ordinary request too, with /echo?page=engine split into path
    // and query.
    EXPECT_NE(requests->body.find(R"({"method":"GET","path":"/echo","query":"page=engine","body":false,)"),
              std::string::npos)
        << requests->body;

    ASSERT_TRUE(site->Post("/probe/reset"));
    auto cleared = site->Get("/probe/echo");
    ASSERT_TRUE(cleared);
    EXPECT_EQ(cleared->body, "[]");
}

// A port that was free a moment ago, for the option that names one.
int FreePort() {
    platform::UniqueFd probe(socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
    // Zeroed, so the port stays 0 and bind lets the system pick a free one; getsockname then tells
    // which. The probe socket closes on return, leaving the port for the server to bind.
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (bind(probe.Get(), reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        getsockname(probe.Get(), reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        return 0;
    }
    return ntohs(address.sin_port);
}

TEST(DemoEchoOptions, WsPortChoosesTheEchoPortAndApiEchoNamesIt) {
    int chosen = FreePort();
    ASSERT_GT(chosen, 0);
    DemoServer server({"--ws-port", std::to_string(chosen)});
    ASSERT_GT(server.port, 0);
    auto answer = server.Client()->Get("/api/echo");
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->body, R"({"port":)" + std::to_string(chosen) + "}");
    EXPECT_EQ(answer->get_header_value("Content-Type"), "application/json; charset=utf-8");
    EXPECT_EQ(answer->get_header_value("Cache-Control"), "no-store");
    // Connects to the chosen number, not to the one reported, which shows that the server really
    // listens there.
    WssClient client(chosen);
    ASSERT_TRUE(client.connected);
    EXPECT_TRUE(client.Upgrade().starts_with("HTTP/1.1 101 "));
}

TEST(DemoEchoOptions, AnIdleConnectionIsClosedAsGoingAway) {
    DemoServer server({"--ws-idle", "1"});
    ASSERT_GT(server.port, 0);
    WssClient client(EchoPortOf(server));
    ASSERT_TRUE(client.connected);
    ASSERT_TRUE(client.Upgrade().starts_with("HTTP/1.1 101 "));
    // Taken once the handshake is answered, and nothing is sent afterwards, so the close frame
    // comes from the server's own timer. The limit is one second; the check accepts 900 ms because
    // the server may begin counting slightly before the client reads this clock.
    Clock::time_point upgraded = Clock::now();
    std::optional<ServerFrame> close = client.ReadFrame(Soon());
    ASSERT_TRUE(close);
    EXPECT_EQ(close->first, fin | Close);
    // 1001 is the WebSocket code for an endpoint that is going away.
    EXPECT_EQ(close->payload, CodeBytes(1001));
    EXPECT_GE(Clock::now() - upgraded, std::chrono::milliseconds(900)) << "closed before it was idle";
    EXPECT_TRUE(client.EndsBefore(Soon()));
}

TEST(DemoEchoProcess, EndsCleanlyOnSigtermWithWebSocketsOpen) {
    DemoServer server;
    ASSERT_GT(server.port, 0);
    int echoPort = EchoPortOf(server);
    WssClient upgraded(echoPort);
    ASSERT_TRUE(upgraded.connected);
    ASSERT_TRUE(upgraded.Upgrade().starts_with("HTTP/1.1 101 "));
    WssClient silent(echoPort); // past TLS, still to send its request
    ASSERT_TRUE(silent.connected);

    // Both connections are still open when the server is told to stop, and the result must still
    // be 0. The close frame is read only afterwards, from what had already been sent to the
    // client.
    EXPECT_EQ(server.Stop(Soon()), 0);
    std::optional<ServerFrame> close = upgraded.ReadFrame(Soon());
    ASSERT_TRUE(close);
    EXPECT_EQ(close->payload, CodeBytes(1001));
    // This client never finished the handshake, so it is only required to see its connection end,
    // not to receive a WebSocket close frame.
    EXPECT_TRUE(silent.EndsBefore(Soon()));
}

TEST(DemoEchoProcess, RefusesBadWebSocketOptions) {
    // The first element names its type so that the list's element type can be deduced and the
    // others can be bare braces. 70000 exceeds the highest port, 65535, x is not a number, and an
    // idle time of 0 is refused as well.
    for (std::vector<std::string> arguments :
         {std::vector<std::string>{"--ws-port", "70000"}, {"--ws-port", "x"}, {"--ws-idle", "0"}}) {
        SCOPED_TRACE(arguments[0] + " " + arguments[1]);
        EXPECT_EQ(DemoExitStatus(arguments), 2);
    }
}

} // namespace
