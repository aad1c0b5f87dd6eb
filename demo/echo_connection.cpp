/*
 * Serves one WebSocket echo client on the calling thread. ServeEchoConnection finishes TLS, reads
 * the HTTP head and answers the upgrade, then passes bytes that arrived behind the head to an
 * EchoSession. Its Run loop parses frames from that buffer and reads more only when no complete
 * frame is left. The frame handlers return false once a close was sent or a write failed, which
 * ends the loop. The session's events go to the "echo" list in SiteState, from "open" to "closed"
 * with its code.
 */
#include "echo_connection.h"

#include "json_writer.h"
#include "websocket_frame.h"
#include "websocket_handshake.h"

#include <optional>

namespace {

using Clock = TlsStream::Clock;
using Result = TlsStream::Result;

// Browsers send a few hundred bytes of headers; more is not a WebSocket client.
constexpr std::size_t maxHeadBytes = 8192;
// A close frame is a courtesy: a client that does not read gets no longer than this.
constexpr auto closeWriteTime = std::chrono::seconds(2);

void RecordEcho(SiteState& state, JsonObject record) {
    record.Add("time", NowMilliseconds());
    state.probes.Add("echo", record.Text());
}

// Reads up to the blank line that ends the request head; what follows it stays in `buffer`.
std::optional<std::string> ReadHead(TlsStream& stream, std::string& buffer, Clock::time_point deadline) {
    for (;;) {
        std::size_t end = buffer.find("\r\n\r\n");
        if (end != std::string::npos) {
            std::string head = buffer.substr(0, end);
            buffer.erase(0, end + 4);
            return head;
        }
        // The size is tested before each read, so the buffer can pass the limit by one read. The
        // deadline is fixed by the caller: a client that sends byte by byte does not gain time.
        if (buffer.size() > maxHeadBytes || stream.Read(buffer, deadline) != Result::Done) {
            return std::nullopt;
        }
    }
}

// State of one upgraded connection. It keeps references to the stream, the site state and the
// limits, so all three must outlive it. Between the first and the last fragment of a message,
// messageOpcode is not 0 and message holds the payload so far.
class EchoSession {
public:
    EchoSession(TlsStream& client, SiteState& siteState, const EchoLimits& echoLimits)
        : stream(client), state(siteState), limits(echoLimits) {}

    // Answers frames until either side closes; `buffer` holds what came after the handshake.
    void Run(std::string buffer) {
        for (;;) {
            websocket::FrameParse parse = websocket::ParseClientFrame(buffer, limits.maxMessage);
            if (parse.status == websocket::FrameParse::Failed) {
                Close(parse.closeCode);
                return;
            }
            if (parse.status == websocket::FrameParse::Complete) {
                buffer.erase(0, parse.used);
                if (!Handle(parse.frame)) {
                    return;
                }
                // One read may bring several frames, so the rest of the buffer is parsed before
                // waiting for the client again.
                continue;
            }
            // The deadline is renewed for each read, so the idle time counts from the last bytes
            // received, not from the last whole message.
            Result read = stream.Read(buffer, Clock::now() + limits.idle);
            if (read == Result::TimedOut || read == Result::Stopped) {
                Close(websocket::GoingAway);
                return;
            }
            // The stream has ended or failed, so no close frame is sent and closeCode keeps its
            // initial value.
            if (read != Result::Done) {
                return;
            }
        }
    }

    // What the server's close frame said, or 1006 when the connection ended without one.
    std::uint16_t CloseCode() const { return closeCode; }

private:
    // False once the connection is over.
    bool Handle(const websocket::Frame& frame) {
        switch (frame.opcode) {
        case websocket::Text:
        case websocket::Binary:
            // A new message may not begin inside a fragmented one. Pings and pongs may come
            // between fragments, and their cases leave the collected message alone.
            if (messageOpcode != 0) {
                return Close(websocket::ProtocolError);
            }
            if (frame.fin) {
                return Echo(frame.opcode, frame.payload);
            }
            messageOpcode = frame.opcode;
            message = frame.payload;
            return true;
        case websocket::Continuation:
            if (messageOpcode == 0) {
                return Close(websocket::ProtocolError);
            }
            // The parser is given the limit for a single frame; this bounds the sum. With the
            // default of 1048576, 1000000 bytes held and 100000 more end the connection.
            if (message.size() + frame.payload.size() > limits.maxMessage) {
                return Close(websocket::MessageTooBig);
            }
            message += frame.payload;
            if (frame.fin) {
                // Both fields are reset before the echo, so the next data frame starts a new
                // message. The fragments go back joined in one payload.
                std::uint8_t opcode = std::exchange(messageOpcode, 0);
                return Echo(opcode, std::exchange(message, {}));
            }
            return true;
        case websocket::Ping:
            RecordEcho(state, JsonObject().Add("event", "ping").Add("length", double(frame.payload.size())));
            return Send(websocket::Pong, frame.payload);
        case websocket::Close:
            return AnswerClose(frame.payload);
        default: // a pong answers nothing
            return true;
        }
    }

