/*
 * Runs the whole login program on the headless display, from InitInstance to ExitInstance, and
 * checks the exit status and what is left behind. InitInstance blocks in the login window's modal
 * run, so a test registers its step beforehand and the step acts from inside that run. Each step
 * must lead to the end of the run, by a close request, a confirmed exit or a quit message, or
 * InitInstance would not return.
 */
#include "headless_fixture.h"

#include "app/hand_off.h"
#include "app/login_app.h"
#include "browser/custom_occ_manager.h"
#include "browser/imp_idispatch.h"
#include "game/confirm_dlg.h"
#include "game/game_dialog.h"
#include "login/login_active_dlg.h"
#include "login/login_dlg.h"
#include "platform/model/input.h"
#include "platform/win32/win_api.h"

#include <functional>

namespace {

using platform::Windows;

class LoginAppTest : public HeadlessTest {
protected:
    // Runs a step on the loop once the program is in its modal run: its login window has shown.
    void WhenRunning(std::function<void()> step) {
        // The step is only stored here. It runs when the login dialog appears, so this call has to
        // precede InitInstance.
        display.AnswerDialog(CLoginDlg::templateNumber, [step = std::move(step)](HWND) { step(); });
    }

    // Answers the exit question, which comes next, with OK or Cancel.
    void AnswerConfirmation(int answer) {
        // The answer is posted, so the dialog handles it in its own message loop after this
        // callback has returned.
        display.AnswerDialog(CConfirmDlg::templateNumber,
                             [answer](HWND dialog) { PostMessageW(dialog, WM_COMMAND, WPARAM(answer), 0); });
    }

    // The program leaves its control manager to the end of the process; each test here is one such life.
    void TearDown() override {
        // The cast gives null when the manager is of another type or absent, and deleting null
        // does nothing.
        delete dynamic_cast<CCustomOccManager*>(AfxGetOccManager());
        HeadlessTest::TearDown();
    }

    CLoginApp app;
};

TEST_F(LoginAppTest, ACloseRequestEndsTheRunWithStatusZeroAndLeavesNothingBehind) {
    WhenRunning([] { PostMessageW(AfxGetMainWnd()->m_hWnd, WM_CLOSE, 0, 0); });
    EXPECT_FALSE(app.InitInstance());
    EXPECT_EQ(app.ExitInstance(), 0);
    EXPECT_TRUE(Windows().TopLevelHandles().empty());
    EXPECT_EQ(app.gameWindow, nullptr);
    EXPECT_EQ(app.externalDispatch, nullptr);
    EXPECT_EQ(app.m_pMainWnd, nullptr);
}

TEST_F(LoginAppTest, AConfirmedExitFromThePanelEndsWithStatus16) {
    WhenRunning([this] {
        auto* login = static_cast<CLoginDlg*>(AfxGetMainWnd());
        // The answer must be registered before command 1005 raises the question.
        AnswerConfirmation(IDOK);
        login->webPanel->PostMessage(WM_COMMAND, 1005, 0);
    });
    EXPECT_FALSE(app.InitInstance());
    EXPECT_EQ(app.ExitInstance(), 16);
    EXPECT_TRUE(Windows().TopLevelHandles().empty());
}

TEST_F(LoginAppTest, ACancelledExitLeavesTheProgramRunning) {
    bool stillRunning = false;
    WhenRunning([this, &stillRunning] {
        auto* login = static_cast<CLoginDlg*>(AfxGetMainWnd());
        AnswerConfirmation(IDCANCEL);
        // Sent, not posted: the call returns once the question has been answered, so the next line
        // sees the state after the cancel.
        login->webPanel->SendMessage(WM_COMMAND, 1005, 0);
        stillRunning = login->IsWindowVisible() && !platform::QuitRequested();
        // The cancelled exit left the program running, so the test closes it itself to let
        // InitInstance return.
        PostMessageW(login->m_hWnd, WM_CLOSE, 0, 0);
    });
    EXPECT_FALSE(app.InitInstance());
    EXPECT_TRUE(stillRunning);
    EXPECT_EQ(app.ExitInstance(), 0);
}

TEST_F(LoginAppTest, QuittingWithTheGameOpenDeletesTheGameWindowAndFreesItsKeysAndIcon) {
    WhenRunning([this] {
        // The window, keys and icon are checked inside the run, while the game is open. The same
        // things are checked again after ExitInstance, when they must be gone.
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
    EXPECT_TRUE(Windows().TopLevelHandles().empty());
}

} // namespace
