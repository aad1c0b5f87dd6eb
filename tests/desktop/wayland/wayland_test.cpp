// The launcher on a Wayland desktop: weston (headless) with XWayland, where F10 and F11 are global shortcuts
// that the desktop portal binds, played here by the test portal on a session bus of the test's own.
#include "launcher_desktop.h"
#include "portal_bus.h"

#include <X11/Xutil.h>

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
    const char* mode;    // the test portal's; empty for none on the bus
    bool silent = false; // the portal never answers: the game must not wait for it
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
    if (GetParam().silent) {
        // The portal's silence costs the player nothing: the game is up and drawn while the launcher still
        // waits for an answer, and only then does it say the keys could not be had.
        const auto signedIn = std::chrono::steady_clock::now();
        ASSERT_TRUE(WaitUntil([&] { return GameWindow(pid).has_value(); }, 10s, "the game window"));
        EXPECT_LT(std::chrono::steady_clock::now() - signedIn,
                  4s); // the launcher waits that long for an answer
    }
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
                                           RefusalCase{"NeverAnswered", "silent", true}),
                         [](const auto& testCase) { return std::string(testCase.param.name); });

// A desktop whose portal has no global shortcuts (GNOME before 48), or no portal at all: no box to answer at
// sign-in, and F10 and F11 work as keys of the game window, its page focused.
class PortalWithoutShortcutsTest : public ::testing::TestWithParam<RefusalCase>, public PortalDesktop {
protected:
    void TearDown() override { Stop(); }
};

TEST_P(PortalWithoutShortcutsTest, NoBoxAtSignInAndF10AndF11WorkInTheGameWindow) {
    ASSERT_TRUE(StartWith(GetParam().mode, false));
    const pid_t pid = Launcher().Pid();
    ASSERT_TRUE(WaitForLoginScreen(pid));
    ASSERT_TRUE(SignIn(pid, "traveller"));
    const Window game = *GameWindow(pid);
    ASSERT_TRUE(WaitUntil([&] { return ActiveWindow(X()) == game; }, 10s, "the game window active"));
    // The page has the keyboard; the keys reach the window first.
    input->Click({Geometry(game).x + 500, Geometry(game).y + 300});
    input->KeyTap(XK_F11);
    ASSERT_TRUE(WaitForGeometry(game, FullScreen(), "full screen by F11 in the game window"));
    input->KeyTap(XK_F11);
    ASSERT_TRUE(WaitForGeometry(game, Maximised(), "maximised by F11 again"));
    input->KeyTap(XK_F10);
    ASSERT_TRUE(WaitUntil([&] { return !Viewable(X(), game); }, 5s, "hidden by F10 in the game window"));
    for (Window window : ViewableWindows(pid))
        EXPECT_NE(WindowName(X(), window), "yunzhan") << "no hot-key failure box";
    EXPECT_TRUE(Launcher().IsRunning());
}

INSTANTIATE_TEST_SUITE_P(Portals, PortalWithoutShortcutsTest,
                         ::testing::Values(RefusalCase{"NoGlobalShortcutsInterface", "bare"},
                                           RefusalCase{"NoPortalOnTheBus", ""}),
                         [](const auto& testCase) { return std::string(testCase.param.name); });

struct Extent {
    int width = 0;
    int height = 0;
};

