// The hand-off between the login screen and the one game window, on the headless display.
#include "headless_fixture.h"

#include "app/hand_off.h"
#include "app/login_app.h"
#include "browser/custom_occ_manager.h"
#include "game/confirm_dlg.h"
#include "game/game_dialog.h"
#include "login/login_active_dlg.h"
#include "login/login_dlg.h"
#include "platform/win32/win_api.h"
#include "unit/user_reports.h"

#include <functional>

namespace {

using platform::Windows;

// Each address these tests expect the login page to give up carries client=1, as this one does,
// whatever its scheme or host.
constexpr char16_t gameAddress[] = u"https://localhost:8443/game/?server=1&client=1";

class HandOffTest : public HeadlessTest {
protected:
    // The control container is enabled before the dialog is created, because MFC needs it in place
    // when a dialog makes the browser control it hosts.
    void SetUp() override {
        HeadlessTest::SetUp();
        AfxEnableControlContainer(&occManager);
        login = std::make_unique<CLoginDlg>();
        // The application only borrows this pointer; the login member owns the window.
        app.m_pMainWnd = login.get();
        ASSERT_TRUE(login->Create(102, nullptr));
    }
    // The order matters: the game window is owned by the login window and closes first, the panel
    // is reached through the login object and so goes before it, and the base class then runs
    // whatever messages are still pending while the application object is alive.
    void TearDown() override {
        CloseGameWindow();
        // The application deletes the web panel the login window made; the login object does not.
        delete login->webPanel;
        // The login object is destroyed next and must not be left holding a pointer to the deleted
        // panel.
        login->webPanel = nullptr;
        login.reset();
        HeadlessTest::TearDown();
    }
    // Needs a live web panel, since nothing here is checked for null; calling it after TearDown
    // has begun deleting would dereference a null pointer.
    platform::FakeBrowser& LoginPage() { return *display.BrowserFor(login->webPanel->browser.m_hWnd); }
    // Looked up anew on each call, because the game window can be closed and replaced within one
    // test. It gives null while there is no game window, which tests rule out with ASSERT_NE
    // before using the page.
    platform::FakeBrowser* GamePage() {
        return app.gameWindow ? display.BrowserFor(app.gameWindow->gameBrowser.m_hWnd) : nullptr;
    }

