#include "platform/support/text.h"

#include <cstdint>

namespace platform {

namespace {

constexpr char32_t replacement = 0xFFFD;
// A byte of a path that starts no character travels as this plus the byte: a low surrogate alone, which
// well-formed text never holds.
constexpr char32_t escapedByte = 0xDC00;

bool IsSurrogate(char32_t c) {
    return c >= 0xD800 && c <= 0xDFFF;
}
bool IsHighSurrogate(char32_t c) {
    return c >= 0xD800 && c <= 0xDBFF;
}
bool IsLowSurrogate(char32_t c) {
    return c >= 0xDC00 && c <= 0xDFFF;
}

void AppendUtf16(std::u16string& out, char32_t c) {
    if (c < 0x10000) {
        out.push_back(char16_t(c));
    } else {
        c -= 0x10000;
        out.push_back(char16_t(0xD800 + (c >> 10)));
        out.push_back(char16_t(0xDC00 + (c & 0x3FF)));
    }
}

void AppendUtf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out.push_back(char(c));
    } else if (c < 0x800) {
        out.push_back(char(0xC0 | (c >> 6)));
        out.push_back(char(0x80 | (c & 0x3F)));
    } else if (c < 0x10000) {
        out.push_back(char(0xE0 | (c >> 12)));
        out.push_back(char(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(char(0x80 | (c & 0x3F)));
    } else {
        out.push_back(char(0xF0 | (c >> 18)));
        out.push_back(char(0x80 | ((c >> 12) & 0x3F)));
        out.push_back(char(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(char(0x80 | (c & 0x3F)));
    }
}

// The character at text[i], a surrogate pair joined, and i moved past it; a lone surrogate comes as itself.
char32_t ReadUtf16(std::u16string_view text, std::size_t& i) {
    const char32_t c = text[i++];
    if (IsHighSurrogate(c) && i < text.size() && IsLowSurrogate(text[i]))
        return 0x10000 + ((c - 0xD800) << 10) + (text[i++] - 0xDC00);
    return c;
}

// UTF-8 decoded to UTF-16; a byte that starts no character becomes `standIn(byte)`.
template <typename StandIn> std::u16string DecodeToUtf16(std::string_view text, StandIn standIn) {
    std::u16string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        char32_t c = 0;
        const std::size_t length = DecodeUtf8(text, i, c);
        AppendUtf16(out, length ? c : standIn(std::uint8_t(text[i])));
        i += length ? length : 1;
    }
    return out;
}

} // namespace

std::size_t DecodeUtf8(std::string_view text, std::size_t at, char32_t& code) {
    const auto lead = std::uint8_t(text[at]);
    const std::size_t length = lead < 0x80           ? 1
                               : (lead >> 5) == 0x6  ? 2
                               : (lead >> 4) == 0xE  ? 3
                               : (lead >> 3) == 0x1E ? 4
                                                     : 0;
    if (length == 0 || at + length > text.size())
        return 0;
    code = length == 1 ? lead : lead & (0x7F >> length);
    for (std::size_t k = 1; k < length; ++k) {
        const auto next = std::uint8_t(text[at + k]);
        if ((next & 0xC0) != 0x80)
            return 0;
        code = (code << 6) | (next & 0x3F);
    }
    // Overlong forms, surrogates and values past U+10FFFF are not characters.
    constexpr char32_t smallest[] = {0, 0, 0x80, 0x800, 0x10000};
    if (code < smallest[length] || IsSurrogate(code) || code > 0x10FFFF)
        return 0;
    return length;
}

std::u16string Utf8ToUtf16(std::string_view text) {
    return DecodeToUtf16(text, [](std::uint8_t) { return replacement; });
}

std::string Utf16ToUtf8(std::u16string_view text) {
    std::string out;
    out.reserve(text.size() * 3);
    for (std::size_t i = 0; i < text.size();) {
        const char32_t c = ReadUtf16(text, i);
        AppendUtf8(out, IsSurrogate(c) ? replacement : c);
    }
    return out;
}

std::u16string PathToWide(std::string_view path) {
    return DecodeToUtf16(path, [](std::uint8_t byte) { return char32_t(escapedByte + byte); });
}

std::optional<std::string> WideToPath(std::u16string_view path) {
    std::string out;
    out.reserve(path.size() * 3);
    for (std::size_t i = 0; i < path.size();) {
        const char32_t c = ReadUtf16(path, i);
        if (!IsSurrogate(c)) {
            AppendUtf8(out, c);
            continue;
        }
        // Only bytes that start no character are ever escaped: any other lone surrogate names no file.
        if (c < escapedByte + 0x80 || c > escapedByte + 0xFF)
            return std::nullopt;
        out.push_back(char(c - escapedByte));
    }
    return out;
}

} // namespace platform
