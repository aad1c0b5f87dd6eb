/*
 * Carries the shell calls (tray icons, popup menus, message boxes, cursors, icons) to the current
 * display and keeps the handles and icon records behind them in the current Win32State. What the
 * player does with a tray icon or a menu comes back through DisplayReports or the result of
 * TrackPopupMenu, and reaches the owner window as a posted message.
 */
#include "platform/win32/shell.h"

#include "platform/model/message_loop.h"
#include "platform/model/model.h"
#include "platform/model/window_system.h"
#include "platform/resources/resource_table.h"
#include "platform/win32/gdi.h"
#include "platform/win32/shell_state.h"
#include "platform/win32/win32_state.h"

#include <map>
#include <memory>
#include <vector>

struct HCURSOR__ {
    platform::CursorShape shape;
};
struct HMENU__ {
    std::vector<platform::MenuItemRecord> items;
};

namespace {

platform::ShellState& State() {
    return platform::Win32State::Current().shell;
}

auto& TrayIcons() {
    return State().trayIcons;
}

auto& Menus() {
    return State().menus;
}

} // namespace

BOOL Shell_NotifyIconW(DWORD action, NOTIFYICONDATAW* data) {
    if (!data)
        return FALSE;
    platform::ShellDisplay& display = platform::CurrentDisplay().Shell();
    const std::pair<HWND, UINT> key{data->hWnd, data->uID};
    if (action == NIM_ADD) {
        // An icon is known by its window and id together; adding the same pair twice fails, as
        // does a window that does not exist.
        if (TrayIcons().count(key) || !platform::Windows().IsWindow(data->hWnd))
            return FALSE;
        platform::TrayIconRecord record;
        record.window = data->hWnd;
        record.id = data->uID;
        // Zero stands for no callback, and TrayIconEvent then posts nothing.
        record.callbackMessage = data->uFlags & NIF_MESSAGE ? data->uCallbackMessage : 0;
        if (data->uFlags & NIF_TIP)
            record.tip = data->szTip;
        if (data->uFlags & NIF_ICON)
            record.iconPng = platform::IconPng(data->hIcon);
        if (!display.AddTrayIcon(record))
            return FALSE;
        // Recorded after the display has accepted the icon, so a refused one leaves no entry and
        // can be added again later.
        TrayIcons()[key] = {record.callbackMessage};
        return TRUE;
    }
    // The balloon of an icon: the desktop's notification, which never waits for the player.
    if (action == NIM_MODIFY) {
        if (!TrayIcons().count(key))
            return FALSE;
        // Without NIF_INFO the call changes nothing, yet gives TRUE for a known icon.
        if (data->uFlags & NIF_INFO)
            display.ShowNotice(data->szInfoTitle, data->szInfo);
        return TRUE;
    }
    if (action == NIM_DELETE) {
        // The record goes first, so the icon is forgotten even when the display reports that it
        // could not remove it.
        if (!TrayIcons().erase(key))
            return FALSE;
        return display.RemoveTrayIcon(data->hWnd, data->uID) ? TRUE : FALSE;
    }
    return FALSE;
}

bool TrayIconShown(HWND window, UINT id) {
    // Both sides have to agree: the icon was added here and the display still shows it.
    return TrayIcons().count({window, id}) && platform::CurrentDisplay().Shell().TrayIconShown(window, id);
}

HMENU CreatePopupMenu() {
    auto menu = std::make_unique<HMENU__>();
    HMENU handle = menu.get();
    // The map owns the menu until DestroyMenu; the handle is the bare address and was taken before
    // the move.
    Menus().emplace(handle, std::move(menu));
    return handle;
}

BOOL AppendMenuW(HMENU menu, UINT, UINT_PTR id, const char16_t* text) {
    auto found = Menus().find(menu);
    if (found == Menus().end())
        return FALSE;
    found->second->items.push_back({UINT(id), text ? text : u""});
    return TRUE;
}

