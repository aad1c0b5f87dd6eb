// The game window's notification-area icon and menu, its exit and change-server questions, refresh, and the
// clean-up the hand-off runs before deleting it.
#include "unit/cache_test_support.h"
#include "unit/game_test_support.h"
#include "unit/skin_test_support.h"

#include "platform/win32/shell.h"
#include "platform/win32/special_folders.h"
#include "unit/user_reports.h"

#include <filesystem>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace {

using gametest::ConfirmationAnswer;
using gametest::confirmCancel;
using gametest::confirmOk;
using gametest::GameWindowTest;
using platform::Windows;

// Drives the game window through simulated tray events, clicks and close requests, and checks what
// reaches the headless display: icon records, menus, quit requests, reloads and files. The fixture
// adds an icon lookup, a tray event and a nothing-has-changed check to the shared window fixture.
// A question may run while its trigger is still being handled, so its answer is registered on the
// display before the trigger is fired. Tests that open a window in each pass destroy it at the
// end, so the next pass starts from a new one.
constexpr UINT trayCallback = WM_USER + 101;

class GameTrayTest : public GameWindowTest {
protected:
    // The record is found by window and icon number together, and the result is null once the icon
    // is removed. The pointer leads into the display's own container, so it must not be kept
    // across a step that removes the icon.
    const platform::TrayIconRecord* Icon() const {
        auto found = display.trayIcons.find({Window(), 128});
        return found == display.trayIcons.end() ? nullptr : &found->second;
    }
    void TrayEvent(UINT mouseMessage) {
        usertest::User().TrayIconEvent(Window(), 128, mouseMessage);
        platform::DispatchPending();
    }
    // Everything an exit or change-server question must leave as it was when it is cancelled.
    void ExpectUntouched() {
        // Visible() and WindowRect() read the window's record without a null check, so a missing
        // window has to stop the helper here. The assertion returns from this helper only; the
        // calling test carries on.
        ASSERT_TRUE(IsWindow(Window()));
        EXPECT_TRUE(Visible());
        EXPECT_FALSE(platform::QuitRequested());
        EXPECT_NE(Icon(), nullptr);
        EXPECT_EQ(display.grabbedKeys.size(), 2u);
        EXPECT_EQ(game->windowMode, ModeMaximized);
        // A maximised window takes the work area's size but starts at 0, 0, so the helper fits
        // only tests that end in the maximised mode.
        EXPECT_EQ(WindowRect(), (RECT{0, 0, display.workArea.Width(), display.workArea.Height()}));
    }
};

TEST_F(GameTrayTest, TheIconIsAddedForTheWindowWithItsTipAndCallback) {
    CGameDialog& dialog = Create();
    const platform::TrayIconRecord* icon = Icon();
    ASSERT_NE(icon, nullptr);
    EXPECT_EQ(icon->callbackMessage, trayCallback);
    EXPECT_EQ(icon->tip, u"云栈寒石录");
    EXPECT_EQ(icon->iconPng, platform::IconPng(LoadIconW(AfxGetResourceHandle(), 128)));
    EXPECT_FALSE(icon->iconPng.empty());
    EXPECT_EQ(dialog.trayIconData.hWnd, Window());
    EXPECT_EQ(dialog.trayIconData.uID, 128u);
    EXPECT_EQ(dialog.trayIconData.uFlags, NIF_MESSAGE | NIF_ICON | NIF_TIP);
    EXPECT_EQ(dialog.trayIconData.cbSize, sizeof(NOTIFYICONDATAW));
}

