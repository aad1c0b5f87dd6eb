/*
 * Gathers the named values of a request into one map of strings. FieldsOf starts from the
 * parameters httplib has parsed and lays the fields of a JSON body over them. The JSON is read in
 * a single pass: the reader's methods share one cursor, move it past what they recognize, and
 * return nothing on failure. Object passes such a failure straight up, so a malformed body adds no
 * fields at all rather than some of them.
 */
#include "request_fields.h"

#include <httplib.h>

#include <cctype>

namespace {

// Holds a view, not a copy, so the text must outlive the reader. The cursor is never set back, so
// a reader serves for one Object call.
class FlatJsonReader {
public:
    explicit FlatJsonReader(std::string_view json) : text(json) {}

    // A repeated name keeps its last value. A comma must be followed by another field: after
    // {"a":1,} String finds no opening quote and the parse fails.
    std::optional<RequestFields> Object() {
        RequestFields fields;
        if (!Take('{')) {
            return std::nullopt;
        }
        if (Take('}')) {
            return End(fields);
        }
        do {
            std::optional<std::string> name = String();
            if (!name || !Take(':')) {
                return std::nullopt;
            }
            std::optional<std::string> value = Value();
            if (!value) {
                return std::nullopt;
            }
            fields[*name] = *value;
        } while (Take(','));
        if (!Take('}')) {
            return std::nullopt;
        }
        return End(fields);
    }

private:
    // Anything but white space after the closing brace makes the whole parse fail.
    std::optional<RequestFields> End(const RequestFields& fields) {
        SkipSpace();
        return at == text.size() ? std::optional(fields) : std::nullopt;
    }

    void SkipSpace() {
        while (at < text.size() && std::isspace(static_cast<unsigned char>(text[at]))) {
            ++at;
        }
    }

    // On a mismatch just the white space is consumed, so the caller can go on to try another
    // character.
    bool Take(char c) {
        SkipSpace();
        if (at < text.size() && text[at] == c) {
            ++at;
            return true;
        }
        return false;
    }

    std::optional<std::string> Value() {
        SkipSpace();
        if (at < text.size() && text[at] == '"') {
            return String();
        }
        std::size_t start = at;
        // A bare word is returned as written: -1.5e3 stays the text "-1.5e3". A '{' or '[' gives
        // an empty run, which is how nested objects and arrays are turned down.
        while (at < text.size() && (std::isalnum(static_cast<unsigned char>(text[at])) || text[at] == '-' ||
                                    text[at] == '+' || text[at] == '.')) {
            ++at;
        }
        if (at == start) {
            return std::nullopt;
        }
        std::string word(text.substr(start, at - start));
        // null is sent for "no value", which every field reads as empty.
        return word == "null" ? "" : word;
    }

    std::optional<unsigned> Hex4() {
        // Checked once here, so the loop can read four characters without a test of its own.
        if (at + 4 > text.size()) {
            return std::nullopt;
        }
        unsigned value = 0;
        for (int i = 0; i < 4; ++i) {
            char c = text[at++];
            if (!std::isxdigit(static_cast<unsigned char>(c))) {
                return std::nullopt;
            }
            // Shifts in one hex digit a round: "00e9" goes 0, 0, 14, 233.
            value = value * 16 +
                    static_cast<unsigned>(std::isdigit(static_cast<unsigned char>(c))
                                              ? c - '0'
                                              : std::tolower(static_cast<unsigned char>(c)) - 'a' + 10);
        }
        return value;
    }

    // Writes one to four bytes, depending on the size of the code. U+00E9 is 233, below 0x800, so
    // it becomes 0xC0 | 3 and 0x80 | 0x29, the bytes C3 A9.
    static void AppendUtf8(std::string& out, unsigned code) {
        if (code < 0x80) {
            out += static_cast<char>(code);
        } else if (code < 0x800) {
            out += static_cast<char>(0xC0 | (code >> 6));
            out += static_cast<char>(0x80 | (code & 0x3F));
        } else if (code < 0x10000) {
            out += static_cast<char>(0xE0 | (code >> 12));
            out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (code & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | (code >> 18));
            out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (code & 0x3F));
        }
    }

    // Expects the cursor just past the backslash with at least one character left, which String
    // checks before the call.
    std::optional<unsigned> Escape() {
        char c = text[at++];
        switch (c) {
        case '"':
        case '\\':
        case '/':
            return static_cast<unsigned>(c);
        case 'b':
            return '\b';
        case 'f':
            return '\f';
        case 'n':
            return '\n';
        case 'r':
            return '\r';
        case 't':
            return '\t';
        case 'u':
            break;
        default:
            return std::nullopt;
        }
        std::optional<unsigned> code = Hex4();
        if (code && *code >= 0xD800 && *code < 0xDC00 && text.substr(at, 2) == "\\u") {
            at += 2;
            std::optional<unsigned> low = Hex4();
            if (!low || *low < 0xDC00 || *low >= 0xE000) {
                return std::nullopt;
            }
            return 0x10000 + ((*code - 0xD800) << 10) + (*low - 0xDC00);
        }
        return code;
    }

    std::optional<std::string> String() {
        if (!Take('"')) {
            return std::nullopt;
        }
        std::string value;
        while (at < text.size()) {
            char c = text[at++];
            if (c == '"') {
                return value;
            }
            if (c != '\\') {
                // Bytes are copied as they are, so UTF-8 text in the body needs no decoding.
                value += c;
                continue;
            }
            if (at >= text.size()) {
                break;
            }
            std::optional<unsigned> code = Escape();
            if (!code) {
                return std::nullopt;
            }
            AppendUtf8(value, *code);
        }
        // The text ran out before the closing quote.
        return std::nullopt;
    }

    std::string_view text;
    std::size_t at = 0;
};

} // namespace

std::optional<RequestFields> ParseFlatJsonObject(std::string_view json) {
    return FlatJsonReader(json).Object();
}

RequestFields FieldsOf(const httplib::Request& request) {
    RequestFields fields;
    for (const auto& [name, value] : request.params) {
        // emplace leaves an entry that is already there alone, so the first value met for a
        // repeated name stays; the JSON loop below overwrites instead.
        fields.emplace(name, value);
    }
    // Testing just the start lets a suffix such as "; charset=utf-8" through.
    if (request.get_header_value("Content-Type").starts_with("application/json")) {
        if (std::optional<RequestFields> json = ParseFlatJsonObject(request.body)) {
            for (const auto& [name, value] : *json) {
                fields[name] = value;
            }
        }
    }
    return fields;
}
