// The launcher on a Wayland desktop: weston (headless) with XWayland, where F10 and F11 are global shortcuts
// that the desktop portal binds, played here by the test portal on a session bus of the test's own.
#include "launcher_desktop.h"
#include "portal_bus.h"

#include <algorithm>

namespace desktop {
namespace {

// The launcher with the test portal on a bus of its own. On `weston` the X display is weston's XWayland;
// otherwise the usual Xvfb desktop, with WAYLAND_DISPLAY set, which is all the launcher reads to choose the
// portal over X grabs.
class PortalDesktop : public LauncherDesktop {
protected:
    ::testing::AssertionResult StartWith(const std::string& mode, bool weston) {
        std::string error;
        portal = PortalBus::Start(mode, error);
        if (!portal)
            return ::testing::AssertionFailure() << error;
        desktopOptions.wayland = weston;
        launcherEnvironment.emplace_back("DBUS_SESSION_BUS_ADDRESS", portal->Address());
        if (!weston)
            launcherEnvironment.emplace_back("WAYLAND_DISPLAY", "yunzhan-no-compositor");
        if (!Start(error))
            return ::testing::AssertionFailure() << error;
        return ::testing::AssertionSuccess();
    }

    bool Asked(const std::string& request) {
        const std::vector<std::string> requests = portal->Requests();
        return std::find(requests.begin(), requests.end(), request) != requests.end();
    }
    std::string AllAsked() {
        std::string text;
        for (const std::string& request : portal->Requests())
            text += "[" + request + "] ";
        return text;
    }
    // Whether another client may grab the key on the root window now: it may not while the launcher holds it.
    bool KeyFree(KeySym key) {
        const unsigned long before = XErrorCount();
        XGrabKey(X(), XKeysymToKeycode(X(), key), 0, Root(X()), True, GrabModeAsync, GrabModeAsync);
        XSync(X(), False);
        const bool free = XErrorCount() == before;
        XUngrabKey(X(), XKeysymToKeycode(X(), key), 0, Root(X()));
        XSync(X(), False);
        return free;
    }