TEST_F(GameTrayTest, DoubleClicksOnTheIconHideAndShowAndOtherClicksDoNothing) {
    struct Case {
        const char* name;
        UINT iconId;
        UINT mouseMessage;
        bool toggles;
        // The handler answers 0 for icon 128, even when it ignores the click, and 1 for a number
        // that is not its own.
        LRESULT result;
    };
    const Case cases[] = {
        {"left double-click", 128, WM_LBUTTONDBLCLK, true, 0},
        {"left press", 128, WM_LBUTTONDOWN, false, 0},
        {"left release", 128, WM_LBUTTONUP, false, 0},
        {"right press", 128, WM_RBUTTONDOWN, false, 0},
        {"double-click for another icon", 127, WM_LBUTTONDBLCLK, false, 1},
        {"right release for another icon", 129, WM_RBUTTONUP, false, 1},
    };
    Open();
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        for (bool visibleBefore : {true, false}) {
            ShowWindow(Window(), visibleBefore ? SW_SHOW : SW_HIDE);
            EXPECT_EQ(SendMessageW(Window(), trayCallback, test.iconId, LPARAM(test.mouseMessage)),
                      test.result);
            EXPECT_EQ(Visible(), test.toggles ? !visibleBefore : visibleBefore);
            EXPECT_TRUE(display.menus.empty());
        }
    }
    // Through the notification area itself.
    ShowWindow(Window(), SW_SHOW);
    TrayEvent(WM_LBUTTONDBLCLK);
    EXPECT_FALSE(Visible());
    TrayEvent(WM_LBUTTONDBLCLK);
    EXPECT_TRUE(Visible());
    EXPECT_EQ(game->windowMode, ModeMaximized);
}

TEST_F(GameTrayTest, RightClicksOpenTheExitMenuAtThePointerAndLeaveNoMenusBehind) {
    Open();
    const POINT pointers[] = {{1200, 790}, {10, 5}, {640, 400}};
    for (POINT pointer : pointers) {
        // The tray event carries no position, so the pointer has to be set first for the menu to
        // open there.
        display.cursorPosition = pointer;
        TrayEvent(WM_RBUTTONUP);
    }
    ASSERT_EQ(display.menus.size(), 3u);
    for (std::size_t index = 0; index < 3; ++index) {
        const auto& menu = display.menus[index];
        EXPECT_EQ(menu.owner, Window());
        EXPECT_EQ(menu.at, pointers[index]);
        ASSERT_EQ(menu.items.size(), 1u);
        EXPECT_EQ(menu.items[0].command, 1013u);
        EXPECT_EQ(menu.items[0].text, u"退出");
    }
    EXPECT_EQ(platform::LiveMenuCount(), 0u);
    ExpectUntouched();
}

// The three ways to ask for the exit, each confirmed or cancelled.
TEST_F(GameTrayTest, ExitIsAskedAndAConfirmedExitQuitsWithCode16) {
    struct Way {
        const char* name;
        std::function<void()> ask;
    };
    const Way ways[] = {
        {"close button", [this] { ClickControl(1001); }},
        {"icon menu",
         [this] {
             display.menuChoice = [](const platform::HeadlessDisplay::ShownMenu&) { return 1013u; };
             TrayEvent(WM_RBUTTONUP);
         }},
        {"close request from the window manager",
         [this] {
             usertest::User().CloseRequested(Window());
             platform::DispatchPending();
         }},
    };
    for (const Way& way : ways) {
        for (int button : {confirmOk, confirmCancel}) {
            SCOPED_TRACE(std::string(way.name) + (button == confirmOk ? ", confirmed" : ", cancelled"));
            Open();
            // Must come before the question is asked: the dialog may run its own loop inside
            // ask(), which would then not return until someone answered.
            ConfirmationAnswer answer(display, button);
            way.ask();
            ASSERT_TRUE(looptest::RunLoopUntil([&] { return answer.Answered(); }));
            // Answered() turns true when the title is stored, which happens before the click is
            // sent. The remaining messages have to be handled before the outcome is checked.
            platform::DispatchPending();
            EXPECT_EQ(answer.Title(), u"关闭游戏");
            if (button == confirmOk) {
                EXPECT_TRUE(platform::QuitRequested());
                EXPECT_EQ(platform::QuitExitCode(), 16);
                // The window stays until the program's loop ends.
                EXPECT_TRUE(IsWindow(Window()));
                EXPECT_TRUE(Visible());
            } else {
                ExpectUntouched();
            }
            display.menuChoice = nullptr;
            game.reset();
            // The quit request outlives the window. Left set by a confirmed pass, it would fail
            // the following cancelled pass, whose check expects no request.
            platform::ResetQuit();
        }
    }
}

