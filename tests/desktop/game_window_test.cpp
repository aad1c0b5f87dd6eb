// The game window on a real desktop: the hand-off from the login page, its title bar, and its window modes.
#include "launcher_fixture.h"
#include "screen_checks.h"

#include <algorithm>
#include <filesystem>
#include <fstream>

namespace desktop {
namespace {

class GameWindowTest : public LauncherTest {
protected:
    // The game in normal mode, dragged by its title strip away from the centre: in normal mode the window
    // follows the mouse. None when any step failed.
    Window OpenNormalGameDraggedAway() {
        Window game = OpenGame();
        if (!game)
            return 0;
        input->Click(TitleButtonCentre(Geometry(game), Maximised().width, restoreButton));
        EXPECT_TRUE(WaitForGeometry(game, Normal(), "normal mode"));
        const Point from{Geometry(game).x + 300, Geometry(game).y + 12};
        EXPECT_TRUE(DragWindow(game, from, {from.x - 80, from.y + 50}));
        return Geometry(game) != Normal() ? game : 0;
    }
};

TEST_F(GameWindowTest, SigningInOpensTheGameMaximisedSignedInActiveAndOnTheTaskbar) {
    Window game = OpenGame();
    ASSERT_NE(game, 0u);
    const Rect area = *WorkArea(X());
    EXPECT_EQ(Geometry(game), (Rect{0, 0, area.width, area.height}));
    EXPECT_EQ(WindowName(X(), game), gameName);
    EXPECT_FALSE(HasNetWmState(X(), game, "_NET_WM_STATE_SKIP_TASKBAR"));
    EXPECT_EQ(WindowDepth(X(), game), 24)
        << "an opaque window is not blended with the desktop on every frame";
    EXPECT_FALSE(LoginWindow(Launcher().Pid()));
    EXPECT_FALSE(LoginPanel(Launcher().Pid()));
    EXPECT_TRUE(WaitUntil([&] { return ActiveWindow(X()) == game; }, 5s, "the game window active"));

    // The game page joined the login page's web process rather than waiting for one of its own. A web
    // process's own children (the sound library's plugin scanner on a new home, between fork and exec)
    // carry its name for a moment and are not web processes of the launcher.
    const std::vector<ProcessEntry> processes = DescendantProcesses(Launcher().Pid());
    auto isWebProcess = [&](const ProcessEntry& process) {
        auto parent = std::find_if(processes.begin(), processes.end(),
                                   [&](const ProcessEntry& other) { return other.pid == process.parent; });
        return process.name == "WebKitWebProces" &&
               (parent == processes.end() || parent->name != process.name);
    };
    EXPECT_EQ(std::count_if(processes.begin(), processes.end(), isWebProcess), 1)
        << DescribeProcesses(processes);

    // The login page's catch went to the game window, signed in: its request carried the session cookie.
    std::vector<std::string> games = RequestRecords("/game/");
    ASSERT_EQ(games.size(), 1u) << "the panel's own navigation to the game was cancelled before it was sent";
    EXPECT_NE(games.back().find("\"session\":\"valid\""), std::string::npos) << games.back();
    EXPECT_NE(games.back().find("client=1"), std::string::npos);

    // The title bar as laid out for the work area's width: each button's normal slice where it belongs.
    input->MoveMouse(area.width / 2, area.height / 2);
    ASSERT_TRUE(WaitUntil(
        [&] {
            std::optional<Image> screen = recorder->Take("game maximised");
            return screen && TitleBarLaidOut(*screen, Geometry(game), true);
        },
        10s, "every title-bar button's normal slice at its place"));
}

TEST_F(GameWindowTest, TheTitleBarButtonsAndHotKeysWalkTheModes) {
    Window game = OpenGame();
    ASSERT_NE(game, 0u);
    const int width = Maximised().width;
    auto click = [&](TitleButton button, int barWidth) {
        ClickButton(TitleButtonCentre(Geometry(game), barWidth, button));
    };
    // Full screen and maximised are the window manager's own states, so that panels stay below and the
    // window manager lets the window go back to a smaller size.
    ASSERT_TRUE(
        WaitForModeState(game, ModeState::Maximized, "the window manager's maximised state at sign-in"));

    click(restoreButton, width);
    ASSERT_TRUE(WaitForGeometry(game, Normal(), "normal mode, centred"));
    EXPECT_TRUE(WaitForModeState(game, ModeState::Normal, "normal mode, centred"));
    click(restoreButton, 1000); // the maximise button in the same place
    ASSERT_TRUE(WaitForGeometry(game, Maximised(), "maximised again"));
    EXPECT_TRUE(WaitForModeState(game, ModeState::Maximized, "maximised again"));

    // A double-click on the free strip between the title image and the buttons toggles too.
    input->DoubleClick({Geometry(game).x + 300, Geometry(game).y + 12});
    ASSERT_TRUE(WaitForGeometry(game, Normal(), "double-click to normal"));
    EXPECT_TRUE(WaitForModeState(game, ModeState::Normal, "double-click to normal"));

    // F11 from normal goes full screen, and F11 again goes to maximised, not back to normal.
    input->KeyTap(XK_F11);
    ASSERT_TRUE(WaitForGeometry(game, FullScreen(), "full screen"));
    EXPECT_TRUE(WaitForModeState(game, ModeState::FullScreen, "full screen"));
    input->KeyTap(XK_F11);
    ASSERT_TRUE(WaitForGeometry(game, Maximised(), "maximised after full screen"));
    EXPECT_TRUE(WaitForModeState(game, ModeState::Maximized, "maximised after full screen"));

    click(fullScreenButton, width);
    ASSERT_TRUE(WaitForGeometry(game, FullScreen(), "full screen by its button"));
    EXPECT_TRUE(WaitForModeState(game, ModeState::FullScreen, "full screen by its button"));
    input->KeyTap(XK_F11);
    ASSERT_TRUE(WaitForGeometry(game, Maximised(), "out of full screen"));
    EXPECT_TRUE(WaitForModeState(game, ModeState::Maximized, "out of full screen"));

    // The boss key hides and shows with the mode kept; F11 while hidden does nothing.
    click(bossKeyButton, width);
    ASSERT_TRUE(WaitUntil([&] { return !Viewable(X(), game); }, 5s, "hidden by the boss key"));
    // Keys reach nobody, hot keys neither, until the window manager has given the focus to another window.
    ASSERT_TRUE(WaitUntil([&] { return FocusedWindow(X()) != None; }, 5s, "the focus elsewhere"));
    input->KeyTap(XK_F11);
    input->KeyTap(XK_F10);
    ASSERT_TRUE(WaitUntil([&] { return Viewable(X(), game); }, 5s, "shown by F10"));
    EXPECT_TRUE(WaitForGeometry(game, Maximised(), "still maximised, F11 ignored while hidden"));
    EXPECT_TRUE(WaitForModeState(game, ModeState::Maximized, "still maximised when shown again"));
    recorder->Take("after boss key");
}

// The pointer goes straight to a title-bar button and presses, without resting on it first.
TEST_F(GameWindowTest, TitleBarButtonsTakeTheFirstClickRightAfterAHotKey) {
    Window game = OpenGame();
    ASSERT_NE(game, 0u);
    const int width = Maximised().width;
    for (int round = 0; round < 8; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        // Out of full screen the page moves down off the title bar.
        input->KeyTap(XK_F11);
        ASSERT_TRUE(WaitForGeometry(game, FullScreen(), "full screen by F11"));
        input->KeyTap(XK_F11);
        ASSERT_TRUE(WaitForGeometry(game, Maximised(), "maximised by F11"));
        input->Click(TitleButtonCentre(Geometry(game), width, fullScreenButton));
        ASSERT_TRUE(WaitForGeometry(game, FullScreen(), "full screen by the first click on its button"));
        input->KeyTap(XK_F11);
        ASSERT_TRUE(WaitForGeometry(game, Maximised(), "maximised again"));

        input->KeyTap(XK_F10);
        ASSERT_TRUE(WaitUntil([&] { return !Viewable(X(), game); }, 5s, "hidden by F10"));
        // Until the window manager gives the focus to something else, it is nowhere and the server drops
        // every key, hot keys too.
        ASSERT_TRUE(WaitUntil([&] { return FocusedWindow(X()) != None; }, 5s, "the focus elsewhere"));
        input->KeyTap(XK_F10);
        ASSERT_TRUE(WaitUntil([&] { return Viewable(X(), game); }, 5s, "shown by F10"));
        input->Click(TitleButtonCentre(Geometry(game), width, restoreButton));
        ASSERT_TRUE(WaitForGeometry(game, Normal(), "normal by the first click on the restore button"));
        input->Click(TitleButtonCentre(Geometry(game), 1000, restoreButton));
        ASSERT_TRUE(WaitForGeometry(game, Maximised(), "maximised by its button"));
    }
}

// Minimised and restored from the taskbar at once, before the launcher has looked at either.
TEST_F(GameWindowTest, MinimiseAndRestoreFromTheTaskbarAtOnceReappliesTheModesGeometry) {
    Window game = OpenNormalGameDraggedAway();
    ASSERT_NE(game, 0u);
    // This connection sees the window manager unmap and map the window as it minimises and restores it.
    XSelectInput(X(), game, StructureNotifyMask);
    auto saw = [&](int type) {
        XEvent event;
        return XCheckTypedWindowEvent(X(), game, type, &event) == True;
    };
    XIconifyWindow(X(), game, DefaultScreen(X()));
    RequestActivate(game);
    ASSERT_TRUE(WaitUntil([&] { return saw(UnmapNotify); }, 5s, "minimised"));
    ASSERT_TRUE(WaitUntil([&] { return saw(MapNotify); }, 5s, "restored"));
    EXPECT_TRUE(WaitForGeometry(game, Normal(), "centred again by its mode"));
}

// Minimised, then moved by the window manager while minimised: the restore itself centres it again.
TEST_F(GameWindowTest, RestoreFromTheTaskbarReappliesTheModesGeometryAfterAMoveWhileMinimised) {
    Window game = OpenNormalGameDraggedAway();
    ASSERT_NE(game, 0u);
    XIconifyWindow(X(), game, DefaultScreen(X()));
    XFlush(X());
    ASSERT_TRUE(WaitUntil([&] { return WmState(X(), game) == IconicState; }, 5s, "minimised"));
    ASSERT_TRUE(WaitForGeometry(game, Normal(), "put back by its mode while minimised"));
    XMoveWindow(X(), game, Normal().x - 60, Normal().y + 40);
    XFlush(X());
    ASSERT_TRUE(WaitUntil([&] { return Geometry(game).x != Normal().x; }, 5s, "moved while minimised"));
    RequestActivate(game);
    ASSERT_TRUE(WaitUntil([&] { return WmState(X(), game) == NormalState && Viewable(X(), game); }, 5s,
                          "restored from the taskbar"));
    EXPECT_TRUE(WaitForGeometry(game, Normal(), "centred again by its mode"));
}

TEST_F(GameWindowTest, F10HidesAndShowsTheGameWhileAnotherClientHasTheFocusAlsoWithNumLock) {
    Window game = OpenGame();
    ASSERT_NE(game, 0u);
    // Another application's window takes the focus.
    Window other = XCreateSimpleWindow(X(), Root(X()), 100, 100, 200, 150, 0, 0, 0xFFFFFF);
    XMapRaised(X(), other);
    XSync(X(), False);
    ASSERT_TRUE(WaitUntil([&] { return Viewable(X(), other); }, 5s, "the other window"));
    XSetInputFocus(X(), other, RevertToParent, CurrentTime);
    XSync(X(), False);

    input->KeyTap(XK_F10);
    ASSERT_TRUE(WaitUntil([&] { return !Viewable(X(), game); }, 5s, "hidden by F10 from elsewhere"));
    input->KeyTap(XK_Num_Lock);
    input->KeyTap(XK_F10);
    EXPECT_TRUE(WaitUntil([&] { return Viewable(X(), game); }, 5s, "shown by F10 with Num Lock on"));
    // The player called it back: it comes with the keyboard, not behind the window that had it.
    EXPECT_TRUE(
        WaitUntil([&] { return FocusWithin(X(), game); }, 5s, "the keyboard back in the game window"));
    // Hidden, the window kept no pictures: it comes back painted, its title bar and its page.
    EXPECT_TRUE(WaitUntil(
        [&] {
            std::optional<Image> screen = recorder->Take("shown again by F10");
            const Rect rect = Geometry(game);
            return screen && TitleBarLaidOut(*screen, rect, true) &&
                   GamePageDrawn(*screen, {rect.x, rect.y + titleBarHeight});
        },
        10s, "the game window drawn again"));
    input->KeyTap(XK_Num_Lock);
    XDestroyWindow(X(), other);
    XSync(X(), False);
}

// A player who set a slower double-click on the desktop: the game's title strip follows that setting, as the
// tray icon does.
class SlowDoubleClickTest : public GameWindowTest {
protected:
    void SetUp() override {
        const std::filesystem::path settings = home.Path() / "config" / "gtk-3.0";
        std::filesystem::create_directories(settings);
        std::ofstream(settings / "settings.ini") << "[Settings]\ngtk-double-click-time=1500\n";
        GameWindowTest::SetUp();
    }
};

TEST_F(SlowDoubleClickTest, ADoubleClickWithinThePlayersSettingTogglesTheMode) {
    Window game = OpenGame();
    ASSERT_NE(game, 0u);
    // 700 ms apart: past a fixed 500 ms, within the player's 1500 ms.
    input->DoubleClick({Geometry(game).x + 300, Geometry(game).y + 12}, Button1,
                       std::chrono::milliseconds(700));
    ASSERT_TRUE(WaitForGeometry(game, Normal(), "a slow double-click to normal"));
}

} // namespace
} // namespace desktop
