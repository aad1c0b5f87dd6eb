// The notification-area icon and its menu, the commands of the title bar beyond the modes, and the clean-up
// before the window is deleted.
#include "game/game_controls.h"
#include "game/game_dialog.h"

#include "app/hand_off.h"
#include "cache/clean_cache_dlg.h"
#include "game/confirm_dlg.h"
#include "game/confirm_exit.h"
#include "platform/win32/module.h"
#include "platform/win32/win_api.h"

#include <algorithm>
#include <string_view>

using namespace game;

void CGameDialog::AddTrayIcon() {
    constexpr std::u16string_view tip = u"云栈寒石录";
    trayIconData = NOTIFYICONDATAW{};
    trayIconData.cbSize = sizeof(NOTIFYICONDATAW);
    trayIconData.hWnd = m_hWnd;
    trayIconData.uID = trayIconId;
    trayIconData.uFlags = NIF_MESSAGE | NIF_ICON | NIF_TIP;
    trayIconData.uCallbackMessage = trayNotifyMessage;
    trayIconData.hIcon = LoadIconW(AfxGetResourceHandle(), appIconNumber);
    std::copy(tip.begin(), tip.end(), trayIconData.szTip);
    Shell_NotifyIconW(NIM_ADD, &trayIconData);
}

LRESULT CGameDialog::OnTrayNotify(WPARAM iconId, LPARAM mouseMessage) {
    if (iconId != trayIconId)
        return 1;
    if (mouseMessage == WM_LBUTTONDBLCLK)
        ToggleVisibility();
    else if (mouseMessage == WM_RBUTTONUP)
        ShowTrayMenu();
    return 0;
}

void CGameDialog::ShowTrayMenu() {
    POINT cursor;
    GetCursorPos(&cursor);
    HMENU menu = CreatePopupMenu();
    AppendMenuW(menu, MF_STRING, exitMenuId, u"退出");
    TrackPopupMenu(menu, 0, cursor.x, cursor.y, 0, m_hWnd, nullptr);
    DestroyMenu(menu);
}

void CGameDialog::OnExit() {
    ConfirmExit();
}

// A close request from the system (Alt+F4, the window manager) asks the exit question, as the close button
// does; releasing the icon and hot keys here would leave a window on the screen that no longer answers them.
void CGameDialog::OnCloseRequest() {
    ConfirmExit();
}

void CGameDialog::OnCleanCache() {
    CCleanCacheDlg dialog(nullptr);
    dialog.DoModal();
}

void CGameDialog::OnRefresh() {
    gameBrowser.Refresh();
}

void CGameDialog::ConfirmChangeServer() {
    CConfirmDlg dialog;
    dialog.mode = 1;
    if (dialog.DoModal() == IDOK)
        ReturnToLogin(); // deletes this window: nothing of it is touched after the call
}

void CGameDialog::OnClose() {
    titleBarBitmap.DeleteObject();
    // At shutdown the system has already destroyed the window with its owner, taking its hot keys along; the
    // failures would only be reported in message boxes the player never gets to see.
    if (IsWindow())
        UnregisterHotKeys();
    Shell_NotifyIconW(NIM_DELETE, &trayIconData);
}