// The question from the menu runs its loop inside the dispatch of a posted command; the game window's hot
// keys and icon must still be served there.
TEST_F(GameTrayTest, HotKeysAndTheIconStillWorkWhileTheMenusExitQuestionIsOpen) {
    Open();
    display.menuChoice = [](const platform::HeadlessDisplay::ShownMenu&) { return 1013u; };
    const HWND gameWindow = Window();
    std::vector<bool> visible; // after F10, after a double-click on the icon
    display.AnswerDialog(CConfirmDlg::templateNumber, [&](HWND dialog) {
        auto shown = [gameWindow] { return Windows().Find(gameWindow)->Visible(); };
        usertest::User().HotKeyPressed(MOD_NONE, VK_F10);
        // The wait's result is not checked here, because the recorded value shows a failure: if
        // F10 did nothing, the first entry would be true instead of false.
        looptest::RunLoopUntil([&] { return !shown(); });
        visible.push_back(shown());
        usertest::User().TrayIconEvent(gameWindow, 128, WM_LBUTTONDBLCLK);
        looptest::RunLoopUntil(shown);
        visible.push_back(shown());
        usertest::User().ButtonPressed(dialog, {180, 85}, platform::MouseButton::Left, 7000000);
        usertest::User().ButtonReleased(dialog, {180, 85}, platform::MouseButton::Left);
    });
    TrayEvent(WM_RBUTTONUP);
    ASSERT_TRUE(looptest::RunLoopUntil([&] { return visible.size() == 2; }));
    EXPECT_EQ(visible, (std::vector<bool>{false, true}));
    platform::DispatchPending();
    ExpectUntouched();
}

TEST_F(GameTrayTest, ACancelledServerChangeLeavesEverything) {
    Open();
    ConfirmationAnswer answer(display, confirmCancel);
    // 1008 is the change-server button on the game window here; inside the confirmation dialog the
    // same number is the OK picture.
    ClickControl(1008);
    ASSERT_TRUE(looptest::RunLoopUntil([&] { return answer.Answered(); }));
    platform::DispatchPending();
    EXPECT_EQ(answer.Title(), u"选服");
    ExpectUntouched();
    EXPECT_TRUE(display.messageBoxes.empty());
}

TEST_F(GameTrayTest, RefreshReloadsTheGamePageInTheCurrentMode) {
    for (int mode : {ModeMaximized, ModeNormal}) {
        SCOPED_TRACE(mode);
        Open();
        game->windowMode = mode;
        game->ApplyWindowMode();
        const RECT before = WindowRect();
        const std::set<int> shown = ShownTitleControls();
        ClickControl(1007);
        EXPECT_EQ(Browser()->reloads, 1);
        EXPECT_EQ(game->windowMode, mode);
        EXPECT_EQ(WindowRect(), before);
        EXPECT_EQ(ShownTitleControls(), shown);
        EXPECT_TRUE(Visible());
        game.reset();
    }
}

