#include "platform/x11/download_name.h"

#include <cstdint>
#include <optional>

namespace platform::x11 {

namespace {

// An extension longer than this is part of the name, not worth keeping over the name's start.
constexpr std::size_t maxKeptExtensionBytes = 16;

struct Decoded {
    char32_t code;
    std::size_t length;
};

// One UTF-8 sequence at the start of `text`, or nothing when it is not well formed.
std::optional<Decoded> DecodeOne(std::string_view text) {
    const auto lead = static_cast<unsigned char>(text[0]);
    std::size_t length = 0;
    char32_t code = 0;
    char32_t least = 0;
    if (lead < 0x80)
        return Decoded{lead, 1};
    if ((lead & 0xE0) == 0xC0) {
        length = 2, code = lead & 0x1F, least = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
        length = 3, code = lead & 0x0F, least = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
        length = 4, code = lead & 0x07, least = 0x10000;
    } else {
        return std::nullopt;
    }
    if (text.size() < length)
        return std::nullopt;
    for (std::size_t i = 1; i < length; ++i) {
        const auto next = static_cast<unsigned char>(text[i]);
        if ((next & 0xC0) != 0x80)
            return std::nullopt;
        code = (code << 6) | (next & 0x3F);
    }
    if (code < least || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
        return std::nullopt;
    return Decoded{code, length};
}

bool IsControl(char32_t code) {
    return code < 0x20 || (code >= 0x7F && code <= 0x9F) || code == 0x2028 || code == 0x2029;
}

// Well-formed characters other than controls; a slash or backslash starts the name afresh.
std::string LastPartWithoutControls(std::string_view suggested) {
    std::string name;
    while (!suggested.empty()) {
        const std::optional<Decoded> one = DecodeOne(suggested);
        const std::size_t length = one ? one->length : 1;
        if (one && (one->code == '/' || one->code == '\\'))
            name.clear();
        else if (one && !IsControl(one->code))
            name.append(suggested.substr(0, length));
        suggested.remove_prefix(length);
    }
    return name;
}

// The longest start of valid UTF-8 `text` that fits in `bytes` without splitting a character.
std::string_view CutToBytes(std::string_view text, std::size_t bytes) {
    if (text.size() <= bytes)
        return text;
    std::size_t end = bytes;
    while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80)
        --end;
    return text.substr(0, end);
}

} // namespace

std::string SafeDownloadName(std::string_view suggested) {
    std::string name = LastPartWithoutControls(suggested);
    // A leading dot would hide the file, or name this folder or its parent.
    name.erase(0, name.find_first_not_of('.'));
    if (name.size() > maxDownloadNameBytes) {
        const std::size_t dot = name.rfind('.');
        const std::string_view whole = name;
        const bool keepExtension = dot != std::string::npos && name.size() - dot <= maxKeptExtensionBytes;
        const std::string_view extension = keepExtension ? whole.substr(dot) : std::string_view{};
        const std::string_view stem = keepExtension ? whole.substr(0, dot) : whole;
        name =
            std::string(CutToBytes(stem, maxDownloadNameBytes - extension.size())) + std::string(extension);
    }
    if (name.empty())
        return fallbackDownloadName;
    return name;
}

} // namespace platform::x11
