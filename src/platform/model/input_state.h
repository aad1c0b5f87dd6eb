// What the model remembers of the user's input between reports: capture, focus, the last click, mouse
// tracking and the hot keys each window holds.
#pragma once

#include "platform/contract/display_reports.h"
#include "platform/contract/win_types.h"
#include "platform/model/click_pairing.h"

#include <cstdint>
#include <map>
#include <utility>

namespace platform {

struct InputState {
    InputState() = default;
    InputState(const InputState&) = delete;
    InputState& operator=(const InputState&) = delete;
    ~InputState(); // stops a hover wait still pending

    HWND capture = nullptr;
    HWND focus = nullptr;
    HWND lastUnderPointer = nullptr;
    HWND lastClickWindow = nullptr;
    MouseButton lastClickButton = MouseButton::Left;
    ClickPairing clicks; // of the last window and button pressed
    POINT lastPointer{};
    HWND tracked = nullptr;
    DWORD trackFlags = 0;
    UINT hoverMilliseconds = 0;
    unsigned hoverSource = 0;
    struct HotKey {
        UINT modifiers;
        UINT virtualKey;
        bool ownWindowsOnly = false; // the desktop binds no system-wide keys
    };
    std::map<std::pair<HWND, int>, HotKey> hotKeys;
    bool toldOwnWindowsOnly = false; // the program heard once this run that its hot keys stay in its windows
};

} // namespace platform
