#include "headless_fixture.h"

#include "app/hand_off.h"
#include "app/login_app.h"
#include "browser/imp_idispatch.h"
#include "game/game_dialog.h"
#include "login/login_active_dlg.h"
#include "login/login_dlg.h"
#include "platform/input.h"
#include "platform/win_api.h"

#include <functional>

namespace {

using platform::Windows;

// Runs a step on the loop once the program is in its modal run.
void WhenRunning(std::function<void()> step) {
    auto* held = new std::function<void()>(std::move(step));
    g_timeout_add_full(
        G_PRIORITY_DEFAULT, 1,
        [](gpointer data) -> gboolean {
            CWnd* main = AfxGetMainWnd();
            if (!main || !main->IsWindowVisible())
                return G_SOURCE_CONTINUE;
            (*static_cast<std::function<void()>*>(data))();
            return G_SOURCE_REMOVE;
        },
        held, [](gpointer data) { delete static_cast<std::function<void()>*>(data); });
}

// Answers the confirmation dialog that is open now.
void AnswerConfirmation(int answer) {
    g_timeout_add(1, [](gpointer data) -> gboolean {
        HWND active = Windows().Active();
        const platform::WindowRecord* record = Windows().Find(active);
        if (!record || record->text != u"" || record->rect.Width() == 980)
            return G_SOURCE_CONTINUE;
        PostMessageW(active, WM_COMMAND, WPARAM(GPOINTER_TO_INT(data)), 0);
        return G_SOURCE_REMOVE;
    }, GINT_TO_POINTER(answer));
}

class LoginAppTest : public HeadlessTest {
protected:
    CLoginApp app;
};

TEST_F(LoginAppTest, ACloseRequestEndsTheRunWithStatusZeroAndLeavesNothingBehind) {
    WhenRunning([] { PostMessageW(AfxGetMainWnd()->m_hWnd, WM_CLOSE, 0, 0); });
    EXPECT_FALSE(app.InitInstance());
    EXPECT_EQ(app.ExitInstance(), 0);
    EXPECT_TRUE(Windows().TopLevels().empty());
    EXPECT_EQ(app.gameWindow, nullptr);
    EXPECT_EQ(app.externalDispatch, nullptr);
    EXPECT_EQ(app.m_pMainWnd, nullptr);
}

TEST_F(LoginAppTest, AConfirmedExitFromThePanelEndsWithStatus16) {
    WhenRunning([] {
        auto* login = static_cast<CLoginDlg*>(AfxGetMainWnd());
        AnswerConfirmation(IDOK);
        login->webPanel->PostMessage(WM_COMMAND, 1005, 0);
    });
    EXPECT_FALSE(app.InitInstance());
    EXPECT_EQ(app.ExitInstance(), 16);
    EXPECT_TRUE(Windows().TopLevels().empty());
}

TEST_F(LoginAppTest, ACancelledExitLeavesTheProgramRunning) {
    bool stillRunning = false;
    WhenRunning([&stillRunning] {
        auto* login = static_cast<CLoginDlg*>(AfxGetMainWnd());
        AnswerConfirmation(IDCANCEL);
        login->webPanel->SendMessage(WM_COMMAND, 1005, 0);
        stillRunning = login->IsWindowVisible() && !platform::QuitRequested();
        PostMessageW(login->m_hWnd, WM_CLOSE, 0, 0);
    });
    EXPECT_FALSE(app.InitInstance());
    EXPECT_TRUE(stillRunning);
    EXPECT_EQ(app.ExitInstance(), 0);
}

TEST_F(LoginAppTest, QuittingWithTheGameOpenDeletesTheGameWindowAndFreesItsKeysAndIcon) {
    WhenRunning([this] {
        OpenGame(u"https://localhost:8443/game/?server=1&client=1");
        EXPECT_NE(app.gameWindow, nullptr);
        EXPECT_EQ(display.grabbedKeys.size(), 2u);
        EXPECT_EQ(display.trayIcons.size(), 1u);
        PostQuitMessage(16);
    });
    EXPECT_FALSE(app.InitInstance());
    EXPECT_EQ(app.ExitInstance(), 16);
    EXPECT_EQ(app.gameWindow, nullptr);
    EXPECT_TRUE(display.grabbedKeys.empty());
    EXPECT_TRUE(display.messageBoxes.empty()) << "nothing the player cannot see is raised at shutdown";
    EXPECT_TRUE(Windows().TopLevels().empty());
}

} // namespace
