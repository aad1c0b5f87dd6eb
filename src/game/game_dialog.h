// The game window: a borderless dialog with its own 30-pixel title bar of image buttons above the game's
// browser, three window modes, the F10 and F11 hot keys and a notification-area icon.
#pragma once

#include "browser/web_browser2.h"
#include "framework/controls.h"
#include "framework/dialog.h"
#include "framework/gdi_objects.h"
#include "platform/win32/shell.h"
#include "skin/png_button.h"

#include <memory>
#include <vector>

enum WindowMode { ModeFullScreen = 0, ModeMaximized = 1, ModeNormal = 2 };

class CGameDialog : public CDialogEx {
public:
    static constexpr UINT templateNumber = 131;

    CGameDialog();
    ~CGameDialog() override;

    const MessageMap& GetMessageMap() const override;
    const EventSinkMap* GetEventSinkMap() const override;
    BOOL PreTranslateMessage(MSG* message) override;
    BOOL OnInitDialog() override;
    void OnOK() override {}
    void OnCancel() override {}

    // Title bar.
    void SetupTitleBar();
    void LoadButtonImages();
    void LayoutTitleBar();

    // Window modes.
    void SetNormalGeometry();
    void SetMaximizedGeometry();
    void SetFullScreenGeometry();
    void ShowTitleBar(int showCommand);
    void ApplyWindowMode();
    void ToggleMaximize();
    void ToggleFullScreen();
    void ToggleVisibility();

    // Notification area and commands.
    void AddTrayIcon();
    void ConfirmChangeServer();
    // Releases the title strip, the hot keys and the icon; the hand-off calls it right before deleting the
    // window.
    void OnClose();

    int bossHotKeyId = 1001;
    int fullScreenHotKeyId = 1002;
    int windowMode = ModeMaximized;
    // The page's own full screen, and the mode to return to when the page leaves it.
    bool pageFullScreen = false;
    int modeBeforePage = ModeMaximized;
    NOTIFYICONDATAW trayIconData{};
    CBitmap titleBarBitmap;
    HICON appIcon = nullptr;
    CWebBrowser2 gameBrowser;
    CPngButton closeButton;
    CPngButton restoreButton;
    CPngButton minimizeButton;
    CPngButton fullScreenButton;
    CPngButton bossKeyButton;
    CPngButton refreshButton;
    CPngButton changeServerButton;
    CPngButton cleanCacheButton;
    CPngButton maximizeButton;
    std::unique_ptr<CToolTipCtrl> toolTip;
    // The title image shown by control 1002; held here so it goes with the window.
    CBitmap titleImage;

protected:
    void DoDataExchange(CDataExchange* exchange) override;

private:
    void RegisterHotKeys();
    void UnregisterHotKeys();
    void OnExit();
    void OnMinimize();
    void OnFullScreen();
    void OnCleanCache();
    void OnRefresh();
    void OnCloseRequest();
    LRESULT OnTrayNotify(WPARAM iconId, LPARAM mouseMessage);
    void ShowTrayMenu();
    void OnHotKey(UINT id, UINT modifiers, UINT virtualKey);
    LRESULT OnHotKeyRefused(WPARAM id, LPARAM);
    // The desktop binds no system-wide keys: F10 and F11 work while the game has the keyboard. Said once a
    // run, in a notice that leaves the game running, instead of a box at every sign-in.
    LRESULT OnHotKeysInOwnWindows(WPARAM, LPARAM);
    // Refusals still to be told; one box at a time, even when the next refusal comes while a box is open.
    std::vector<WPARAM> refusalsToTell;
    void OnSize(UINT type, int width, int height);
    void OnPaint();
    void PaintIcon();
    void PaintTitleStrip();
    void OnLButtonDown(UINT flags, CPoint point);
    void OnLButtonDblClk(UINT flags, CPoint point);
    void NavigateComplete2GameBrowser(IDispatch* frame, VARIANT* url);
    void OnFullScreenGameBrowser(BOOL fullScreen);
};
