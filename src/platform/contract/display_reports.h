// The one entry for everything a display reports: what the user did with mouse and keyboard, what the window
// manager did to a window, and what happened at the notification area. Each report becomes the window
// messages the model's windows expect.
#pragma once

#include "platform/contract/win_types.h"

#include <cstdint>

namespace platform {

class Model;
enum class HotKeyGrab; // display.h

enum class MouseButton { Left, Right };

class DisplayReports {
public:
    explicit DisplayReports(Model& owner) : model(owner) {}
    DisplayReports(const DisplayReports&) = delete;
    DisplayReports& operator=(const DisplayReports&) = delete;

    // The user. Points are in the top-level window's client coordinates; times in milliseconds.
    void PointerMoved(HWND topLevel, POINT point);
    void PointerLeft(HWND topLevel);
    void ButtonPressed(HWND topLevel, POINT point, MouseButton button, std::uint32_t time);
    void ButtonReleased(HWND topLevel, POINT point, MouseButton button);
    void KeyPressed(HWND topLevel, UINT virtualKey);
    void HotKeyPressed(UINT modifiers, UINT virtualKey);

    // The desktop. The later answer to a hot key the display had to ask for.
    void HotKeyAnswered(UINT modifiers, UINT virtualKey, HotKeyGrab answer);
    // A key pressed in one of the program's windows: true when it is a hot key the desktop could not bind
    // system-wide, which it then is, and the window's page never sees it.
    bool OwnWindowHotKey(UINT modifiers, UINT virtualKey);

    // The window manager.
    void WindowMoved(HWND window, POINT topLeft);
    void WindowMinimized(HWND window, bool minimized);
    void CloseRequested(HWND window);
    // The window manager gave one of the program's windows the keyboard.
    void WindowActivated(HWND window);

    // The notification area: a mouse message over one of the program's icons.
    void TrayIconEvent(HWND window, UINT id, UINT mouseMessage);
    // The player chose an item of a menu a tray host showed for the window: the command, as a menu's choice.
    void MenuCommandChosen(HWND owner, UINT command);

private:
    Model& model;
};

} // namespace platform
