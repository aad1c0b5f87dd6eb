/*
 * Reads numbered texts out of a script line by line, tracking whether the current line lies inside
 * a table, and answers lookups by number from a map.
 */
#include "platform/resources/string_table.h"

#include "platform/resources/resource_table.h"
#include "platform/resources/script_line.h"

namespace platform {

namespace {

// A quoted token is never a keyword, so a text that reads "end" cannot close a table.
bool IsKeyword(const ScriptToken& token, std::string_view keyword) {
    return !token.quoted && token.text == keyword;
}

} // namespace

std::map<int, std::string> ParseStringTables(std::string_view script) {
    std::map<int, std::string> strings;
    bool inTable = false;
    while (!script.empty()) {
        const auto tokens = TokenizeScriptLine(NextScriptLine(script));
        if (!tokens || tokens->empty()) {
            continue;
        }
        const ScriptToken& first = tokens->front();
        if (!inTable) {
            inTable = tokens->size() == 1 && IsKeyword(first, "stringtable");
            continue;
        }
        if (IsKeyword(first, "end")) {
            inTable = false;
            continue;
        }
        const std::optional<int> number = ScriptNumber<int>(first);
        // A lone "begin" has one token, so the test that drops malformed lines passes over it too.
        if (number && tokens->size() == 2 && (*tokens)[1].quoted) {
            strings.emplace(*number, (*tokens)[1].text);
        }
    }
    return strings;
}

std::optional<std::string> LoadResourceString(int number) {
    // Parsed once, by the first lookup; later ones only read the map.
    static const std::map<int, std::string> strings = ParseStringTables(ResourceScriptText());
    const auto found = strings.find(number);
    if (found == strings.end()) {
        return std::nullopt;
    }
    return found->second;
}

} // namespace platform
