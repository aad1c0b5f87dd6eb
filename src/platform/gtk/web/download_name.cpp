#include "platform/gtk/web/download_name.h"

#include "platform/support/text.h"

#include <cstdint>

namespace platform::x11 {

namespace {

// An extension longer than this is part of the name, not worth keeping over the name's start.
constexpr std::size_t maxKeptExtensionBytes = 16;

bool IsControl(char32_t code) {
    return code < 0x20 || (code >= 0x7F && code <= 0x9F) || code == 0x2028 || code == 0x2029;
}

// Well-formed characters other than controls; a slash or backslash starts the name afresh.
std::string LastPartWithoutControls(std::string_view suggested) {
    std::string name;
    while (!suggested.empty()) {
        char32_t code = 0;
        const std::size_t decoded = DecodeUtf8(suggested, 0, code);
        const std::size_t length = decoded ? decoded : 1;
        if (decoded && (code == '/' || code == '\\'))
            name.clear();
        else if (decoded && !IsControl(code))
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
