// The shell role of the X11 display: the pointer's shape, hot keys (KDE's shortcut service where it runs,
// else grabbed on the root window, or bound by the desktop portal on a Wayland session), the tray, pop-up
// menus, message boxes and tool tips.
#pragma once

#include "platform/contract/display.h"
#include "platform/gtk/shell/desktop_notices.h"
#include "platform/gtk/shell/desktop_settings.h"
#include "platform/gtk/shell/hot_keys.h"
#include "platform/gtk/shell/kde_hot_keys.h"
#include "platform/gtk/shell/message_box.h"
#include "platform/gtk/shell/portal_hot_keys.h"
#include "platform/gtk/shell/tray_icons.h"
#include "platform/gtk/windows/gtk_windows.h"
#include "platform/support/text.h"

namespace platform::x11 {

class GtkShell final : public ShellDisplay {
public:
    explicit GtkShell(GtkWindows& shownWindows) : windows(shownWindows) {}

    void SetCursorShape(CursorShape shape) override;
    POINT CursorPosition() override;
    DoubleClickLimits DoubleClick() override { return DesktopDoubleClick(); }
    HotKeyGrab GrabHotKey(UINT modifiers, UINT virtualKey) override {
        if (kdeHotKeys.Present())
            return kdeHotKeys.Grab(modifiers, virtualKey);
        if (onWayland)
            return portalHotKeys.Grab(modifiers, virtualKey);
        return hotKeys.Grab(modifiers, virtualKey) ? HotKeyGrab::Held : HotKeyGrab::Refused;
    }
    bool UngrabHotKey(UINT modifiers, UINT virtualKey) override {
        if (kdeHotKeys.Holds(modifiers, virtualKey))
            return kdeHotKeys.Ungrab(modifiers, virtualKey);
        return onWayland ? portalHotKeys.Ungrab(modifiers, virtualKey)
                         : hotKeys.Ungrab(modifiers, virtualKey);
    }
    bool AddTrayIcon(const TrayIconRecord& icon) override { return trayIcons.Add(icon); }
    bool RemoveTrayIcon(HWND window, UINT id) override { return trayIcons.Remove(window, id); }
    bool TrayIconShown(HWND window, UINT id) override { return trayIcons.Shown(window, id); }
    void ShowNotice(const std::u16string& title, const std::u16string& text) override {
        notices.Show(Utf16ToUtf8(title), Utf16ToUtf8(text));
    }
    UINT TrackPopupMenu(HWND owner, const std::vector<MenuItemRecord>& items, POINT at) override;
    int MessageBox(HWND owner, const std::u16string& text, const std::u16string& caption, UINT type) override;
    void ShowToolTip(HWND, const std::u16string& text, POINT screenPoint) override;
    void HideToolTip() override { toolTip.Hide(); }

    void Connect(DisplayReports* reports) {
        hotKeys.Connect(reports);
        kdeHotKeys.Connect(reports);
        portalHotKeys.Connect(reports);
        trayIcons.Connect(reports);
    }

private:
    GtkWindows& windows;
    // Through XWayland an X grab fires only while one of our windows has the focus.
    bool onWayland = g_getenv("WAYLAND_DISPLAY") && *g_getenv("WAYLAND_DISPLAY");
    HotKeys hotKeys;
    KdeHotKeys kdeHotKeys;
    PortalHotKeys portalHotKeys;
    TrayIcons trayIcons;
    DesktopNotices notices;
    ToolTipWindow toolTip;
    GObjectPtr<GdkCursor> cursor;
    CursorShape cursorShape = CursorShape::Arrow;
};

} // namespace platform::x11
