// The launcher on GNOME on Wayland, as its players run it: gnome-shell with its XWayland, the tray extension
// and GNOME's portal, each the real program, on buses of the test's own; input through mutter's
// remote-desktop service and screenshots through the shell's.
#include "gnome_desktop.h"
#include "launcher_fixture.h"

#include <cstdlib>

namespace desktop {
namespace {

class GnomeTest : public LauncherTest {
protected:
    void SetUp() override {
        desktopOptions.ownServer = false;
        beforeLaunch = [this](std::string& error) {
            if (!gnome.Start(session->Folder() / "gnome", session->RuntimeDir(), error))
                return false;
            // Xlib finds XWayland's cookie through the environment, for the test's connections as for the
            // launcher's.
            setenv("XAUTHORITY", gnome.XAuthority().c_str(), 1);
            if (!session->Adopt(gnome.XDisplay(), gnome.WaylandDisplay(), error))
                return false;
            std::unique_ptr<InputSink> remote = gnome.RemoteInput(error);
            if (!remote)
                return false;
            input.emplace(X(), std::move(remote));
            screenGrab = [this] { return gnome.Screenshot(); };
            launcherEnvironment = {{"DBUS_SESSION_BUS_ADDRESS", gnome.BusAddress()},
                                   {"XAUTHORITY", gnome.XAuthority().string()},
                                   {"XDG_CURRENT_DESKTOP", "GNOME"},
                                   {"XDG_SESSION_TYPE", "wayland"}};
            // The top bar takes its strip of XWayland's work area once the shell has laid it out.
            ::testing::AssertionResult laidOut = WaitUntil(
                [&] {
                    const std::optional<Rect> area = WorkArea(X());
                    return area && area->y > 0;
                },
                10s, "the top bar in the work area");
            if (!laidOut)
                error = laidOut.message();
            return bool(laidOut);
        };
        LauncherTest::SetUp();
    }
    // The launcher and the test's connections to XWayland end before the shell that serves it.
    void TearDown() override {
        LauncherTest::TearDown();
        input.reset();
        session.reset();
    }

    GnomeDesktop gnome;
};

TEST_F(GnomeTest, TheLoginScreenComesUpCentredBelowTheTopBarAndTakesTheDesktopsPointer) {
    const pid_t pid = Launcher().Pid();
    ASSERT_TRUE(WaitForLoginScreen(pid));
    const Rect area = *WorkArea(X());
    EXPECT_EQ(area.y, 32) << "the top bar's strip: " << area;
    EXPECT_EQ(area.height, DisplayHeight(X(), 0) - 32) << area;
    const Rect login = Geometry(*LoginWindow(pid));
    EXPECT_EQ(login.x, area.x + (area.width - login.width) / 2) << login;
    EXPECT_EQ(login.y, area.y + (area.height - login.height) / 2) << login;
    EXPECT_FALSE(gnome.OverviewActive());
    // The shell's screenshot is the whole screen, the top bar above the login window included.
    const std::optional<Image> screen = recorder->Take("login screen on GNOME");
    ASSERT_TRUE(screen);
    EXPECT_EQ(screen->Width(), DisplayWidth(X(), 0));
    EXPECT_EQ(screen->Height(), DisplayHeight(X(), 0));
    // A click from mutter's remote-desktop pointer reaches the launcher through XWayland: the login panel,
    // which leads while the pointer is over it, takes the focus.
    const Window panel = *LoginPanel(pid);
    ASSERT_NE(ActiveWindow(X()), panel) << "the login window has the focus at first";
    const Rect rect = Geometry(panel);
    input->Click({rect.x + rect.width / 2, rect.y + rect.height / 2});
    EXPECT_TRUE(WaitUntil([&] { return ActiveWindow(X()) == panel; }, 5s, "the panel activated"));
}

} // namespace
} // namespace desktop