    // Members are destroyed in reverse order, so the manager outlasts the application and the
    // login window declared below it.
    CCustomOccManager occManager;
    CLoginApp app;
    std::unique_ptr<CLoginDlg> login;
};

TEST_F(HandOffTest, TheCaughtAddressOpensOneGameWindowThatASecondCatchReuses) {
    EXPECT_TRUE(LoginPage().PageNavigates(gameAddress)) << "the login page does not go to the game itself";
    ASSERT_NE(app.gameWindow, nullptr);
    // Kept so that the second catch can be shown to have left the same window in place, not an
    // equal new one.
    HWND first = app.gameWindow->m_hWnd;
    EXPECT_TRUE(IsWindowVisible(first));
    EXPECT_EQ(Windows().Active(), first);
    EXPECT_FALSE(login->IsWindowVisible());
    EXPECT_FALSE(login->webPanel->IsWindowVisible());
    EXPECT_EQ(GamePage()->navigations, (std::vector<std::u16string>{gameAddress}));
    EXPECT_EQ(Windows().Find(first)->owner, login->m_hWnd);

    const std::u16string other = u"https://localhost:8443/game/?server=2&client=1";
    // Minimised first, so that reuse has to restore the window as well as load the new address
    // into it.
    app.gameWindow->ShowWindow(SW_MINIMIZE);
    EXPECT_TRUE(LoginPage().PageNavigates(other));
    EXPECT_EQ(app.gameWindow->m_hWnd, first);
    EXPECT_FALSE(app.gameWindow->IsIconic());
    EXPECT_EQ(GamePage()->navigations.back(), other);
    // The first window accounts for two keys and one icon; opening another would have raised these
    // counts to four and two.
    EXPECT_EQ(display.grabbedKeys.size(), 2u) << "no second registration";
    EXPECT_EQ(display.trayIcons.size(), 1u) << "no second icon";
}

TEST_F(HandOffTest, TheLoginPageIsRefusedFullScreenAndTheGamePageGetsIt) {
    EXPECT_FALSE(LoginPage().PageRequestsFullScreen());
    EXPECT_FALSE(LoginPage().pageFullScreen);

    EXPECT_TRUE(LoginPage().PageNavigates(gameAddress));
    ASSERT_NE(GamePage(), nullptr);
    EXPECT_TRUE(GamePage()->PageRequestsFullScreen());
    EXPECT_EQ(app.gameWindow->windowMode, ModeFullScreen);
}

TEST_F(HandOffTest, TheGamePagePlaysSoundFromItsFirstLoadAndTheLoginPageKeepsTheEngineRule) {
    EXPECT_TRUE(LoginPage().PageNavigates(gameAddress));
    ASSERT_NE(GamePage(), nullptr);
    using platform::Autoplay;
    // One rule is recorded for each navigation, so a single entry means one load, made with sound
    // already allowed.
    EXPECT_EQ(GamePage()->navigationAutoplay, (std::vector<Autoplay>{Autoplay::WithSound}))
        << "the rule is chosen before the game page's first load";
    EXPECT_EQ(LoginPage().autoplay, Autoplay::EngineDefault);

    // Going back drops the game window, so the next catch has to set the rule on a new browser
    // with an empty record.
    ReturnToLogin();
    EXPECT_TRUE(LoginPage().PageNavigates(gameAddress));
    ASSERT_NE(GamePage(), nullptr);
    EXPECT_EQ(GamePage()->navigationAutoplay, (std::vector<Autoplay>{Autoplay::WithSound})) << "a new window";
    // However many pages the login browser has loaded, each must have been loaded under the
    // engine's rule.
    EXPECT_EQ(LoginPage().navigationAutoplay,
              std::vector<Autoplay>(LoginPage().navigations.size(), Autoplay::EngineDefault));
}

TEST_F(HandOffTest, OnlyWebAddressesOpenWhateverThePageChose) {
    struct Case {
        const char16_t* address;
        bool opens;
    };
    const Case cases[] = {
        {u"https://h/game/?client=1", true},       {u"HTTP://h/game/?client=1", true},
        {u"javascript:alert(1)//client=1", false}, {u"file:///etc/passwd?client=1", false},
        {u"data:text/html,client=1", false},       {u"client=1", false},
    };
    for (const Case& c : cases) {
        EXPECT_TRUE(LoginPage().PageNavigates(c.address)) << "a caught address is always cancelled";
        EXPECT_EQ(app.gameWindow != nullptr, c.opens);
        CloseGameWindow();
    }
}

TEST_F(HandOffTest, ChangingServerFromTheGamesOwnCommandGoesBackToTheReloadedLoginPage) {
    LoginPage().PageNavigates(gameAddress);
    ASSERT_NE(app.gameWindow, nullptr);
    HWND game = app.gameWindow->m_hWnd;
    // The login page may have been reloaded before, so the test looks for one more than this
    // count.
    const int reloads = LoginPage().reloads;

    // The question is answered with OK; the command handler's own window is deleted under it.
    display.messageBoxes.clear();
    // Registered before the command is sent, because the dialog appears while that call is still
    // running. OK is posted, not sent, so the dialog handles it from its own message loop after
    // this callback has returned.
    display.AnswerDialog(CConfirmDlg::templateNumber,
                         [](HWND dialog) { PostMessageW(dialog, WM_COMMAND, IDOK, 0); });
    // The handle was saved beforehand, as app.gameWindow is null by the time this call returns.
    Windows().Send(game, WM_COMMAND, 1008, 0);

    EXPECT_EQ(app.gameWindow, nullptr);
    EXPECT_FALSE(Windows().IsWindow(game));
    EXPECT_TRUE(display.grabbedKeys.empty());
    EXPECT_TRUE(display.trayIcons.empty());
    EXPECT_TRUE(login->IsWindowVisible());
    EXPECT_TRUE(login->webPanel->IsWindowVisible());
    EXPECT_EQ(Windows().Active(), login->m_hWnd);
    EXPECT_EQ(LoginPage().reloads, reloads + 1);
    EXPECT_TRUE(display.messageBoxes.empty());

    // Signing in again makes a brand-new window that registers its keys again.
    LoginPage().PageNavigates(gameAddress);
    ASSERT_NE(app.gameWindow, nullptr);
    EXPECT_EQ(display.grabbedKeys.size(), 2u);
}

TEST_F(HandOffTest, ReturningWithoutAGameWindowShowsAndReloadsTheLoginPage) {
    login->ShowWindow(SW_HIDE);
    const int reloads = LoginPage().reloads;
    ReturnToLogin();
    EXPECT_TRUE(login->IsWindowVisible());
    EXPECT_EQ(Windows().Active(), login->m_hWnd);
    EXPECT_EQ(LoginPage().reloads, reloads + 1);
}

TEST_F(HandOffTest, TheGamePageHasTheKeyboardFromItsFirstPageAndAfterEveryWayBack) {
    // Another window of the desktop that takes the keyboard away from the game.
    platform::CreateParams otherParams;
    otherParams.className = "other";
    otherParams.style = WS_POPUP | WS_VISIBLE;
    otherParams.rect = {0, 0, 50, 50};
    HWND other = Windows().Create(otherParams);
    struct WayBack {
        const char* name;
        std::function<void(HWND game)> away;
        // When false, nothing is asserted about the focus until the window is activated again.
        bool keysLeave; // a minimised window keeps them for its restore
    };
    const WayBack waysBack[] = {
        {"the boss key twice",
         [this](HWND game) {
             app.gameWindow->ToggleVisibility();
             EXPECT_FALSE(IsWindowVisible(game));
             app.gameWindow->ToggleVisibility();
         },
         true},
        {"minimised and restored",
         [](HWND game) {
             usertest::User().WindowMinimized(game, true);
             // Restoring alone is not taken as the end of the way back; the activation after each
             // case is what must put the focus on the page.
             usertest::User().WindowMinimized(game, false);
         },
         false},
        {"another window, then a click on the title bar",
         [other](HWND) { usertest::User().WindowActivated(other); }, true},
    };

    EXPECT_TRUE(LoginPage().PageNavigates(gameAddress));
    ASSERT_NE(GamePage(), nullptr);
    HWND game = app.gameWindow->m_hWnd;
    HWND page = app.gameWindow->gameBrowser.m_hWnd;
    // The focus is checked only once the first load has finished, and before any way back has
    // moved it.
    GamePage()->CompleteNavigation();
    EXPECT_EQ(GetFocus(), page) << "the first page";
    for (const WayBack& way : waysBack) {
        SCOPED_TRACE(way.name);
        way.away(game);
        if (way.keysLeave) {
            EXPECT_NE(GetFocus(), page) << "the keys went with the window";
        }
        // The window manager gives the window back the keyboard.
        usertest::User().WindowActivated(game);
        EXPECT_EQ(Windows().Active(), game);
        EXPECT_EQ(GetFocus(), page);
    }
    Windows().Destroy(other);
}

} // namespace
