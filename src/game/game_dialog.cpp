/*
 * Sets up the game window and ties its controls, window messages and browser events to the methods
 * that handle them. OnInitDialog works in an order that matters: the base call comes before the
 * bound controls are used, the maximised geometry before the title bar is laid out, and the tool
 * tip before the button tips are added. Afterwards the message map and the event map pass input on
 * to the handlers, while PreTranslateMessage sees queued messages before they are dispatched.
 */
#include "game/game_dialog.h"

#include "game/confirm_exit.h"
#include "game/game_controls.h"
#include "platform/controls/browser_control.h"
#include "platform/win32/module.h"
#include "platform/win32/win_api.h"

using namespace game;

CGameDialog::CGameDialog() : CDialogEx(templateNumber, nullptr) {
    appIcon = LoadIconW(AfxGetResourceHandle(), appIconNumber);
}

CGameDialog::~CGameDialog() {
    // The window and its title image control go before the bitmaps they show.
    DestroyWindow();
}

const MessageMap& CGameDialog::GetMessageMap() const {
    // Built on the first call and shared by later ones. Paired controls share a handler: the close
    // button and the tray's exit item lead to OnExit, maximise and restore to ToggleMaximize,
    // which picks the direction from windowMode.
    static const MessageMap map(&CDialogEx::GetMessageMap(),
                                {
                                    OnCommand(closeId, &CGameDialog::OnExit),
                                    OnCommand(maximizeId, &CGameDialog::ToggleMaximize),
                                    OnCommand(restoreId, &CGameDialog::ToggleMaximize),
                                    OnCommand(minimizeId, &CGameDialog::OnMinimize),
                                    OnCommand(fullScreenId, &CGameDialog::OnFullScreen),
                                    OnCommand(bossKeyId, &CGameDialog::ToggleVisibility),
                                    OnCommand(cleanCacheId, &CGameDialog::OnCleanCache),
                                    OnCommand(refreshId, &CGameDialog::OnRefresh),
                                    OnCommand(changeServerId, &CGameDialog::ConfirmChangeServer),
                                    OnMessage(trayNotifyMessage, &CGameDialog::OnTrayNotify),
                                    OnCommand(exitMenuId, &CGameDialog::OnExit),
                                    OnWmClose(&CGameDialog::OnCloseRequest),
                                    OnWmHotKey(&CGameDialog::OnHotKey),
                                    OnMessage(WM_HOTKEY_REFUSED, &CGameDialog::OnHotKeyRefused),
                                    OnMessage(WM_HOTKEY_IN_OWN_WINDOWS, &CGameDialog::OnHotKeysInOwnWindows),
                                    OnWmPaint(&CGameDialog::OnPaint),
                                    OnWmSize(&CGameDialog::OnSize),
                                    OnMouseMessage(WM_LBUTTONDBLCLK, &CGameDialog::OnLButtonDblClk),
                                    OnMouseMessage(WM_LBUTTONDOWN, &CGameDialog::OnLButtonDown),
                                });
    return map;
}

const EventSinkMap* CGameDialog::GetEventSinkMap() const {
    // Both entries are tied to browserId, so these handlers get the events of the game browser.
    static const EventSinkMap map({
        OnBrowserEvent(browserId, DISPID_NAVIGATECOMPLETE2, &CGameDialog::NavigateComplete2GameBrowser),
        OnBrowserEvent(browserId, DISPID_ONFULLSCREEN, &CGameDialog::OnFullScreenGameBrowser),
    });
    return &map;
}

void CGameDialog::DoDataExchange(CDataExchange* exchange) {
    CDialogEx::DoDataExchange(exchange);
    DDX_Control(exchange, browserId, gameBrowser);
    DDX_Control(exchange, closeId, closeButton);
    DDX_Control(exchange, maximizeId, maximizeButton);
    DDX_Control(exchange, minimizeId, minimizeButton);
    DDX_Control(exchange, fullScreenId, fullScreenButton);
    DDX_Control(exchange, bossKeyId, bossKeyButton);
    DDX_Control(exchange, refreshId, refreshButton);
    DDX_Control(exchange, changeServerId, changeServerButton);
    DDX_Control(exchange, cleanCacheId, cleanCacheButton);
    DDX_Control(exchange, restoreId, restoreButton);
}

BOOL CGameDialog::OnInitDialog() {
    CDialogEx::OnInitDialog();
    SetWindowText(u"云栈寒石录");
    SetIcon(appIcon, TRUE);
    SetIcon(appIcon, FALSE);
    ModifyStyleEx(WS_EX_APPWINDOW, WS_EX_TOOLWINDOW);
    // A game starts its music with its page, as the player's own browser let it; the login page keeps the
    // engine's rule.
    platform::SetBrowserAutoplay(gameBrowser.m_hWnd, platform::Autoplay::WithSound);
    titleBarBitmap.LoadBitmap(titleBarBitmapNumber);
    // The client width must be settled before SetupTitleBar, whose layout counts from the right
    // edge. windowMode already starts as ModeMaximized, so geometry and mode agree.
    SetMaximizedGeometry();
    // LoadButtonImages adds tips only when this object exists, so it is created before
    // SetupTitleBar.
    toolTip = std::make_unique<CToolTipCtrl>();
    toolTip->Create(this, WS_POPUP);
    SetupTitleBar();
    // The hot keys, and the tray icon below, are registered for m_hWnd, so both need the window to
    // exist.
    RegisterHotKeys();
    // Owned by the login window, the game window still gets a taskbar button of its own once shown.
    ModifyStyleEx(WS_EX_TOOLWINDOW, WS_EX_APPWINDOW);
    AddTrayIcon();
    // The window starts maximised, whose title bar offers restore instead.
    maximizeButton.ShowWindow(SW_HIDE);
    return TRUE;
}

BOOL CGameDialog::PreTranslateMessage(MSG* message) {
    // Enter and Escape belong to the game page, never to the dialog, and are not shown to the tool tips.
    if (message->message == WM_KEYDOWN && (message->wParam == VK_RETURN || message->wParam == VK_ESCAPE))
        return FALSE;
    // The pointer is null until OnInitDialog creates the control.
    if (toolTip)
        toolTip->RelayEvent(message);
    return CDialogEx::PreTranslateMessage(message);
}

void CGameDialog::NavigateComplete2GameBrowser(IDispatch*, VARIANT*) {
    // IsWindowVisible is also false while the parent is hidden; showing the browser then only sets
    // its own visible style, and it appears together with the window.
    if (!gameBrowser.IsWindowVisible())
        gameBrowser.ShowWindow(SW_SHOW);
}
