// Dialog templates as declared in the resource script: sizes in dialog units, styles, font and controls.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/contract/win_types.h"

namespace platform {

// The window class of the web-browser control in a template.
inline constexpr std::string_view webBrowserClassName = "{8856F961-340A-11D0-A96B-00C04FD705A2}";

struct DialogControlTemplate {
    int id = 0;
    std::string className; // "Button", "Static" or webBrowserClassName
    std::u16string text;
    int x = 0, y = 0, cx = 0, cy = 0;
    DWORD style = 0, exStyle = 0;
};

struct DialogTemplate {
    int number = 0;
    int x = 0, y = 0, cx = 0, cy = 0;
    DWORD style = 0, exStyle = 0;
    std::u16string caption;
    std::u16string fontFace;
    int pointSize = 0;
    int weight = 0;
    bool italic = false;
    int charset = 0;
    std::vector<DialogControlTemplate> controls; // in template (tab) order
};

// The template with this number from the embedded resource script, or nullopt if there is none.
std::optional<DialogTemplate> LoadDialogTemplate(int number);

// Every well-formed template of a script's text; a malformed dialog is left out whole.
std::vector<DialogTemplate> ParseDialogTemplates(std::string_view script);

} // namespace platform
