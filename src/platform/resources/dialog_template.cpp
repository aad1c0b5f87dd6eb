#include "platform/resources/dialog_template.h"

#include <charconv>

#include "platform/resources/resource_table.h"
#include "platform/support/text.h"

namespace platform {

namespace {

struct Token {
    std::string text;
    bool quoted = false;
};

// Splits one line into words and quoted strings; '#' outside a string ends the line. Nullopt when a string
// is not closed.
std::optional<std::vector<Token>> Tokenize(std::string_view line) {
    std::vector<Token> tokens;
    std::size_t i = 0;
    while (i < line.size()) {
        char c = line[i];
        if (c == ' ' || c == '\t' || c == '\r') {
            ++i;
        } else if (c == '#') {
            break;
        } else if (c == '"') {
            Token token{{}, true};
            ++i;
            while (i < line.size() && line[i] != '"') {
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
            while (i < line.size() && line[i] != ' ' && line[i] != '\t' && line[i] != '\r' &&
                   line[i] != '"') {
                ++i;
            }
            tokens.push_back({std::string(line.substr(start, i - start)), false});
        }
    }
    return tokens;
}

// A decimal number, or a hexadecimal one after "0x".
template <typename T> std::optional<T> Number(const Token& token) {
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

std::optional<std::string> ClassOfKind(std::string_view kind) {
    if (kind == "button") {
        return "Button";
    }
    if (kind == "static") {
        return "Static";
    }
    if (kind == "browser") {
        return std::string(webBrowserClassName);
    }
    return std::nullopt;
}

// Reads "<x> <y> <cx> <cy> <style> <exstyle>" starting at tokens[first].
bool ReadGeometry(const std::vector<Token>& tokens, std::size_t first, int& x, int& y, int& cx, int& cy,
                  DWORD& style, DWORD& exStyle) {
    if (tokens.size() != first + 6) {
        return false;
    }
    auto nx = Number<int>(tokens[first]);
    auto ny = Number<int>(tokens[first + 1]);
    auto ncx = Number<int>(tokens[first + 2]);
    auto ncy = Number<int>(tokens[first + 3]);
    auto nstyle = Number<DWORD>(tokens[first + 4]);
    auto nexStyle = Number<DWORD>(tokens[first + 5]);
    if (!nx || !ny || !ncx || !ncy || !nstyle || !nexStyle) {
        return false;
    }
    x = *nx, y = *ny, cx = *ncx, cy = *ncy, style = *nstyle, exStyle = *nexStyle;
    return true;
}

// One line inside a dialog block; false when it does not make sense.
bool ReadDialogLine(const std::vector<Token>& tokens, DialogTemplate& dialog) {
    const std::string& keyword = tokens[0].text;
    if (keyword == "font" && tokens.size() == 6 && tokens[1].quoted) {
        auto points = Number<int>(tokens[2]);
        auto weight = Number<int>(tokens[3]);
        auto italic = Number<int>(tokens[4]);
        auto charset = Number<int>(tokens[5]);
        if (!points || !weight || !italic || !charset) {
            return false;
        }
        dialog.fontFace = Utf8ToUtf16(tokens[1].text);
        dialog.pointSize = *points;
        dialog.weight = *weight;
        dialog.italic = *italic != 0;
        dialog.charset = *charset;
        return true;
    }
    if (keyword == "caption" && tokens.size() == 2 && tokens[1].quoted) {
        dialog.caption = Utf8ToUtf16(tokens[1].text);
        return true;
    }
    if (keyword == "control" && tokens.size() == 10 && tokens[3].quoted) {
        DialogControlTemplate control;
        auto className = ClassOfKind(tokens[1].text);
        auto id = Number<int>(tokens[2]);
        if (!className || !id ||
            !ReadGeometry(tokens, 4, control.x, control.y, control.cx, control.cy, control.style,
                          control.exStyle)) {
            return false;
        }
        control.id = *id;
        control.className = std::move(*className);
        control.text = Utf8ToUtf16(tokens[3].text);
        dialog.controls.push_back(std::move(control));
        return true;
    }
    return false;
}

} // namespace

std::vector<DialogTemplate> ParseDialogTemplates(std::string_view script) {
    std::vector<DialogTemplate> dialogs;
    std::optional<DialogTemplate> current;
    bool currentBroken = false;
    while (!script.empty()) {
        std::size_t end = script.find('\n');
        std::string_view line = script.substr(0, end);
        script.remove_prefix(end == std::string_view::npos ? script.size() : end + 1);
        auto tokens = Tokenize(line);
        if (!tokens) {
            currentBroken = true;
            continue;
        }
        if (tokens->empty()) {
            continue;
        }
        const std::string& keyword = (*tokens)[0].text;
        if (!current) {
            if (keyword == "dialog") {
                DialogTemplate dialog;
                auto number = Number<int>(tokens->size() > 1 ? (*tokens)[1] : Token{});
                currentBroken = !number || !ReadGeometry(*tokens, 2, dialog.x, dialog.y, dialog.cx, dialog.cy,
                                                         dialog.style, dialog.exStyle);
                dialog.number = number.value_or(0);
                current = std::move(dialog);
            }
            continue;
        }
        if (keyword == "end") {
            if (!currentBroken) {
                dialogs.push_back(std::move(*current));
            }
            current.reset();
            currentBroken = false;
        } else if (!ReadDialogLine(*tokens, *current)) {
            currentBroken = true;
        }
    }
    return dialogs;
}

std::optional<DialogTemplate> LoadDialogTemplate(int number) {
    static const std::vector<DialogTemplate> dialogs = ParseDialogTemplates(ResourceScriptText());
    for (const DialogTemplate& dialog : dialogs) {
        if (dialog.number == number) {
            return dialog;
        }
    }
    return std::nullopt;
}

} // namespace platform
