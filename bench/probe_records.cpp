/*
 * Reads a JSON array of flat objects in one forward pass, without building a general JSON tree. A
 * small cursor class hands out single characters, strings and bare values; one function assembles
 * an object from them, and the list parser repeats that until the closing bracket. A failure at
 * any level returns nothing for the whole list, so callers never get part of one. Values stay text
 * until NumberField converts one.
 */
#include "probe_records.h"

#include <cstdlib>

namespace bench {

namespace {

// A cursor over text it doesn't own: the characters passed in must outlive it.
class Reader {
public:
    explicit Reader(std::string_view json) : text(json) {}

    // Moves on only past a match, apart from leading white space, so a caller can try one
    // character and then another.
    bool Eat(char c) {
        SkipSpace();
        if (at < text.size() && text[at] == c) {
            ++at;
            return true;
        }
        return false;
    }
    bool AtEnd() {
        SkipSpace();
        return at == text.size();
    }
    std::optional<std::string> String() {
        if (!Eat('"'))
            return std::nullopt;
        std::string value;
        while (at < text.size() && text[at] != '"') {
            char c = text[at++];
            // A backslash takes the next character with it, so \" doesn't end the string.
            if (c == '\\' && at < text.size()) {
                char escaped = text[at++];
                switch (escaped) {
                case 'n':
                    value += '\n';
                    break;
                case 't':
                    value += '\t';
                    break;
                case 'r':
                    value += '\r';
                    break;
                case 'b':
                    value += '\b';
                    break;
                case 'f':
                    value += '\f';
                    break;
                case 'u':
                    value += "\\u";
                    break;
                default:
                    value += escaped;
                }
                continue;
            }
            value += c;
        }
        // Fails when the text ran out before a closing quote.
        if (!Eat('"'))
            return std::nullopt;
        return value;
    }
    // A number or true/false/null, as written.
    std::optional<std::string> Bare() {
        SkipSpace();
        std::size_t start = at;
        while (at < text.size() && text[at] != ',' && text[at] != '}' && text[at] != ' ' && text[at] != '\n')
            ++at;
        // Nothing before the delimiter means a missing value, as in {"a":}.
        if (at == start)
            return std::nullopt;
        return std::string(text.substr(start, at - start));
    }
    bool PeekQuote() {
        SkipSpace();
        return at < text.size() && text[at] == '"';
    }

private:
    void SkipSpace() {
        while (at < text.size() &&
               (text[at] == ' ' || text[at] == '\n' || text[at] == '\t' || text[at] == '\r'))
            ++at;
    }

    std::string_view text;
    std::size_t at = 0;
};

std::optional<ProbeRecord> Object(Reader& reader) {
    if (!reader.Eat('{'))
        return std::nullopt;
    ProbeRecord record;
    if (reader.Eat('}'))
        return record;
    // After a comma another name must follow, so a trailing comma makes the object malformed.
    do {
        std::optional<std::string> name = reader.String();
        if (!name || !reader.Eat(':'))
            return std::nullopt;
        std::optional<std::string> value = reader.PeekQuote() ? reader.String() : reader.Bare();
        if (!value)
            return std::nullopt;
        // A repeated name keeps its last value.
        record[*name] = *value;
    } while (reader.Eat(','));
    if (!reader.Eat('}'))
        return std::nullopt;
    return record;
}

} // namespace

std::optional<std::vector<ProbeRecord>> ParseProbeList(std::string_view json) {
    Reader reader(json);
    std::vector<ProbeRecord> records;
    if (!reader.Eat('['))
        return std::nullopt;
    if (!reader.Eat(']')) {
        do {
            std::optional<ProbeRecord> record = Object(reader);
            if (!record)
                return std::nullopt;
            records.push_back(std::move(*record));
        } while (reader.Eat(','));
        if (!reader.Eat(']'))
            return std::nullopt;
    }
    // Anything but white space after the closing bracket rejects the list.
    if (!reader.AtEnd())
        return std::nullopt;
    return records;
}

std::optional<double> NumberField(const ProbeRecord& record, const std::string& name) {
    auto found = record.find(name);
    // An empty text is refused here because strtod would read it as 0 and leave the end check
    // below satisfied.
    if (found == record.end() || found->second.empty())
        return std::nullopt;
    char* end = nullptr;
    double value = std::strtod(found->second.c_str(), &end);
    // The whole text must be a number: "12.5" gives 12.5, while "12ms" and "true" give nothing.
    if (*end != '\0')
        return std::nullopt;
    return value;
}

} // namespace bench
