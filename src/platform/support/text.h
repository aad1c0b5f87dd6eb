// Conversions between the UTF-8 of files and pages and the UTF-16 of window texts, and the lossless pair for
// file names.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace platform {

// Malformed input becomes U+FFFD rather than being dropped, so a bad byte stays visible.
std::u16string Utf8ToUtf16(std::string_view text);
std::string Utf16ToUtf8(std::u16string_view text);

// The well-formed UTF-8 character at text[at]: its length, with its value in `code`; 0 when the byte there
// starts none (overlong forms, surrogates and values past U+10FFFF are no characters).
std::size_t DecodeUtf8(std::string_view text, std::size_t at, char32_t& code);

// File names are bytes: these carry every one of them through wide strings and back without loss. A byte that
// starts no well-formed character becomes a lone low surrogate (U+DC80 to U+DCFF) and returns as the byte.
// A wide path with any other lone surrogate names no file: nothing.
std::u16string PathToWide(std::string_view path);
std::optional<std::string> WideToPath(std::u16string_view path);

} // namespace platform
