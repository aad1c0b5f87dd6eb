// Conversions between the UTF-8 of files and pages and the UTF-16 of window texts.
#pragma once

#include <string>
#include <string_view>

namespace platform {

// Malformed input becomes U+FFFD rather than being dropped, so a bad byte stays visible.
std::u16string Utf8ToUtf16(std::string_view text);
std::string Utf16ToUtf8(std::u16string_view text);

} // namespace platform
