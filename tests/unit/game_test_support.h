// The game window on the headless display, made as the hand-off makes it: created hidden from its template,
// navigated and shown; with the player's clicks, keys and answers to the confirmation dialog.
#pragma once

#include "headless_fixture.h"

#include "framework/occ.h"
#include "framework/win_app.h"
#include "game/confirm_dlg.h"
#include "game/game_dialog.h"
#include "platform/model/input.h"
#include "platform/win32/win_api.h"
#include "unit/user_reports.h"

#include <map>
#include <memory>
#include <set>
#include <string>

namespace gametest {

using platform::Windows;

inline constexpr int titleImage = 1002;
// Every title-bar control by number.
inline const int titleControls[] = {1002, 1001, 1011, 1009, 1003, 1004, 1005, 1006, 1007, 1008};

class GameWindowTest : public HeadlessTest {
protected:
    void SetUp() override {
        HeadlessTest::SetUp();
        AfxInstallPreTranslate();
        AfxEnableControlContainer();
    }
    void TearDown() override {
        game.reset();
        HeadlessTest::TearDown();
    }

    // Creates the window hidden, as the hand-off does; the work area is the display's at that time.
    CGameDialog& Create() {
        game = std::make_unique<CGameDialog>();
        game->Create(CGameDialog::templateNumber, nullptr);
        ShowWindow(game->m_hWnd, SW_HIDE);
        return *game;
    }

    // Created, navigated to the game and shown, with the page's first navigation completed.
    CGameDialog& Open() {
        Create();
        VARIANT empty;
        VariantInit(&empty);
        game->gameBrowser.Navigate(u"https://localhost:8443/game/?client=1", &empty, &empty, &empty, &empty);
        game->ShowWindow(SW_SHOWNORMAL);
        Browser()->CompleteNavigation();
        Settle();
        return *game;
    }

    HWND Window() const { return game->m_hWnd; }
    platform::FakeBrowser* Browser() const { return display.BrowserFor(game->gameBrowser.m_hWnd); }
    HWND Control(int id) const { return Windows().ChildById(game->m_hWnd, id); }
    RECT ControlRect(int id) const { return Windows().Find(Control(id))->rect; }
    RECT WindowRect() const { return Windows().Find(Window())->rect; }
    bool Visible() const { return Windows().Find(Window())->Visible(); }
    bool Minimized() const { return Windows().Find(Window())->minimized; }

    // The title-bar controls whose own visibility is on.
    std::set<int> ShownTitleControls() const {
        std::set<int> shown;
        for (int id : titleControls)
            if (Windows().Find(Control(id))->Visible())
                shown.insert(id);
        return shown;
    }

    // A click in the window's client area; each click is far in time from the last, so none pairs up.
    void Click(POINT point) {
        clickTime += 10000;
        usertest::User().ButtonPressed(Window(), point, platform::MouseButton::Left, clickTime);
        usertest::User().ButtonReleased(Window(), point, platform::MouseButton::Left);
        platform::DispatchPending();
    }
    void ClickControl(int id) {
        const RECT rect = ControlRect(id);
        Click({rect.left + rect.Width() / 2, rect.top + rect.Height() / 2});
    }
    void DoubleClick(POINT point) {
        clickTime += 10000;
        for (int press = 0; press < 2; ++press) {
            usertest::User().ButtonPressed(Window(), point, platform::MouseButton::Left,
                                           clickTime + 100 * press);
            usertest::User().ButtonReleased(Window(), point, platform::MouseButton::Left);
        }
        platform::DispatchPending();
    }
    void PressHotKey(UINT virtualKey) {
        usertest::User().HotKeyPressed(MOD_NONE, virtualKey);
        platform::DispatchPending();
    }

    CWinApp app; // the message boxes' caption is its name: the program file's name
    std::unique_ptr<CGameDialog> game;
    std::uint32_t clickTime = 1000;
};

// Answers the next confirmation dialog by clicking its OK (1008) or Cancel (1009) picture once it shows, and
// keeps the title it asked with.
class ConfirmationAnswer {
public:
    ConfirmationAnswer(platform::HeadlessDisplay& display, int button) {
        display.AnswerDialog(CConfirmDlg::templateNumber, [seen = seen, button](HWND dialog) {
            *seen = Windows().Find(Windows().ChildById(dialog, 1002))->text;
            static std::uint32_t time = 5000000;
            time += 10000;
            const POINT picture = button == 1008 ? POINT{60, 85} : POINT{180, 85};
            usertest::User().ButtonPressed(dialog, picture, platform::MouseButton::Left, time);
            usertest::User().ButtonReleased(dialog, picture, platform::MouseButton::Left);
        });
    }

    bool Answered() const { return !seen->empty(); }
    const std::u16string& Title() const { return *seen; }

private:
    // Shared with the answer, which may outlive this object when its dialog never comes.
    std::shared_ptr<std::u16string> seen = std::make_shared<std::u16string>();
};

inline constexpr int confirmOk = 1008;
inline constexpr int confirmCancel = 1009;

} // namespace gametest
