// The launcher's message boxes on a real desktop: each stands above every launcher window with the keyboard
// focus, one after another, and the player answers them with Enter alone.
#include "launcher_fixture.h"

#include <algorithm>

namespace desktop {
namespace {

class MessageBoxTest : public LauncherTest {
protected:
    // Another client holds the key with every lock state, as a hot-key tool of the player's would.
    void HoldKey(KeySym key) {
        const KeyCode code = XKeysymToKeycode(X(), key);
        for (unsigned locks : {0u, unsigned(LockMask), unsigned(Mod2Mask), unsigned(LockMask | Mod2Mask)})
            XGrabKey(X(), code, locks, Root(X()), True, GrabModeAsync, GrabModeAsync);
        XSync(X(), False);
    }

    // A box captioned with the program's name, once it is above every other launcher window and active.
    std::optional<Window> BoxOnTop(pid_t pid) {
        const std::vector<Window> stacking = WindowProperty(X(), Root(X()), "_NET_CLIENT_LIST_STACKING");
        auto level = [&](Window window) { return std::find(stacking.begin(), stacking.end(), window); };
        const std::vector<Window> windows = ViewableWindows(pid);
        for (Window box : windows) {
            if (WindowName(X(), box) != "yunzhan" || level(box) == stacking.end())
                continue;
            const bool onTop = std::all_of(windows.begin(), windows.end(), [&](Window other) {
                return other == box || level(other) < level(box);
            });
            if (onTop && ActiveWindow(X()) == box && Within(FocusedWindow(X()), box))
                return box;
        }
        return std::nullopt;
    }

    // The keyboard focus is on the window itself or on a window inside it.
    bool Within(Window window, Window top) {
        while (window && window != top && window != Root(X())) {
            Window root = 0;
            Window parent = 0;
            Window* children = nullptr;
            unsigned count = 0;
            if (!XQueryTree(X(), window, &root, &parent, &children, &count))
                return false;
            if (children)
                XFree(children);
            window = parent;
        }
        return window == top;
    }

    std::string Stacking(pid_t pid) {
        std::string listed;
        for (Window window : WindowProperty(X(), Root(X()), "_NET_CLIENT_LIST_STACKING"))
            if (WindowPid(X(), window) == pid)
                listed += " [" + WindowName(X(), window) + (Viewable(X(), window) ? "" : " unmapped") + "]";
        const Window active = ActiveWindow(X()).value_or(0);
        return listed + "; active [" + WindowName(X(), active) + "], focus in it " +
               (Within(FocusedWindow(X()), active) ? "yes" : "no");
    }
};

TEST_F(MessageBoxTest, BothHotKeyFailuresComeOnTopWithTheFocusOneAfterAnotherAndTheGameWorksAfter) {
    HoldKey(XK_F10);
    HoldKey(XK_F11);
    const pid_t pid = Launcher().Pid();
    ASSERT_TRUE(WaitForLoginScreen(pid));
    ASSERT_TRUE(SignIn(pid, "traveller", false));

    std::vector<Window> answered;
    for (const char* which : {"the F10 failure", "the F11 failure"}) {
        SCOPED_TRACE(which);
        std::optional<Window> box;
        ASSERT_TRUE(WaitUntil([&] { return (box = BoxOnTop(pid)).has_value(); }, 10s,
                              std::string(which) + " on top of every launcher window with the focus"))
            << Stacking(pid);
        recorder->Take(which);
        EXPECT_EQ(std::count(answered.begin(), answered.end(), *box), 0) << "the same box twice";
        input->KeyTap(XK_Return);
        ASSERT_TRUE(WaitUntil([&] { return !Viewable(X(), *box); }, 5s, "the box answered by Enter"));
        answered.push_back(*box);
    }

    // Nothing is left to answer, and the game window takes its title-bar buttons: refresh reloads the page.
    ASSERT_TRUE(WaitUntil([&] { return GameWindow(pid).has_value(); }, 10s, "the game window"));
    Window game = *GameWindow(pid);
    ASSERT_TRUE(WaitUntil([&] { return RequestsFor("/game/") > 0; }, 20s, "the game page"));
    for (Window window : ViewableWindows(pid))
        EXPECT_NE(WindowName(X(), window), "yunzhan") << "a third box";
    const int loads = RequestsFor("/game/");
    ClickButton(TitleButtonCentre(Geometry(game), WorkArea(X())->width, refreshButton));
    EXPECT_TRUE(WaitUntil([&] { return RequestsFor("/game/") > loads; }, 10s, "the game page reloaded"));
    EXPECT_TRUE(Launcher().IsRunning());
}

} // namespace
} // namespace desktop
