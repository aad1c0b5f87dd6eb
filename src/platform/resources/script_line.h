// One line of the resource script as words and quoted strings, and the numbers written in it; the dialog
// templates and the string table read their lines through it.
#pragma once

#include <charconv>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

struct ScriptToken {
    std::string text;
    bool quoted = false;
};

// Splits one line into words and quoted strings; '#' outside a string ends the line. Nullopt when a string
// is not closed.
std::optional<std::vector<ScriptToken>> TokenizeScriptLine(std::string_view line);

// A decimal number, or a hexadecimal one after "0x".
template <typename T> std::optional<T> ScriptNumber(const ScriptToken& token) {
    if (token.quoted || token.text.empty()) {
        return std::nullopt;
    }
    std::string_view text = token.text;
    int base = 10;
    if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
        text.remove_prefix(2);
        base = 16;
    }
    T value{};
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value, base);
    if (error != std::errc() || end != text.data() + text.size()) {
        return std::nullopt;
    }
    return value;
}

// Takes the script's next line off `script`.
std::string_view NextScriptLine(std::string_view& script);

} // namespace platform
