// Two monitors side by side, 1280 x 800 each, the left one primary. The launcher lives on the primary
// monitor: the login window is centred in its work area, and the game window's modes fill that monitor alone.
#include "launcher_fixture.h"

#include <algorithm>

namespace desktop {
namespace {

constexpr Rect primaryMonitor{0, 0, 1280, 800};

class TwoMonitorsTest : public LauncherTest {
protected:
    void SetUp() override {
        desktopOptions.width = primaryMonitor.width;
        desktopOptions.height = primaryMonitor.height;
        desktopOptions.monitors = 2;
        LauncherTest::SetUp();
    }
    // The primary monitor's part of the work area the window manager publishes for the whole screen.
    Rect PrimaryArea() const {
        const Rect area = *WorkArea(X());
        const int left = std::max(area.x, primaryMonitor.x);
        const int top = std::max(area.y, primaryMonitor.y);
        const int right = std::min(area.x + area.width, primaryMonitor.x + primaryMonitor.width);
        const int bottom = std::min(area.y + area.height, primaryMonitor.y + primaryMonitor.height);
        return {left, top, right - left, bottom - top};
    }
    Rect Centred(int width, int height) const {
        const Rect area = PrimaryArea();
        return {area.x + (area.width - width) / 2, area.y + (area.height - height) / 2, width, height};
    }
};

TEST_F(TwoMonitorsTest, TheDesktopIsTwoMonitorsWideAndItsWorkAreaSpansBoth) {
    // The root window, as the monitors were laid out after the server started.
    EXPECT_EQ(Geometry(Root(X())), (Rect{0, 0, 2 * primaryMonitor.width, primaryMonitor.height}));
    const Rect area = *WorkArea(X());
    EXPECT_EQ(area.width, 2 * primaryMonitor.width) << "so the launcher itself has to keep to the primary";
    EXPECT_LT(area.height, primaryMonitor.height) << "the tray's strut";
}

TEST_F(TwoMonitorsTest, TheLoginWindowIsCentredOnThePrimaryMonitor) {
    ASSERT_TRUE(WaitForLoginScreen(Launcher().Pid()));
    const Window login = *LoginWindow(Launcher().Pid());
    EXPECT_TRUE(WaitForGeometry(login, Centred(980, 668), "the login window centred on the primary monitor"));
    EXPECT_EQ(Geometry(*LoginPanel(Launcher().Pid())), Geometry(login));
    recorder->Take("two monitors login screen");
}

TEST_F(TwoMonitorsTest, EveryModeOfTheGameWindowFillsItsPartOfThePrimaryMonitorAlone) {
    Window game = OpenGame();
    ASSERT_NE(game, 0u);
    const Rect maximised = PrimaryArea();
    EXPECT_TRUE(WaitForGeometry(game, maximised, "maximised over the primary monitor's work area"));
    recorder->Take("two monitors game maximised");

    ClickButton(TitleButtonCentre(Geometry(game), Geometry(game).width, restoreButton));
    ASSERT_TRUE(WaitForGeometry(game, Centred(1000, 700), "normal mode, centred on the primary monitor"));
    ClickButton(TitleButtonCentre(Geometry(game), Geometry(game).width, restoreButton));
    ASSERT_TRUE(WaitForGeometry(game, maximised, "maximised again"));
    ClickButton(TitleButtonCentre(Geometry(game), Geometry(game).width, fullScreenButton));
    ASSERT_TRUE(WaitForGeometry(game, primaryMonitor, "full screen on the primary monitor"));
    recorder->Take("two monitors game full screen");
    input->KeyTap(XK_F11);
    ASSERT_TRUE(WaitForGeometry(game, maximised, "out of full screen"));
}

} // namespace
} // namespace desktop