// weston with XWayland, its output shown on Xvfb: the launcher's windows through XWayland.
class WestonTest : public ::testing::Test, public PortalDesktop {
protected:
    void TearDown() override { Stop(); }
    // The launcher's windows, managed or override-redirect (as its owned windows are on weston).
    std::vector<Window> LauncherWindows(pid_t pid) {
        std::vector<Window> windows = ViewableWindows(pid);
        for (Window window : RootChildren(X()))
            if (WindowPid(X(), window) == pid && Viewable(X(), window) &&
                std::find(windows.begin(), windows.end(), window) == windows.end())
                windows.push_back(window);
        return windows;
    }
    // weston keeps none of the taskbar hints in _NET_WM_STATE: the login window is the named one of the
    // artwork's size, the panel the unnamed one.
    std::optional<Window> LoginSized(pid_t pid, bool named) {
        for (Window window : LauncherWindows(pid))
            if (Geometry(window).width == 980 && Geometry(window).height == 668 &&
                (WindowName(X(), window) == gameName) == named)
                return window;
        return std::nullopt;
    }
    std::optional<Window> ExitQuestion(pid_t pid) {
        for (Window window : LauncherWindows(pid))
            if (Geometry(window).width == 256 && Geometry(window).height == 110)
                return window;
        return std::nullopt;
    }
    // The X server gives a click to the topmost X window under it: an attached window must be stacked over
    // the frame weston raises its owner in whenever it activates the owner.
    bool StackedOver(Window upper, Window lower) {
        auto topLevelOf = [&](Window window) {
            for (;;) {
                Window root = None;
                Window parent = None;
                Window* children = nullptr;
                unsigned count = 0;
                if (!XQueryTree(X(), window, &root, &parent, &children, &count))
                    return Window(None);
                if (children)
                    XFree(children);
                if (parent == root)
                    return window;
                window = parent;
            }
        };
        const std::vector<Window> stack = RootChildren(X()); // bottom first
        auto upperAt = std::find(stack.begin(), stack.end(), topLevelOf(upper));
        auto lowerAt = std::find(stack.begin(), stack.end(), topLevelOf(lower));
        return upperAt != stack.end() && lowerAt != stack.end() && upperAt > lowerAt;
    }
    // A pixel of the window's own picture, at `at` in the window.
    std::optional<Rgb> OwnPixel(Window window, Point at) {
        auto destroy = [](XImage* image) { XDestroyImage(image); };
        std::unique_ptr<XImage, decltype(destroy)> own(
            XGetImage(X(), window, at.x, at.y, 1, 1, AllPlanes, ZPixmap), destroy);
        if (!own)
            return std::nullopt;
        const unsigned long pixel = XGetPixel(own.get(), 0, 0);
        return Rgb{uint8_t(pixel >> 16), uint8_t(pixel >> 8), uint8_t(pixel)};
    }
    // weston gives the pointer to a window it has drawn: a window just mapped takes clicks once the screen
    // shows it, here the pixel at `at` (root coordinates) being the window's own.
    bool ShownOnScreen(Window window, Point at) {
        const Rect place = Geometry(window);
        std::optional<Rgb> own = OwnPixel(window, {at.x - place.x, at.y - place.y});
        std::optional<Image> screen = GrabScreen(session->ScreenConnection());
        return own && screen && Near(screen->PixelAtRoot(at), *own, 8);
    }
    // weston sets no _NET_WORKAREA: the launcher's work area is the whole screen.
    Extent ScreenSize() const { return {DisplayWidth(X(), 0), DisplayHeight(X(), 0)}; }
    // The screen is weston's output on Xvfb: a button is clicked once it shows the pointer over it, so the
    // window under the pointer is the one weston gives the click to.
    void ClickOnScreen(Point at) {
        ::Display* screen = session->ScreenConnection();
        std::optional<Image> before = GrabScreen(screen);
        input->MoveMouse(at);
        WaitUntil(
            [&] {
                std::optional<Image> now = GrabScreen(screen);
                return before && now && !Near(before->PixelAtRoot(at), now->PixelAtRoot(at), 8);
            },
            2s, "the button's hover slice");
        // No second motion to the same place: weston's X11 backend has been seen to move its pointer by the
        // whole way again.
        input->ButtonDown();
        input->ButtonUp();
    }
    ::testing::AssertionResult WaitForWestonLogin(pid_t pid) {
        return WaitUntil(
            [&] {
                return LoginSized(pid, true) && LoginSized(pid, false) && RequestsFor("/hsr/index.php") > 0;
            },
            20s, "the login window, its panel and the login page's request");
    }
    ::testing::AssertionResult WaitForSize(Window window, Extent size, const char* what) {
        return WaitUntil(
            [&] { return Geometry(window).width == size.width && Geometry(window).height == size.height; },
            5s, what);
    }
};

