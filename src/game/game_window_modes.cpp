// The three window modes, their geometry and title bars, minimising, the boss key, and the F10 and F11 hot
// keys.
#include "game/game_controls.h"
#include "game/game_dialog.h"

#include "framework/win_app.h"
#include "platform/model/input.h"
#include "platform/win32/shell.h"
#include "platform/win32/win_api.h"

#include <algorithm>
#include <string_view>

using namespace game;

void CGameDialog::SetNormalGeometry() {
    MoveWindow(0, 0, normalWidth, normalHeight, TRUE);
    CenterWindow();
    gameBrowser.MoveWindow(0, titleBarHeight, normalWidth, normalHeight - titleBarHeight, TRUE);
}

void CGameDialog::SetMaximizedGeometry() {
    RECT workArea;
    SystemParametersInfoW(SPI_GETWORKAREA, 0, &workArea, 0);
    // At the screen's origin, not the work area's corner: a taskbar at the top or left is overlapped.
    MoveWindow(0, 0, workArea.Width(), workArea.Height(), TRUE);
    gameBrowser.MoveWindow(0, titleBarHeight, workArea.Width(), workArea.Height() - titleBarHeight, TRUE);
}

void CGameDialog::SetFullScreenGeometry() {
    RECT desktop;
    ::GetClientRect(GetDesktopWindow(), &desktop);
    MoveWindow(0, 0, desktop.Width(), desktop.Height(), TRUE);
    gameBrowser.MoveWindow(0, 0, desktop.Width(), desktop.Height(), TRUE);
}

void CGameDialog::ShowTitleBar(int showCommand) {
    for (int id : {titleImageId, closeId, minimizeId, fullScreenId, bossKeyId, refreshId, changeServerId,
                   cleanCacheId})
        GetDlgItem(id)->ShowWindow(showCommand);
    if (showCommand == SW_SHOW) {
        if (windowMode == ModeNormal) {
            maximizeButton.ShowWindow(SW_SHOW);
            restoreButton.ShowWindow(SW_HIDE);
        } else {
            maximizeButton.ShowWindow(SW_HIDE);
            restoreButton.ShowWindow(SW_SHOW);
        }
        return;
    }
    restoreButton.ShowWindow(showCommand);
    maximizeButton.ShowWindow(showCommand);
}

void CGameDialog::ApplyWindowMode() {
    switch (windowMode) {
    case ModeFullScreen:
        ShowTitleBar(SW_HIDE);
        SetFullScreenGeometry();
        break;
    case ModeMaximized:
        ShowTitleBar(SW_SHOW);
        SetMaximizedGeometry();
        LayoutTitleBar();
        break;
    case ModeNormal:
        ShowTitleBar(SW_SHOW);
        SetNormalGeometry();
        LayoutTitleBar();
        break;
    default:
        break;
    }
}

void CGameDialog::ToggleMaximize() {
    if (windowMode == ModeMaximized)
        windowMode = ModeNormal;
    else if (windowMode == ModeNormal)
        windowMode = ModeMaximized;
    ApplyWindowMode();
}

void CGameDialog::OnMinimize() {
    ShowWindow(SW_MINIMIZE);
}

void CGameDialog::OnFullScreen() {
    windowMode = ModeFullScreen;
    ShowTitleBar(SW_HIDE);
    SetFullScreenGeometry();
}

void CGameDialog::ToggleFullScreen() {
    if (!IsWindowVisible())
        return;
    // F11 ends the page's full screen along with the window's.
    if (pageFullScreen) {
        pageFullScreen = false;
        gameBrowser.SetFullScreen(FALSE);
    }
    // Leaving full screen always maximises, whatever mode full screen was entered from.
    windowMode = windowMode == ModeFullScreen ? ModeMaximized : ModeFullScreen;
    ApplyWindowMode();
}

void CGameDialog::OnFullScreenGameBrowser(BOOL fullScreen) {
    // A page's full screen is the window's own; leaving it returns to the mode the page found.
    if (fullScreen) {
        if (pageFullScreen)
            return;
        pageFullScreen = true;
        modeBeforePage = windowMode;
        windowMode = ModeFullScreen;
        ApplyWindowMode();
        return;
    }
    if (!pageFullScreen)
        return;
    pageFullScreen = false;
    windowMode = modeBeforePage;
    ApplyWindowMode();
}

void CGameDialog::ToggleVisibility() {
    if (!IsWindowVisible()) {
        ShowWindow(SW_SHOW);
        return;
    }
    // Hidden, the game comes back only by the tray icon or a system-wide F10; where the desktop offers
    // neither, it is minimised instead, so the dock and the task bar still show it.
    const bool comesBack =
        TrayIconShown(m_hWnd, trayIconId) || platform::HotKeyHeldSystemWide(m_hWnd, bossHotKeyId);
    ShowWindow(comesBack ? SW_HIDE : SW_MINIMIZE);
}

void CGameDialog::OnHotKey(UINT id, UINT, UINT) {
    if (int(id) == bossHotKeyId)
        ToggleVisibility();
    else if (int(id) == fullScreenHotKeyId)
        ToggleFullScreen();
    Default();
}

void CGameDialog::OnSize(UINT, int, int) {
    Default();
    // A minimise, a restore and the mode routines' own moves all come back to the mode's geometry.
    if (!IsWindowVisible())
        return;
    ApplyWindowMode();
}

void CGameDialog::RegisterHotKeys() {
    if (!RegisterHotKey(m_hWnd, bossHotKeyId, MOD_NONE, VK_F10))
        AfxMessageBox(u"RegisterHotKey F10 false");
    if (!RegisterHotKey(m_hWnd, fullScreenHotKeyId, MOD_NONE, VK_F11))
        AfxMessageBox(u"RegisterHotKey F11 false");
}

// The desktop's later no to a key RegisterHotKey took: the same message as a refusal at once. A refusal that
// arrives while a box is open waits for it, as the boxes of refusals at once follow each other.
LRESULT CGameDialog::OnHotKeyRefused(WPARAM id, LPARAM) {
    refusalsToTell.push_back(id);
    if (refusalsToTell.size() > 1)
        return 0; // the box open now tells it after its own
    while (!refusalsToTell.empty()) {
        const int refused = int(refusalsToTell.front());
        if (refused == bossHotKeyId)
            AfxMessageBox(u"RegisterHotKey F10 false");
        else if (refused == fullScreenHotKeyId)
            AfxMessageBox(u"RegisterHotKey F11 false");
        refusalsToTell.erase(refusalsToTell.begin());
    }
    return 0;
}

LRESULT CGameDialog::OnHotKeysInOwnWindows(WPARAM, LPARAM) {
    constexpr std::u16string_view title = u"云栈寒石录";
    constexpr std::u16string_view text =
        u"此桌面不支持全局热键：F10（老板键）和 F11（全屏）只在游戏窗口中有效。";
    NOTIFYICONDATAW notice = trayIconData;
    notice.uFlags = NIF_INFO;
    std::copy(title.begin(), title.end(), notice.szInfoTitle);
    std::copy(text.begin(), text.end(), notice.szInfo);
    Shell_NotifyIconW(NIM_MODIFY, &notice);
    return 0;
}

void CGameDialog::UnregisterHotKeys() {
    if (!UnregisterHotKey(m_hWnd, bossHotKeyId))
        AfxMessageBox(u"UnregisterHotKey F10 false");
    if (!UnregisterHotKey(m_hWnd, fullScreenHotKeyId))
        AfxMessageBox(u"UnregisterHotKey F11 false");
}