TEST_F(GameTrayTest, CleanCacheRunsTheCleanerToItsEndAndKeepsTheModeAndVisibility) {
    namespace fs = std::filesystem;
    cachetest::TemporaryFolder temp;
    // Both variables point into the temporary folder before the cookie and cache folders are
    // looked up below, so that the files made and deleted here are not the user's own.
    cachetest::ScopedEnvironment dataHome{"XDG_DATA_HOME", (temp.root / "data").string()};
    cachetest::ScopedEnvironment cacheHome{"XDG_CACHE_HOME", (temp.root / "cache").string()};
    const fs::path cookies = platform::CookieFolder().value();
    const fs::path cache = platform::InternetCacheFolder().value();
    // The click on the clean-cache button returns only when the cleaner has finished, so a stuck
    // worker would hang the test instead of failing a check. The 60 seconds cover both modes
    // together.
    const cachetest::Watchdog watchdog(std::chrono::seconds(60), "the cleaner run from the game window");
    for (int mode : {ModeMaximized, ModeNormal}) {
        SCOPED_TRACE(mode);
        cachetest::MakeFile(cookies / "cookies.sqlite");
        cachetest::MakeFile(cache / "WebKitCache" / "entry");
        display.webData = {{"localhost", true, true}};
        Open();
        game->windowMode = mode;
        game->ApplyWindowMode();
        const RECT before = WindowRect();
        ClickControl(1006); // the veil runs modally and closes itself once the worker is done
        EXPECT_TRUE(fs::is_empty(cookies));
        // The nested WebKitCache folder must go as well, while the cache folder itself must stay:
        // is_empty throws for a path that does not exist.
        EXPECT_TRUE(fs::is_empty(cache));
        EXPECT_TRUE(display.webData.empty());
        EXPECT_EQ(Windows().TopLevelHandles().size(), 2u)
            << "the game window and its tool tips, the veil is gone";
        EXPECT_EQ(game->windowMode, mode);
        EXPECT_EQ(WindowRect(), before);
        EXPECT_TRUE(Visible());
        game.reset();
    }
}

TEST_F(GameTrayTest, CloseReleasesStripKeysAndIconAndLeavesTheWindowToItsDeleter) {
    // Shown before any navigation completes, the dialog's own background shows below the strip.
    CGameDialog& dialog = Create();
    dialog.ShowWindow(SW_SHOWNORMAL);
    auto stripAndBackground = [this] {
        // Asking for the background to be erased matters: without it, pixels painted earlier could
        // stay in place, and the strip would look unchanged after its bitmap is gone.
        InvalidateRect(Window(), nullptr, TRUE);
        Windows().UpdateNow(Window());
        const platform::CairoSurface picture = Windows().Compose(Window());
        return std::pair{skintest::PixelAt(picture.get(), 300, 10),
                         skintest::PixelAt(picture.get(), 300, 100)};
    };
    const auto [stripBefore, background] = stripAndBackground();
    EXPECT_NE(stripBefore, background);
    dialog.OnClose();
    EXPECT_EQ(dialog.titleBarBitmap.GetSafeHandle(), nullptr);
    EXPECT_TRUE(display.grabbedKeys.empty());
    // 1001 and 1002 are the numbers of the two hot keys here, unrelated to the controls with the
    // same numbers.
    EXPECT_FALSE(platform::HotKeyHeld(Window(), 1001));
    EXPECT_FALSE(platform::HotKeyHeld(Window(), 1002));
    EXPECT_EQ(Icon(), nullptr);
    EXPECT_TRUE(display.messageBoxes.empty());
    EXPECT_TRUE(IsWindow(Window()));
    // Painted without its bitmap, the strip keeps the dialog's background.
    EXPECT_EQ(stripAndBackground(), std::pair(background, background));
    // Kept aside because Window() reads through game, which is null after the reset.
    const HWND window = Window();
    game.reset();
    EXPECT_FALSE(IsWindow(window));
}

TEST_F(GameTrayTest, CloseAfterTheSystemDestroyedTheWindowRaisesNoMessages) {
    CGameDialog& dialog = Open();
    const HWND window = Window();
    // At shutdown the system destroys the game window together with its owner, before the close runs.
    Windows().Destroy(window);
    // From here OnClose runs on an object without a window. The keys are already free at this
    // point, and the bitmap must be released by the time it returns.
    EXPECT_EQ(dialog.m_hWnd, nullptr);
    EXPECT_TRUE(display.grabbedKeys.empty());
    dialog.OnClose();
    EXPECT_TRUE(display.messageBoxes.empty());
    EXPECT_EQ(dialog.titleBarBitmap.GetSafeHandle(), nullptr);
    // Checked on the whole container, because Icon() looks up by the window's handle and that is
    // now null: it would find nothing even if the icon remained.
    EXPECT_TRUE(display.trayIcons.empty());
    game.reset();
}

} // namespace