TEST_F(WestonTest, TheLoginScreenComesUpThroughXWaylandWithPerPixelAlphaAndItsPage) {
    ASSERT_TRUE(StartWith("approve", true));
    const pid_t pid = Launcher().Pid();
    ASSERT_TRUE(WaitForWestonLogin(pid));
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

// The whole journey on weston. weston places managed windows itself and never where a client asks, so the
// game window's modes are checked by their sizes; the panel, which the launcher places itself there, must
// sit exactly over the login window and take the typing.
TEST_F(WestonTest, ThePanelSitsOverTheLoginWindowTakesTheSignInAndTheGameWalksItsModesToStatus16) {
    ASSERT_TRUE(StartWith("approve", true));
    const pid_t pid = Launcher().Pid();
    ASSERT_TRUE(WaitForWestonLogin(pid));
    const Window login = *LoginSized(pid, true);
    const Window panel = *LoginSized(pid, false);
    ASSERT_TRUE(
        WaitUntil([&] { return Geometry(panel) == Geometry(login); }, 5s, "the panel over the login window"));
    ASSERT_TRUE(
        WaitUntil([&] { return site->Get("/probe/load").body.find("/hsr/index.php") != std::string::npos; },
                  20s, "the login page's load event"));
    // The page's gold sign-in button shows on the screen where the panel puts it over the artwork.
    const Rect at = Geometry(login);
    const Point button{at.x + 700, at.y + 471};
    auto buttonShown = [&] {
        std::optional<Image> screen = GrabScreen(session->ScreenConnection());
        const Rgb pixel = screen ? screen->PixelAtRoot(button) : Rgb{};
        return pixel.r > 180 && pixel.g > 140 && pixel.b < 120;
    };
    EXPECT_TRUE(WaitUntil(buttonShown, 10s, "the sign-in button on the screen"));
    recorder->Take("login screen with its panel on weston");

    // The field shows its focus ring once the page has the keyboard; typing before that would be lost.
    const Point fieldEdge{at.x + 700, at.y + 316};
    const std::optional<Image> unfocused = GrabScreen(session->ScreenConnection());
    ASSERT_TRUE(unfocused);
    input->Click({at.x + 740, at.y + 331});
    ASSERT_TRUE(WaitUntil(
        [&] {
            std::optional<Image> now = GrabScreen(session->ScreenConnection());
            return now && !Near(now->PixelAtRoot(fieldEdge), unfocused->PixelAtRoot(fieldEdge), 8);
        },
        5s, "the account field's focus ring"));
    input->TypeText("traveller");
    recorder->Take("the player's name typed");
    input->KeyTap(XK_Return);
    ASSERT_TRUE(WaitUntil([&] { return GameWindow(pid) && RequestsFor("/game/") > 0; }, 20s,
                          "the game window with the game page after signing in"));
    const Window game = *GameWindow(pid);
    EXPECT_TRUE(WaitUntil([&] { return !LoginSized(pid, true) && !LoginSized(pid, false); }, 5s,
                          "the login screen gone"));

    const Extent screen = ScreenSize();
    ASSERT_TRUE(WaitForSize(game, screen, "maximised"));
    // Maximised and full screen are the same size without a work area: full screen has no title bar.
    const Point strip{300, 15};
    ASSERT_TRUE(WaitUntil(
        [&] {
            return ShownOnScreen(game, {Geometry(game).x + strip.x, Geometry(game).y + strip.y});
        },
        5s, "the title bar painted and on the screen"));
    const Rgb stripColour = *OwnPixel(game, strip);
    auto titleBar = [&](bool shown) {
        std::optional<Rgb> now = OwnPixel(game, strip);
        return now && Near(*now, stripColour, 8) == shown;
    };
    recorder->Take("game maximised");
    ClickOnScreen(TitleButtonCentre(Geometry(game), screen.width, restoreButton));
    ASSERT_TRUE(WaitForSize(game, {1000, 700}, "normal mode"));
    recorder->Take("game in normal mode");
    ASSERT_TRUE(WaitUntil([&] { return Asked("BindShortcuts hot-key-F11 F11 yunzhan hot key F11"); }, 5s,
                          "F11 bound through the portal"))
        << AllAsked();
    ASSERT_TRUE(portal->Activate("F11"));
    ASSERT_TRUE(WaitForSize(game, screen, "full screen by F11"));
    ASSERT_TRUE(WaitUntil([&] { return titleBar(false); }, 5s, "full screen without the title bar"));
    // weston draws what the window is now once the launcher has painted it at its new size.
    EXPECT_TRUE(WaitUntil(
        [&] {
            return ShownOnScreen(game, {screen.width - 100, screen.height - 20});
        },
        5s, "full screen on the screen"));
    recorder->Take("game full screen by F11");
    // F11 leaves full screen for maximised, whose title bar takes the player back to normal.
    ASSERT_TRUE(portal->Activate("F11"));
    ASSERT_TRUE(WaitUntil([&] { return titleBar(true); }, 5s, "maximised with its title bar"));
    ClickOnScreen(TitleButtonCentre(Geometry(game), screen.width, restoreButton));
    ASSERT_TRUE(WaitForSize(game, {1000, 700}, "normal again"));

    ClickOnScreen(TitleButtonCentre(Geometry(game), 1000, closeButton));
    ASSERT_TRUE(WaitUntil([&] { return ExitQuestion(pid) && StackedOver(*ExitQuestion(pid), game); }, 5s,
                          "the exit question over the game window"));
    const Window question = *ExitQuestion(pid);
    ASSERT_TRUE(WaitUntil([&] { return ShownOnScreen(question, ConfirmOk(Geometry(question))); }, 5s,
                          "the exit question on the screen"));
    recorder->Take("exit question");
    ClickOnScreen(ConfirmOk(Geometry(question)));
    const std::optional<int> status = Launcher().WaitForExit(10s);
    ASSERT_TRUE(status) << Launcher().Stderr();
    EXPECT_EQ(*status, 16);
}

} // namespace
} // namespace desktop
