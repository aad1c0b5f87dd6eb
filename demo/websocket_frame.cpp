/*
 * Turns bytes into WebSocket frames and back without keeping any state between calls. The parser
 * judges a frame as soon as its header is readable, so a bad or oversized one fails before its
 * payload has arrived. An incomplete frame gives NeedMore and consumes nothing, so the next call
 * must again start at the frame's first byte. The encoder writes final, unmasked frames only.
 */
#include "websocket_frame.h"

namespace websocket {

namespace {

bool IsKnownOpcode(std::uint8_t opcode) {
    switch (opcode) {
    case Continuation:
    case Text:
    case Binary:
    case Close:
    case Ping:
    case Pong:
        return true;
    default:
        return false;
    }
}

FrameParse Failure(std::uint16_t code) {
    FrameParse parse;
    parse.status = FrameParse::Failed;
    parse.closeCode = code;
    return parse;
}

std::uint64_t BigEndian(std::string_view bytes) {
    std::uint64_t value = 0;
    for (char byte : bytes) {
        // The cast stops a byte such as 0xFF from being sign-extended where char is signed, which
        // would set all the higher bits.
        value = (value << 8) | static_cast<std::uint8_t>(byte);
    }
    return value;
}

} // namespace

FrameParse ParseClientFrame(std::string_view buffer, std::size_t maxPayload) {
    if (buffer.size() < 2) {
        // A default FrameParse has status NeedMore.
        return {};
    }
    auto first = static_cast<std::uint8_t>(buffer[0]);
    auto second = static_cast<std::uint8_t>(buffer[1]);
    bool fin = (first & 0x80) != 0;
    std::uint8_t opcode = first & 0x0F;
    // No extension was agreed, so the reserved bits must be clear.
    if ((first & 0x70) != 0 || !IsKnownOpcode(opcode)) {
        return Failure(ProtocolError);
    }
    // Clients mask every frame so that a proxy cannot be fed bytes the page chose.
    if ((second & 0x80) == 0) {
        return Failure(ProtocolError);
    }
    // Values up to 125 are the length itself; 126 and 127 announce a 2-byte or 8-byte length after
    // the first two bytes. For example, FE 01 00 gives 126, a header of 4 and then a length of
    // 256.
    std::uint64_t length = second & 0x7F;
    std::size_t header = 2;
    if (length == 126) {
        header = 4;
    } else if (length == 127) {
        header = 10;
    }
    if (buffer.size() < header) {
        return {};
    }
    if (header > 2) {
        length = BigEndian(buffer.substr(2, header - 2));
    }
    // The protocol requires the top bit of the 8-byte form to be zero.
    if ((length >> 63) != 0) {
        return Failure(ProtocolError);
    }
    // Close, Ping and Pong are the known opcodes from 8 up; control frames may be neither
    // fragmented nor longer than 125 bytes.
    if (opcode >= Close && (!fin || length > 125)) {
        return Failure(ProtocolError);
    }
    // Comes before the size test below, so no caller is told to buffer a payload that will be
    // refused.
    if (length > maxPayload) {
        return Failure(MessageTooBig);
    }
    std::size_t maskAt = header;
    std::size_t payloadAt = maskAt + 4;
    if (buffer.size() < payloadAt + length) {
        return {};
    }
    FrameParse parse;
    parse.status = FrameParse::Complete;
    parse.frame.fin = fin;
    parse.frame.opcode = opcode;
    parse.frame.payload.assign(buffer.substr(payloadAt, length));
    for (std::size_t i = 0; i < parse.frame.payload.size(); ++i) {
        // The four mask bytes repeat over the payload: a first byte 7F under a first mask byte 37
        // becomes 48, "H".
        parse.frame.payload[i] = static_cast<char>(parse.frame.payload[i] ^ buffer[maskAt + i % 4]);
    }
    parse.used = payloadAt + length;
    return parse;
}

std::string EncodeFrame(std::uint8_t opcode, std::string_view payload) {
    std::string frame;
    // 0x80 sets the final-fragment bit, so Text (1) starts with 0x81. The mask bit in the length
    // byte stays clear in all three forms.
    frame += static_cast<char>(0x80 | opcode);
    std::uint64_t length = payload.size();
    if (length < 126) {
        frame += static_cast<char>(length);
    } else if (length <= 0xFFFF) {
        // A 300-byte payload is announced as 126, 0x01, 0x2C.
        frame += static_cast<char>(126);
        frame += static_cast<char>(length >> 8);
        frame += static_cast<char>(length & 0xFF);
    } else {
        frame += static_cast<char>(127);
        for (int shift = 56; shift >= 0; shift -= 8) {
            frame += static_cast<char>((length >> shift) & 0xFF);
        }
    }
    frame += payload;
    return frame;
}

std::string CloseCodeBytes(std::uint16_t code) {
    // 1002 is 0x03EA, so it gives the bytes 03 EA.
    return {static_cast<char>(code >> 8), static_cast<char>(code & 0xFF)};
}

} // namespace websocket
