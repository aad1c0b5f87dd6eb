#pragma once
// WebSocket frames (RFC 6455) as the echo listener reads them from clients and writes its own.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace websocket {

enum Opcode : std::uint8_t {
    Continuation = 0x0,
    Text = 0x1,
    Binary = 0x2,
    Close = 0x8,
    Ping = 0x9,
    Pong = 0xA
};

enum CloseCode : std::uint16_t {
    NormalClosure = 1000,
    GoingAway = 1001,
    ProtocolError = 1002,
    NoStatus = 1005,
    Abnormal = 1006,
    MessageTooBig = 1009,
};

struct Frame {
    bool fin = false;
    std::uint8_t opcode = 0;
    std::string payload; // unmasked
};

struct FrameParse {
    enum Status { NeedMore, Complete, Failed } status = NeedMore;
    Frame frame;
    std::size_t used = 0;        // bytes of the buffer the frame took, when Complete
    std::uint16_t closeCode = 0; // why, when Failed
};

// Reads one client frame from the start of `buffer`; a payload over `maxPayload` fails before it arrives.
FrameParse ParseClientFrame(std::string_view buffer, std::size_t maxPayload);

// A whole unmasked server frame, with the shortest length form.
std::string EncodeFrame(std::uint8_t opcode, std::string_view payload);

// A close frame's payload: the status code, big-endian.
std::string CloseCodeBytes(std::uint16_t code);

} // namespace websocket
