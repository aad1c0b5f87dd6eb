/*
 * Builds JSON by appending to one string. An object starts as an open brace, each added member
 * goes through Key for its comma and quoted name, and Text closes a copy, so members can still be
 * added afterwards.
 */
#include "json_writer.h"

#include <cmath>
#include <cstdio>

std::string JsonQuote(std::string_view text) {
    std::string quoted = "\"";
    for (char c : text) {
        switch (c) {
        case '"':
            quoted += "\\\"";
            break;
        case '\\':
            quoted += "\\\\";
            break;
        case '\n':
            quoted += "\\n";
            break;
        case '\r':
            quoted += "\\r";
            break;
        case '\t':
            quoted += "\\t";
            break;
        default:
            if (static_cast<unsigned char>(c) < 0x20) {
                char escape[8];
                std::snprintf(escape, sizeof escape, "\\u%04x", static_cast<unsigned>(c));
                quoted += escape;
            } else {
                // Bytes from 0x80 up pass through: the text is UTF-8 and so is the response.
                quoted += c;
            }
        }
    }
    return quoted + "\"";
}

void JsonObject::Key(std::string_view name) {
    // More than the opening brace means that a member is already there.
    if (text.size() > 1) {
        text += ",";
    }
    text += JsonQuote(name);
    text += ":";
}

JsonObject& JsonObject::Add(std::string_view name, std::string_view value) {
    Key(name);
    text += JsonQuote(value);
    return *this;
}

JsonObject& JsonObject::Add(std::string_view name, bool value) {
    Key(name);
    text += value ? "true" : "false";
    return *this;
}

JsonObject& JsonObject::Add(std::string_view name, double value) {
    Key(name);
    // JSON has no notation for NaN or infinity.
    if (!std::isfinite(value)) {
        text += "null";
        return *this;
    }
    char number[40];
    // Sixteen digits print whole numbers such as byte counts without a fraction or exponent:
    // 16384.0 becomes 16384.
    std::snprintf(number, sizeof number, "%.16g", value);
    text += number;
    return *this;
}

// The value goes in unquoted and unchecked, so it must already be valid JSON.
JsonObject& JsonObject::AddRaw(std::string_view name, std::string_view json) {
    Key(name);
    text += json;
    return *this;
}
