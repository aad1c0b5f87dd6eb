/*
 * Turns the resource script's text into dialog templates. ParseDialogTemplates takes the script
 * line by line and keeps at most one dialog open: a "dialog" line opens it, ReadDialogLine fills
 * it, and "end" closes it. One flag travels with the open dialog, and a single bad line sets it,
 * so that "end" drops the dialog instead of storing it. LoadDialogTemplate looks numbers up in the
 * parsed result of the embedded script.
 */
#include "platform/resources/dialog_template.h"

#include "platform/resources/resource_table.h"
#include "platform/resources/script_line.h"
#include "platform/support/text.h"

namespace platform {

namespace {

// Kinds match exactly, in lower case; an unknown one fails its control line and so costs the whole
// dialog.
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
bool ReadGeometry(const std::vector<ScriptToken>& tokens, std::size_t first, int& x, int& y, int& cx, int& cy,
                  DWORD& style, DWORD& exStyle) {
    // The exact count keeps the six reads below in range and also refuses extra tokens: a "dialog"
    // line (first = 2) needs 8, a "control" line (first = 4) needs 10.
    if (tokens.size() != first + 6) {
        return false;
    }
    auto nx = ScriptNumber<int>(tokens[first]);
    auto ny = ScriptNumber<int>(tokens[first + 1]);
    auto ncx = ScriptNumber<int>(tokens[first + 2]);
    auto ncy = ScriptNumber<int>(tokens[first + 3]);
    auto nstyle = ScriptNumber<DWORD>(tokens[first + 4]);
    auto nexStyle = ScriptNumber<DWORD>(tokens[first + 5]);
    if (!nx || !ny || !ncx || !ncy || !nstyle || !nexStyle) {
        return false;
    }
    // Written only once all six have parsed, so a failure leaves the caller's values as they were.
    x = *nx, y = *ny, cx = *ncx, cy = *ncy, style = *nstyle, exStyle = *nexStyle;
    return true;
}

// One line inside a dialog block; false when it does not make sense.
bool ReadDialogLine(const std::vector<ScriptToken>& tokens, DialogTemplate& dialog) {
    const std::string& keyword = tokens[0].text;
    if (keyword == "font" && tokens.size() == 6 && tokens[1].quoted) {
        auto points = ScriptNumber<int>(tokens[2]);
        auto weight = ScriptNumber<int>(tokens[3]);
        auto italic = ScriptNumber<int>(tokens[4]);
        auto charset = ScriptNumber<int>(tokens[5]);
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
        auto id = ScriptNumber<int>(tokens[2]);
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
        auto tokens = TokenizeScriptLine(NextScriptLine(script));
        if (!tokens) {
            // Outside a dialog this does no harm, as the next "dialog" line sets the flag afresh.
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
                auto number = ScriptNumber<int>(tokens->size() > 1 ? (*tokens)[1] : ScriptToken{});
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
            // A "dialog" line before the open one's "end" lands here too, so a forgotten "end"
            // loses both dialogs. One still open when the script runs out is not stored either.
            currentBroken = true;
        }
    }
    return dialogs;
}

std::optional<DialogTemplate> LoadDialogTemplate(int number) {
    // Parsed on the first call and kept; callers get copies. If two templates share a number, the
    // earlier one is returned.
    static const std::vector<DialogTemplate> dialogs = ParseDialogTemplates(ResourceScriptText());
    for (const DialogTemplate& dialog : dialogs) {
        if (dialog.number == number) {
            return dialog;
        }
    }
    return std::nullopt;
}

} // namespace platform