    bool Echo(std::uint8_t opcode, const std::string& payload) {
        RecordEcho(state, JsonObject()
                              .Add("event", opcode == websocket::Text ? "text" : "binary")
                              .Add("length", double(payload.size())));
        return Send(opcode, payload);
    }

    bool Send(std::uint8_t opcode, std::string_view payload) {
        // A client that does not read its echoes holds the thread no longer than the idle limit;
        // then the session ends without a close frame.
        return stream.Write(websocket::EncodeFrame(opcode, payload), Clock::now() + limits.idle) ==
               Result::Done;
    }

    // The client's close is answered with its own status code, and the connection ends.
    bool AnswerClose(const std::string& payload) {
        // A close payload is empty or starts with a two-byte code, so a single byte is malformed.
        if (payload.size() == 1) {
            return Close(websocket::ProtocolError);
        }
        if (payload.empty()) {
            SendClose("");
            closeCode = websocket::NoStatus;
            return false;
        }
        // Only the code is sent back, not the reason text after it. The bytes 0x03 0xE8 give 3 *
        // 256 + 232 = 1000. Without the unsigned casts, 0xE8 could be sign-extended and spoil the
        // upper byte.
        std::string code = payload.substr(0, 2);
        SendClose(code);
        closeCode = static_cast<std::uint16_t>(static_cast<unsigned char>(code[0]) << 8 |
                                               static_cast<unsigned char>(code[1]));
        return false;
    }

    // The result is false in every case, so a handler can end the session with "return
    // Close(...)".
    bool Close(std::uint16_t code) {
        SendClose(websocket::CloseCodeBytes(code));
        closeCode = code;
        return false;
    }

    void SendClose(std::string_view payload) {
        // The result of the write is ignored because the connection is shut down either way.
        stream.Write(websocket::EncodeFrame(websocket::Close, payload), Clock::now() + closeWriteTime);
        stream.Shutdown();
    }

    TlsStream& stream;
    SiteState& state;
    const EchoLimits& limits;
    std::uint8_t messageOpcode = 0; // of a fragmented message still arriving; 0 when none is
    std::string message;
    std::uint16_t closeCode = websocket::Abnormal;
};

} // namespace

void ServeEchoConnection(TlsStream& stream, SiteState& state, const EchoLimits& limits) {
    // One deadline covers the TLS handshake, the request head and the answer: with the default of
    // 10 seconds, 7 spent on TLS leave 3 for the rest.
    Clock::time_point handshakeDeadline = Clock::now() + limits.handshake;
    if (stream.Accept(handshakeDeadline) != Result::Done) {
        return;
    }
    std::string buffer;
    std::optional<std::string> head = ReadHead(stream, buffer, handshakeDeadline);
    if (!head) {
        return;
    }
    std::optional<httplib::Request> request = websocket::ParseRequestHead(*head);
    if (request) {
        RecordRequest(*request, state);
    }
    // A head that cannot be parsed is replaced by an empty request, so the client still gets an
    // answer. A refusal is written out before the stream is shut down.
    websocket::HandshakeAnswer answer =
        websocket::AnswerHandshake(request.value_or(httplib::Request{}), "/echo");
    if (stream.Write(answer.response, handshakeDeadline) != Result::Done || !answer.upgraded) {
        stream.Shutdown();
        return;
    }
    RecordEcho(state, JsonObject().Add("event", "open"));
    EchoSession session(stream, state, limits);
    session.Run(std::move(buffer));
    RecordEcho(state, JsonObject().Add("event", "closed").Add("code", double(session.CloseCode())));
}
