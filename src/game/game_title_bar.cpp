// The title bar: button images and tips, the right-to-left layout, the strip's painting and the mouse on it.
#include "game/game_controls.h"
#include "game/game_dialog.h"

#include "platform/win32/module.h"
#include "platform/win32/win_api.h"
#include "skin/window_painting.h"

using namespace game;

// The images come first, because LayoutTitleBar computes the button positions from their widths.
// The title image sits at the left edge with a fixed width of 144, so later layouts need not move
// it.
void CGameDialog::SetupTitleBar() {
    LoadButtonImages();
    LayoutTitleBar();
    CWnd* titleImageControl = GetDlgItem(titleImageId);
    // A static control shows a bitmap set by STM_SETIMAGE only when it has the matching type
    // style, SS_BITMAP.
    titleImageControl->ModifyStyle(0, SS_BITMAP | SS_CENTERIMAGE);
    titleImage.LoadBitmap(titleImageBitmapNumber);
    titleImageControl->SendMessage(STM_SETIMAGE, IMAGE_BITMAP, LPARAM(HBITMAP(titleImage)));
    titleImageControl->MoveWindow(0, 0, 144, titleBarHeight, TRUE);
}

void CGameDialog::LoadButtonImages() {
    struct ButtonImage {
        CPngButton& button;
        UINT png;
        const char16_t* tip;
    };
    // A null tip means that the button gets no tool tip. The entries hold references, so the loop
    // loads the member buttons themselves.
    const ButtonImage buttons[] = {
        {closeButton, 166, nullptr},
        {restoreButton, 189, u"还原"},
        {maximizeButton, 168, u"最大化"},
        {minimizeButton, 169, u"最小化"},
        {fullScreenButton, 167, u"按F11进入/退出全屏"},
        {bossKeyButton, 164, nullptr},
        {refreshButton, 170, nullptr},
        {changeServerButton, 171, nullptr},
        {cleanCacheButton, 1000, nullptr},
    };
    for (const ButtonImage& entry : buttons) {
        entry.button.StartGdiplus();
        entry.button.SetPng(entry.png);
        if (entry.tip && toolTip)
            toolTip->AddTool(&entry.button, entry.tip);
    }
}

// Places the buttons from the right edge to the left, each position derived from the one before,
// so a new width moves them all. With a client width of 1000 and, say, images 30 wide, close goes
// to 968, restore to 938, minimise to 908, full screen to 838 after the gap of 40, and the boss
// key to 810.
void CGameDialog::LayoutTitleBar() {
    RECT client;
    GetClientRect(&client);
    // Widths come from the images, never from the windows, so repeated layouts do not shrink the buttons
    // that are laid out narrower than their pictures.
    auto place = [](CPngButton& button, int x, int width) {
        button.MoveWindow(x, 0, width, titleBarHeight, TRUE);
    };
    const int close = client.Width() - 2 - closeButton.imageWidth;
    place(closeButton, close, closeButton.imageWidth);
    const int restore = close - restoreButton.imageWidth;
    place(restoreButton, restore, restoreButton.imageWidth);
    // Maximise takes the place and width of restore, because ShowTitleBar shows at most one of the
    // two.
    place(maximizeButton, restore, restoreButton.imageWidth);
    const int minimize = restore - minimizeButton.imageWidth;
    place(minimizeButton, minimize, minimizeButton.imageWidth);
    const int fullScreen = minimize - 40 - fullScreenButton.imageWidth;
    place(fullScreenButton, fullScreen, fullScreenButton.imageWidth);
    // This button and the next two are laid out 2 pixels narrower than their pictures; the same
    // reduced width must go into both the position and the size, or gaps would open.
    const int bossKey = fullScreen - (bossKeyButton.imageWidth - 2);
    place(bossKeyButton, bossKey, bossKeyButton.imageWidth - 2);
    const int cleanCache = bossKey - (cleanCacheButton.imageWidth - 2);
    place(cleanCacheButton, cleanCache, cleanCacheButton.imageWidth - 2);
    const int refresh = cleanCache - (refreshButton.imageWidth - 2);
    place(refreshButton, refresh, refreshButton.imageWidth - 2);
    const int changeServer = refresh - 2 - changeServerButton.imageWidth;
    place(changeServerButton, changeServer, changeServerButton.imageWidth);
    Invalidate(TRUE);
}

void CGameDialog::OnPaint() {
    if (IsIconic()) {
        PaintIcon();
        return;
    }
    // The browser covers the whole client area in this mode, so there is no strip to paint.
    if (windowMode == ModeFullScreen) {
        Default();
        return;
    }
    PaintTitleStrip();
}

void CGameDialog::PaintIcon() {
    PaintMinimizedIcon(*this, appIcon);
}

void CGameDialog::PaintTitleStrip() {
    CPaintDC dc(this);
    // Without its bitmap (missing, or released by OnClose) the strip keeps the dialog's background.
    if (titleBarBitmap.GetSafeHandle()) {
        RECT client;
        GetClientRect(&client);
        StretchBitmap(dc, titleBarBitmap, client.Width(), titleBarHeight, titleBarHeight);
    }
    Default();
}

void CGameDialog::OnLButtonDown(UINT, CPoint point) {
    // Only the fixed-size window moves; the system drags it from the strip.
    if (windowMode == ModeNormal)
        PostMessage(WM_NCLBUTTONDOWN, WPARAM(HTCAPTION), MAKELPARAM(point.x, point.y));
    Default();
}

// In full screen ToggleMaximize leaves the mode as it is and only applies it again.
void CGameDialog::OnLButtonDblClk(UINT, CPoint) {
    ToggleMaximize();
    Default();
}
