/*
 * Moves the player between the login dialog and a single game window, whose pointer lives in the
 * application object. The window is created on demand, hidden when first made, and destroyed on
 * the way back to login. The login dialog is only hidden during play, never closed, because its
 * modal loop keeps the program running.
 */
#include "app/hand_off.h"

#include "app/login_app.h"
#include "game/game_dialog.h"
#include "login/login_active_dlg.h"
#include "login/login_dlg.h"

namespace {

// The cast relies on InitInstance having set the main window to its CLoginDlg; the pointer is null
// once that dialog has ended.
CLoginDlg* LoginWindow() {
    return static_cast<CLoginDlg*>(LoginApp()->m_pMainWnd);
}

bool StartsWithIgnoringCase(const std::u16string& text, std::u16string_view prefix) {
    if (text.size() < prefix.size())
        return false;
    for (std::size_t i = 0; i < prefix.size(); ++i) {
        char16_t c = text[i];
        if (c >= u'A' && c <= u'Z')
            c = char16_t(c - u'A' + u'a');
        if (c != prefix[i])
            return false;
    }
    return true;
}

} // namespace

bool IsOpenableGameAddress(const std::u16string& address) {
    return StartsWithIgnoringCase(address, u"https://") || StartsWithIgnoringCase(address, u"http://");
}

CGameDialog* GetGameWindow() {
    CLoginApp* app = LoginApp();
    if (app->gameWindow)
        return app->gameWindow;
    // Stored before Create, so that CloseGameWindow can find and delete it if creation fails.
    app->gameWindow = new CGameDialog();
    if (!app->gameWindow->Create(CGameDialog::templateNumber, nullptr) || !app->gameWindow->m_hWnd) {
        // Without its window there is nothing to play in: the player stays on the login screen.
        CloseGameWindow();
        return nullptr;
    }
    app->gameWindow->ShowWindow(SW_HIDE);
    return app->gameWindow;
}

void OpenGame(const std::u16string& address) {
    // A page chooses the address; only a web address may open in the game window.
    if (!IsOpenableGameAddress(address))
        return;
    CGameDialog* game = GetGameWindow();
    if (!game)
        return;
    // Navigate's optional arguments are all passed as one empty VARIANT.
    VARIANT empty;
    VariantInit(&empty);
    game->gameBrowser.Navigate(address, &empty, &empty, &empty, &empty);
    game->ShowWindow(SW_SHOWNORMAL);
    game->SetActiveWindow();
    // Hidden last, and not at all if the address was refused or the game window could not be made.
    LoginApp()->m_pMainWnd->ShowWindow(SW_HIDE);
}

void ReturnToLogin() {
    CloseGameWindow();
    CLoginDlg* login = LoginWindow();
    login->ShowWindow(SW_SHOWNORMAL);
    login->SetActiveWindow();
    if (login->webPanel)
        login->webPanel->browser.Refresh();
}

void CloseGameWindow() {
    CLoginApp* app = LoginApp();
    if (!app->gameWindow)
        return;
    // The window closes while the object still exists; clearing the pointer afterwards lets
    // GetGameWindow build a new one.
    app->gameWindow->OnClose();
    delete app->gameWindow;
    app->gameWindow = nullptr;
}
