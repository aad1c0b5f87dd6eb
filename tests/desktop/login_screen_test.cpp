/*
 * Checks the login screen on a real desktop by comparing what the X server and screenshots report
 * with the artwork and fixed sizes. The tests wait for the login screen before they look up its
 * windows, because those lookups give optionals that are dereferenced at once. Points to click or
 * sample are the login window's corner in root coordinates plus an offset in the artwork.
 */
#include "launcher_fixture.h"

namespace desktop {
namespace {

class LoginScreenTest : public LauncherTest {};

TEST_F(LoginScreenTest, TheArtworkIsCentredInTheWorkAreaWithPerPixelAlphaAndOneTaskbarEntry) {
    ASSERT_TRUE(WaitForLoginScreen(Launcher().Pid()));
    Window login = *LoginWindow(Launcher().Pid());
    Window panel = *LoginPanel(Launcher().Pid());
    const Rect area = *WorkArea(X());
    const Rect rect = *RootGeometry(X(), login);
    // The division rounds down: a work area 1053 high that starts at y 27 puts the window at 27 +
    // 385 / 2 = 219.
    EXPECT_EQ(rect.x, area.x + (area.width - 980) / 2);
    EXPECT_EQ(rect.y, area.y + (area.height - 668) / 2);
    EXPECT_EQ(*RootGeometry(X(), panel), rect) << "the panel lies exactly over the login window";
    // Both are layered, so both blend under the compositor: the artwork by alpha, the panel by its colour
    // key.
    EXPECT_EQ(WindowDepth(X(), login), 32);
    EXPECT_EQ(WindowDepth(X(), panel), 32);

    EXPECT_EQ(WindowName(X(), login), gameName);
    std::vector<WindowIcon> icons = NetWmIcons(X(), login);
    ASSERT_FALSE(icons.empty());
    EXPECT_EQ(icons[0].width, 64);
    int onTaskbar = 0;
    // A window without the skip-taskbar state adds one, so a panel lacking that state would bring
    // the count to 2.
    for (Window window : ViewableWindows(Launcher().Pid()))
        onTaskbar += !HasNetWmState(X(), window, "_NET_WM_STATE_SKIP_TASKBAR");
    EXPECT_EQ(onTaskbar, 1);

    std::optional<Image> artwork = Image::LoadPng(SourceFile("res/png/155.png"));
    ASSERT_TRUE(artwork);
    std::optional<Image> desktopShot;
    // A window can be viewable before it is painted, so shots are taken until one matches; the
    // last stays in desktopShot for the checks below.
    ASSERT_TRUE(WaitUntil(
        [&] {
            desktopShot = recorder->Take("login screen");
            // An opaque pixel of the stone frame shows exactly as the artwork has it.
            return desktopShot && Near(desktopShot->PixelAtRoot({rect.x + 240, rect.y + 620}),
                                       artwork->PixelAt(240, 620), 3);
        },
        10s, "the artwork on screen"));
    const Rgb desktopGrey = desktopShot->PixelAtRoot({5, 5});
    EXPECT_EQ(artwork->AlphaAt(0, 0), 0);
    EXPECT_TRUE(Near(desktopShot->PixelAtRoot({rect.x, rect.y}), desktopGrey, 3))
        << "a fully transparent corner shows the desktop behind it";
}

TEST_F(LoginScreenTest, EnterAndEscapeOnTheArtworkOrInThePageCloseAndHideNothing) {
    ASSERT_TRUE(WaitForLoginScreen(Launcher().Pid()));
    Window login = *LoginWindow(Launcher().Pid());
    Window panel = *LoginPanel(Launcher().Pid());
    const Rect before = *RootGeometry(X(), login);
    input->Click({before.x + 330, before.y + 100});
    input->KeyTap(XK_Return);
    input->KeyTap(XK_Escape);
    // Now the page gets the click, 570 right and 561 down from the window's corner, and the same
    // two keys follow.
    input->Click({before.x + 270 + 300, before.y + 141 + 420});
    input->KeyTap(XK_Return);
    input->KeyTap(XK_Escape);
    ASSERT_TRUE(WaitUntil([&] { return RequestsFor("/hsr/index.php") >= 1; }, 5s, "the page"));
    EXPECT_TRUE(Launcher().IsRunning());
    EXPECT_TRUE(Viewable(X(), login));
    EXPECT_TRUE(Viewable(X(), panel));
    EXPECT_EQ(RootGeometry(X(), login), before);
}

TEST_F(LoginScreenTest, DraggingTheArtworkMovesBothWindowsAsOne) {
    ASSERT_TRUE(WaitForLoginScreen(Launcher().Pid()));
    Window login = *LoginWindow(Launcher().Pid());
    Window panel = *LoginPanel(Launcher().Pid());
    const Rect before = *RootGeometry(X(), login);
    // The title band of the artwork, where the panel shows its key colour.
    const Point from{before.x + 330, before.y + 100};
    ASSERT_TRUE(DragWindow(login, from, {from.x + 60, from.y + 40}));
    // The panel is a window of its own and may catch up a moment later, so its position is polled.
    ASSERT_TRUE(WaitUntil([&] { return RootGeometry(X(), panel) == RootGeometry(X(), login); }, 5s,
                          "the panel following the login window"));
}

TEST_F(LoginScreenTest, ACloseRequestFromTheWindowManagerEndsTheProgramWithStatusZero) {
    ASSERT_TRUE(WaitForLoginScreen(Launcher().Pid()));
    RequestClose(*LoginWindow(Launcher().Pid()));
    // No status means the program was still running after 10 seconds, which is told apart from a
    // wrong status.
    std::optional<int> status = Launcher().WaitForExit(10s);
    ASSERT_TRUE(status);
    EXPECT_EQ(*status, 0);
}

TEST_F(LoginScreenTest, TwoCopiesStartedTogetherRunSideBySide) {
    std::string error;
    ASSERT_TRUE(Launch("yunzhan-second", error)) << error;
    ASSERT_TRUE(WaitForLoginScreen(Launcher().Pid()));
    // The two copies are separate processes, so this looks through the whole desktop's clients
    // instead of one pid's, and counts one taskbar window per copy.
    ASSERT_TRUE(WaitUntil(
        [&] {
            int logins = 0;
            for (Window window : TopLevelClients(X()))
                logins += Viewable(X(), window) && WindowName(X(), window) == gameName &&
                          !HasNetWmState(X(), window, "_NET_WM_STATE_SKIP_TASKBAR");
            return logins == 2;
        },
        20s, "two login windows"));
    EXPECT_TRUE(Launcher().IsRunning());
}

} // namespace
} // namespace desktop
