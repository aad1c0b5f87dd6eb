// The login panel's buttons, the game's hot-key failure message and the confirmation dialog's keys, on a real
// desktop.
#include "launcher_fixture.h"

namespace desktop {
namespace {

// Drives the launcher's small windows with real pointer and key input. WindowNamed matches a whole
// title among the launcher's viewable windows. AskToLeave returns once the question exists, which
// may be before it is active, so a test that sends it keys must first wait for activation.
class DialogsTest : public LauncherTest {
protected:
    std::optional<Window> WindowNamed(const std::string& name) {
        for (Window window : ViewableWindows(Launcher().Pid()))
            if (WindowName(X(), window) == name)
                return window;
        return std::nullopt;
    }
    ::testing::AssertionResult AskToLeave(Window game) {
        input->Click(TitleButtonCentre(Geometry(game), WorkArea(X())->width, closeButton));
        return WaitUntil([&] { return ConfirmWindow(Launcher().Pid()).has_value(); }, 5s,
                         "the exit question");
    }
};

TEST_F(DialogsTest, ThePanelsButtonsLightUpUnderThePointerAndMinimiseTakesBothWindowsAlong) {
    const pid_t pid = Launcher().Pid();
    ASSERT_TRUE(WaitForLoginScreen(pid));
    Window login = *LoginWindow(pid);
    const Rect before = Geometry(login);
    // The minimise button at (859, 90), 24 x 24: its hover slice differs from its normal one.
    const Point minimise{before.x + 859 + 12, before.y + 90 + 12};
    // Moves the pointer off the button first, so that the reference picture shows the normal
    // slice.
    input->MoveMouse(before.x + 600, before.y + 30);
    std::optional<Image> normal;
    ASSERT_TRUE(
        WaitUntil([&] { return (normal = recorder->Take("normal")).has_value(); }, 5s, "a screenshot"));
    input->MoveMouse(minimise);
    ASSERT_TRUE(WaitUntil(
        [&] {
            // The repaint comes some time after the move, so each poll takes a new picture and
            // compares the button's centre pixel with the reference.
            std::optional<Image> hovered = recorder->Take("hovered");
            return hovered && !Near(hovered->PixelAtRoot(minimise), normal->PixelAtRoot(minimise), 10);
        },
        5s, "the hover slice"));

    input->Click(minimise);
    ASSERT_TRUE(WaitUntil([&] { return WmState(X(), login) == IconicState && !LoginPanel(pid); }, 5s,
                          "both windows minimised"));
    // Only the login window is asked to come back; the panel has to follow it.
    RequestActivate(login);
    ASSERT_TRUE(WaitUntil([&] { return LoginWindow(pid) && LoginPanel(pid); }, 5s, "both windows back"));
    EXPECT_EQ(Geometry(*LoginWindow(pid)), before);
    // The panel is held to the login window's rectangle, as the two cover the same area.
    EXPECT_EQ(Geometry(*LoginPanel(pid)), before);
}

TEST_F(DialogsTest, AnF10HeldByAnotherClientIsReportedInAMessageBoxAndTheGameGoesOn) {
    // Another client holds F10 (with every lock state) before the game window opens.
    const KeyCode f10 = XKeysymToKeycode(X(), XK_F10);
    // An X key grab matches the modifier state exactly, so each mix of Caps Lock and Mod2 (usually
    // Num Lock) needs a grab of its own.
    for (unsigned locks : {0u, unsigned(LockMask), unsigned(Mod2Mask), unsigned(LockMask | Mod2Mask)})
        XGrabKey(X(), f10, locks, Root(X()), True, GrabModeAsync, GrabModeAsync);
    // Xlib queues requests; the round trip makes sure the server has the grabs before sign-in
    // opens the game.
    XSync(X(), False);

    const pid_t pid = Launcher().Pid();
    ASSERT_TRUE(WaitForLoginScreen(pid));
    // The game window opens behind the message box its start-up raises.
    ASSERT_TRUE(SignIn(pid, "traveller", false));
    std::optional<Window> box;
    ASSERT_TRUE(WaitUntil([&] { return (box = WindowNamed("yunzhan")).has_value(); }, 10s,
                          "a message box captioned with the program's name"));
    recorder->Take("hot key message");
    EXPECT_EQ(WindowName(X(), *box), "yunzhan");
    // The focus is set by hand so that Return reaches the box and not some other window.
    XSetInputFocus(X(), *box, RevertToParent, CurrentTime);
    input->KeyTap(XK_Return);
    ASSERT_TRUE(WaitUntil([&] { return !WindowNamed("yunzhan"); }, 5s, "the message box answered"));
    EXPECT_TRUE(Launcher().IsRunning());
    EXPECT_TRUE(WaitUntil([&] { return GameWindow(pid).has_value(); }, 10s, "the game window"));
    // AnyModifier drops all four grabs in one request.
    XUngrabKey(X(), f10, AnyModifier, Root(X()));
    XSync(X(), False);
}

TEST_F(DialogsTest, TheExitQuestionTakesEscapeAsNoAndEnterAsYes) {
    const pid_t pid = Launcher().Pid();
    Window game = OpenGame();
    ASSERT_NE(game, 0u);

    ASSERT_TRUE(AskToLeave(game));
    recorder->Take("exit question");
    // Keys go to the window that has the focus, so Escape waits until the question is the active
    // window; its mere presence is not enough.
    ASSERT_TRUE(
        WaitUntil([&] { return ActiveWindow(X()) == ConfirmWindow(pid); }, 5s, "the question active"));
    input->KeyTap(XK_Escape);
    ASSERT_TRUE(WaitUntil([&] { return !ConfirmWindow(pid); }, 5s, "the question gone"));
    EXPECT_TRUE(Launcher().IsRunning());
    // The same game window must survive a no, because the second question is asked from it.
    EXPECT_TRUE(Viewable(X(), game));

    ASSERT_TRUE(AskToLeave(game));
    ASSERT_TRUE(
        WaitUntil([&] { return ActiveWindow(X()) == ConfirmWindow(pid); }, 5s, "the question active"));
    input->KeyTap(XK_Return);
    // Checks the exit status as well as the end: yes must give 16 within ten seconds.
    EXPECT_EQ(Launcher().WaitForExit(10s), 16);
}

TEST_F(DialogsTest, EnterAndEscapeInTheGamePageReachThePageAndCloseNothing) {
    // Sign-in sends the player to a page that reports its Enter and Escape keys.
    Window game = 0;
    ASSERT_TRUE(OpenGameAt("/test/enter-escape.html", game));
    // The page's script has run once it has read the launcher's external object.
    ASSERT_TRUE(WaitForPageScript("enter-escape"));
    const std::string external = site->Get("/probe/external").body;
    EXPECT_NE(external.find("\"value\":\"Wibble\""), std::string::npos) << external;
    const Rect rect = Geometry(game);
    ASSERT_TRUE(WaitUntil([&] { return ActiveWindow(X()) == game; }, 5s, "the game window active"));
    input->MoveMouse(rect.x + rect.width / 2, rect.y + 300);
    input->Click({rect.x + rect.width / 2, rect.y + 300});
    // Looks for the key's whole JSON pair in what the site has recorded, so a hit shows that the
    // page's script handled the key.
    auto reported = [&](const char* key) {
        return site->Get("/probe/keys").body.find(std::string("\"key\":\"") + key + "\"") !=
               std::string::npos;
    };
    // Each key is pressed once the page has the focus, which the click gives it.
    ASSERT_TRUE(WaitUntil(
        [&] {
            // An Escape sent before the page has the focus may be lost, so it is tapped again
            // after each 300 ms without a report. The page may therefore see several. Once one is
            // reported the focus is proven, and a single Enter is enough below.
            input->KeyTap(XK_Escape);
            return WaitUntil([&] { return reported("Escape"); }, 300ms, "");
        },
        5s, "Escape reported by the page"));
    input->KeyTap(XK_Return);
    ASSERT_TRUE(WaitUntil([&] { return reported("Enter"); }, 5s, "Enter reported by the page"));
    // Checked only after both keys were reported, so the page has already handled them when the
    // window is found still open.
    EXPECT_TRUE(Viewable(X(), game));
    EXPECT_TRUE(Launcher().IsRunning());
}

} // namespace
} // namespace desktop