    std::unique_ptr<PortalBus> portal;
};

class PortalHotKeysTest : public ::testing::Test, public PortalDesktop {
protected:
    void TearDown() override { Stop(); }
};

TEST_F(PortalHotKeysTest, AnApprovedPortalBindsF10AndF11AndItsActivationsHideShowAndFillTheScreen) {
    ASSERT_TRUE(StartWith("approve", false));
    Window game = OpenGame();
    ASSERT_NE(game, 0u);
    const pid_t pid = Launcher().Pid();
    EXPECT_TRUE(Asked("BindShortcuts hot-key-F10 F10 yunzhan hot key F10")) << AllAsked();
    EXPECT_TRUE(Asked("BindShortcuts hot-key-F11 F11 yunzhan hot key F11")) << AllAsked();
    EXPECT_EQ(portal->OpenSessions(), 2u);
    // The keys went to the portal, not to an X grab.
    EXPECT_TRUE(KeyFree(XK_F10));
    EXPECT_TRUE(KeyFree(XK_F11));
    for (Window window : ViewableWindows(pid))
        EXPECT_NE(WindowName(X(), window), "yunzhan") << "a hot-key failure message";

    const int width = Maximised().width;
    ClickButton(TitleButtonCentre(Geometry(game), width, restoreButton));
    ASSERT_TRUE(WaitForGeometry(game, Normal(), "normal mode"));
    ClickButton(TitleButtonCentre(Geometry(game), 1000, restoreButton));
    ASSERT_TRUE(WaitForGeometry(game, Maximised(), "maximised again"));

    ASSERT_TRUE(portal->Activate("F10"));
    ASSERT_TRUE(WaitUntil([&] { return !Viewable(X(), game); }, 5s, "the game hidden by F10"));
    ASSERT_TRUE(portal->Activate("F10"));
    ASSERT_TRUE(WaitUntil([&] { return Viewable(X(), game); }, 5s, "the game shown again by F10"));
    EXPECT_TRUE(WaitForGeometry(game, Maximised(), "shown in the mode it was hidden in"));
    ASSERT_TRUE(portal->Activate("F11"));
    ASSERT_TRUE(WaitForGeometry(game, FullScreen(), "full screen by F11"));
    recorder->Take("full screen by the portal's F11");
    ASSERT_TRUE(portal->Activate("F11"));
    ASSERT_TRUE(WaitForGeometry(game, Maximised(), "maximised by F11 again"));

    // Leaving closes both shortcut sessions.
    ClickButton(TitleButtonCentre(Geometry(game), width, closeButton));
    ASSERT_TRUE(WaitUntil([&] { return ConfirmWindow(pid).has_value(); }, 5s, "the exit question"));
    input->Click(ConfirmOk(*RootGeometry(X(), *ConfirmWindow(pid))));
    const std::optional<int> status = Launcher().WaitForExit(10s);
    ASSERT_TRUE(status);
    EXPECT_EQ(*status, 16);
    EXPECT_TRUE(WaitUntil([&] { return portal->OpenSessions() == 0; }, 5s, "the portal's sessions closed"));
}

struct RefusalCase {
    const char* name;
    const char* mode; // the test portal's; empty for none on the bus
};
void PrintTo(const RefusalCase& refusal, std::ostream* out) {
    *out << refusal.name;
}

class PortalRefusalTest : public ::testing::TestWithParam<RefusalCase>, public PortalDesktop {
protected:
    void TearDown() override { Stop(); }
};

TEST_P(PortalRefusalTest, WhatThePortalDoesNotBindIsTheHotKeyFailureMessageAndTheGameGoesOn) {
    ASSERT_TRUE(StartWith(GetParam().mode, false));
    const pid_t pid = Launcher().Pid();
    ASSERT_TRUE(WaitForLoginScreen(pid));
    ASSERT_TRUE(SignIn(pid, "traveller", false));
    for (const char* which : {"the F10 failure", "the F11 failure"}) {
        SCOPED_TRACE(which);
        std::optional<Window> box;
        ASSERT_TRUE(WaitUntil(
            [&] {
                for (Window window : ViewableWindows(pid))
                    if (WindowName(X(), window) == "yunzhan" && ActiveWindow(X()) == window)
                        box = window;
                return box.has_value();
            },
            15s, std::string(which) + " shown with the focus"));
        recorder->Take(which);
        input->KeyTap(XK_Return);
        ASSERT_TRUE(WaitUntil([&] { return !Viewable(X(), *box); }, 5s, "the message answered"));
    }
    ASSERT_TRUE(WaitUntil([&] { return GameWindow(pid).has_value(); }, 10s, "the game window"));
    // Nothing stays bound for a key the player was refused.
    EXPECT_EQ(portal->OpenSessions(), 0u);
    EXPECT_TRUE(Launcher().IsRunning());
}

INSTANTIATE_TEST_SUITE_P(Portals, PortalRefusalTest,
                         ::testing::Values(RefusalCase{"TheDialogCancelled", "refuse"},
                                           RefusalCase{"AnsweredYesButBoundNone", "unbind"},
                                           RefusalCase{"NeverAnswered", "silent"},
                                           RefusalCase{"NoGlobalShortcutsInterface", "bare"},
                                           RefusalCase{"NoPortalOnTheBus", ""}),
                         [](const auto& testCase) { return std::string(testCase.param.name); });

// weston with XWayland, its output shown on Xvfb: the launcher's windows through XWayland.
class WestonTest : public ::testing::Test, public PortalDesktop {
protected:
    void TearDown() override { Stop(); }
    // weston keeps none of the taskbar hints in _NET_WM_STATE: the login window is the named one of the
    // artwork's size, the panel the unnamed one.
    std::optional<Window> LoginSized(pid_t pid, bool named) {
        for (Window window : ViewableWindows(pid))
            if (Geometry(window).width == 980 && Geometry(window).height == 668 &&
                (WindowName(X(), window) == gameName) == named)
                return window;
        return std::nullopt;
    }
};

TEST_F(WestonTest, TheLoginScreenComesUpThroughXWaylandWithPerPixelAlphaAndItsPage) {
    ASSERT_TRUE(StartWith("approve", true));
    const pid_t pid = Launcher().Pid();
    ASSERT_TRUE(WaitUntil(
        [&] { return LoginSized(pid, true) && LoginSized(pid, false) && RequestsFor("/hsr/index.php") > 0; },
        20s, "the login window, its panel and the login page's request"));
    // weston composites XWayland's windows, so the artwork's window takes the alpha visual.
    EXPECT_EQ(WindowDepth(X(), *LoginSized(pid, true)), 32);
    EXPECT_EQ(TransientFor(X(), *LoginSized(pid, false)), LoginSized(pid, true));
    EXPECT_TRUE(
        WaitUntil([&] { return site->Get("/probe/load").body.find("/hsr/index.php") != std::string::npos; },
                  20s, "the login page's load event"));
    // The hot keys belong to the game window: nothing asked of the portal yet.
    EXPECT_TRUE(portal->Requests().empty()) << AllAsked();
    recorder->Take("login screen on weston");
    EXPECT_TRUE(Launcher().IsRunning()) << Launcher().Stderr();
}

} // namespace
} // namespace desktop
