/*
 * Takes the script apart in two steps: NextScriptLine cuts a line off the front of the view, and
 * TokenizeScriptLine walks that line once, copying its words and strings out.
 */
#include "platform/resources/script_line.h"

namespace platform {

std::optional<std::vector<ScriptToken>> TokenizeScriptLine(std::string_view line) {
    std::vector<ScriptToken> tokens;
    std::size_t i = 0;
    while (i < line.size()) {
        char c = line[i];
        if (c == ' ' || c == '\t' || c == '\r') {
            ++i;
        } else if (c == '#') {
            break;
        } else if (c == '"') {
            ScriptToken token{{}, true};
            ++i;
            while (i < line.size() && line[i] != '"') {
                // A backslash keeps the next character as it stands: \" puts a quote in the
                // string, and \n gives the letter n.
                if (line[i] == '\\' && i + 1 < line.size()) {
                    ++i;
                }
                token.text.push_back(line[i++]);
            }
            if (i == line.size()) {
                return std::nullopt;
            }
            ++i;
            tokens.push_back(std::move(token));
        } else {
            std::size_t start = i;
            // A '#' within a word stays part of it, but a quote ends the word even without a
            // space.
            while (i < line.size() && line[i] != ' ' && line[i] != '\t' && line[i] != '\r' &&
                   line[i] != '"') {
                ++i;
            }
            tokens.push_back({std::string(line.substr(start, i - start)), false});
        }
    }
    return tokens;
}

std::string_view NextScriptLine(std::string_view& script) {
    std::size_t end = script.find('\n');
    std::string_view line = script.substr(0, end);
    // A last line without a newline empties the view, so a loop until empty ends.
    script.remove_prefix(end == std::string_view::npos ? script.size() : end + 1);
    return line;
}

} // namespace platform