BOOL TrackPopupMenu(HMENU menu, UINT flags, int x, int y, int, HWND owner, const RECT*) {
    auto found = Menus().find(menu);
    if (found == Menus().end() || !platform::Windows().IsWindow(owner))
        return FALSE;
    // A copy, so the items stay valid even if the menu is destroyed while the popup is open.
    const std::vector<platform::MenuItemRecord> items = found->second->items;
    UINT command = platform::CurrentDisplay().Shell().TrackPopupMenu(owner, items, {x, y});
    // With TPM_RETURNCMD the chosen id is the result and no message is posted. Otherwise the id
    // goes to the owner as WM_COMMAND, and TRUE is returned even when nothing was chosen.
    if (flags & TPM_RETURNCMD)
        return BOOL(command);
    if (command)
        platform::PostMessageToWindow(owner, WM_COMMAND, command, 0);
    return TRUE;
}

BOOL DestroyMenu(HMENU menu) {
    return Menus().erase(menu) ? TRUE : FALSE;
}

int MessageBoxW(HWND owner, const char16_t* text, const char16_t* caption, UINT type) {
    return platform::CurrentDisplay().Shell().MessageBox(owner, text ? text : u"",
                                                         caption ? caption : u"Error", type);
}

BOOL GetCursorPos(POINT* point) {
    if (!point)
        return FALSE;
    *point = platform::CurrentDisplay().Shell().CursorPosition();
    return TRUE;
}

HCURSOR LoadCursorW(HINSTANCE, int id) {
    // Every id but IDC_HAND gives the arrow. Both cursors belong to the shell state, so callers do
    // not free them.
    return id == IDC_HAND ? State().handCursor.get() : State().arrowCursor.get();
}

HCURSOR SetCursor(HCURSOR cursor) {
    HCURSOR& current = State().cursor;
    // Before the first SetCursor nothing is stored, and the arrow is reported as the previous
    // cursor.
    HCURSOR previous = current ? current : State().arrowCursor.get();
    // A null cursor changes neither the stored cursor nor the shape shown; the call then just
    // tells the current one.
    if (cursor) {
        current = cursor;
        platform::CurrentDisplay().Shell().SetCursorShape(cursor->shape);
    }
    return previous;
}

HICON LoadIconW(HINSTANCE, int number) {
    // Icons from resources are shared and live as long as the platform.
    std::map<int, HICON>& loaded = State().loadedIcons;
    if (auto found = loaded.find(number); found != loaded.end())
        return found->second;
    auto bytes = platform::FindResourceBytes(platform::ResourceType::Icon, number);
    HICON icon = bytes ? platform::IconFromPng(*bytes) : nullptr;
    // Failures are not stored, so a missing icon is looked up again on the next call.
    if (icon)
        loaded[number] = icon;
    return icon;
}

BOOL SystemParametersInfoW(UINT action, UINT, void* value, UINT) {
    if (action != SPI_GETWORKAREA || !value)
        return FALSE;
    *static_cast<RECT*>(value) = platform::CurrentDisplay().TopLevels().WorkArea();
    return TRUE;
}

namespace platform {

ShellState::ShellState()
    : arrowCursor(std::make_unique<HCURSOR__>(HCURSOR__{CursorShape::Arrow})),
      handCursor(std::make_unique<HCURSOR__>(HCURSOR__{CursorShape::Hand})) {}

ShellState::~ShellState() = default;

void DisplayReports::TrayIconEvent(HWND window, UINT id, UINT mouseMessage) {
    auto found = TrayIcons().find({window, id});
    // Events for an icon already removed, or added without a callback message, are dropped.
    if (found == TrayIcons().end() || !found->second.callbackMessage)
        return;
    PostMessageToWindow(window, found->second.callbackMessage, id, LPARAM(mouseMessage));
}

void DisplayReports::MenuCommandChosen(HWND owner, UINT command) {
    // The owner may have gone by the time the choice is reported, so it is checked again here.
    if (command && Windows().IsWindow(owner))
        PostMessageToWindow(owner, WM_COMMAND, command, 0);
}

void ForgetTrayIcons(HWND window) {
    // Steps by hand, because erase invalidates the iterator it is given and returns the next one.
    for (auto it = TrayIcons().begin(); it != TrayIcons().end();) {
        if (it->first.first == window) {
            CurrentDisplay().Shell().RemoveTrayIcon(window, it->first.second);
            it = TrayIcons().erase(it);
        } else {
            ++it;
        }
    }
}

std::size_t LiveMenuCount() {
    return Menus().size();
}

} // namespace platform
