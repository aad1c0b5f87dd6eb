// What the shell calls keep: the program's icons in the notification area, its pop-up menus, the stock
// cursors, the cursor it set last and the icons loaded from its resources.
#pragma once

#include "platform/contract/win_types.h"

#include <map>
#include <memory>
#include <utility>

struct HCURSOR__;
using HCURSOR = HCURSOR__*;

namespace platform {

struct ShellState {
    ShellState();
    ShellState(const ShellState&) = delete;
    ShellState& operator=(const ShellState&) = delete;
    ~ShellState();

    struct TrayEntry {
        UINT callbackMessage = 0;
    };
    std::map<std::pair<HWND, UINT>, TrayEntry> trayIcons;
    std::map<HMENU, std::unique_ptr<HMENU__>> menus;
    std::unique_ptr<HCURSOR__> arrowCursor;
    std::unique_ptr<HCURSOR__> handCursor;
    HCURSOR cursor = nullptr; // the arrow until one is set
    std::map<int, HICON> loadedIcons;
};

} // namespace platform
