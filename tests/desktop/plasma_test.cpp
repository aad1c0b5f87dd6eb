// The launcher on KDE Plasma on X11, as its players run it: KWin, the shortcut service, the panel and its
// tray, each the real program. The journey: the login screen centred in the work area, signing in, every mode
// and back with KWin's own states, F10 and F11 through the shortcut service, and leaving with status 16.
#include "launcher_fixture.h"
#include "plasma_desktop.h"

namespace desktop {
namespace {

class PlasmaTest : public LauncherTest {
protected:
    void SetUp() override {
        desktopOptions.windowManager = false;
        desktopOptions.compositor = false;
        desktopOptions.tray = false;
        desktopOptions.readyTimeout = 60s;
        beforeLaunch = [this](std::string& error) {
            if (!plasma.Start(session->Display(), session->Folder() / "plasma", error))
                return false;
            launcherEnvironment.emplace_back("DBUS_SESSION_BUS_ADDRESS", plasma.BusAddress());
            launcherEnvironment.emplace_back("XDG_CURRENT_DESKTOP", "KDE");
            return true;
        };
        LauncherTest::SetUp();
    }

    // The shortcut names the service keeps for the launcher's component.
    std::vector<std::string> ComponentShortcuts() {
        std::vector<std::string> names;
        platform::GVariantPtr path =
            plasma.Call("org.kde.kglobalaccel", "/kglobalaccel", "org.kde.KGlobalAccel", "getComponent",
                        g_variant_new("(s)", "yunzhan"));
        if (!path)
            return names;
        const gchar* object = nullptr;
        g_variant_get(path.get(), "(&o)", &object);
        platform::GVariantPtr reply = plasma.Call("org.kde.kglobalaccel", object,
                                                  "org.kde.kglobalaccel.Component", "shortcutNames", nullptr);
        if (!reply)
            return names;
        GVariantIter* iter = nullptr;
        g_variant_get(reply.get(), "(as)", &iter);
        const gchar* name = nullptr;
        while (g_variant_iter_next(iter, "&s", &name))
            names.emplace_back(name);
        g_variant_iter_free(iter);
        std::sort(names.begin(), names.end());
        return names;
    }

    // The launcher's icon in the panel's tray: the tray grows to the left, so the icon is the square at the
    // left of where the tray's strip differs from how it looked before the icon came (the icons right of it
    // moved), left of the clock (whose minutes change).
    std::optional<Rect> TrayIcon(const Image& before) {
        std::optional<Image> now = GrabScreen(X());
        const Rect area = *WorkArea(X());
        if (!now)
            return std::nullopt;
        const int top = area.y + area.height;
        const int bottom = DisplayHeight(X(), 0);
        const int width = DisplayWidth(X(), 0);
        int left = width, right = -1, high = bottom, low = -1;
        for (int y = top; y < bottom; ++y)
            for (int x = width * 3 / 4; x < width - 160; ++x)
                if (!Near(now->PixelAt(x, y), before.PixelAt(x, y), 24)) {
                    left = std::min(left, x);
                    right = std::max(right, x);
                    high = std::min(high, y);
                    low = std::max(low, y);
                }
        if (right - left < 12 || low - high < 12)
            return std::nullopt;
        return Rect{left, high, low - high + 1, low - high + 1};
    }

    // The screen once it has shown the same picture for a second.
    ::testing::AssertionResult SettledScreen(std::optional<Image>& settled) {
        std::optional<Image> last;
        auto since = std::chrono::steady_clock::now();
        return WaitUntil(
            [&] {
                std::optional<Image> now = GrabScreen(X());
                const auto at = std::chrono::steady_clock::now();
                if (!now || !last || !SamePixels(*now, *last)) {
                    last = std::move(now);
                    since = at;
                    return false;
                }
                settled = last;
                return at - since >= 1s;
            },
            20s, "the screen unchanged for a second");
    }
    static bool SamePixels(const Image& a, const Image& b) {
        if (a.Width() != b.Width() || a.Height() != b.Height())
            return false;
        for (int y = 0; y < a.Height(); y += 2)
            for (int x = 0; x < a.Width(); x += 2)
                if (!Near(a.PixelAt(x, y), b.PixelAt(x, y), 0))
                    return false;
        return true;
    }

    PlasmaDesktop plasma;
};

TEST_F(PlasmaTest, TheJourneyOnPlasmaWithKWinsStatesAndTheShortcutServicesKeys) {
    const pid_t pid = Launcher().Pid();
    ASSERT_TRUE(WaitForLoginScreen(pid));
    const Rect area = *WorkArea(X());
    ASSERT_LT(area.height, DisplayHeight(X(), 0)) << "the panel takes its strip of the screen";
    const Rect login = Geometry(*LoginWindow(pid));
    EXPECT_EQ(login.x, area.x + (area.width - login.width) / 2) << login;
    EXPECT_EQ(login.y, area.y + (area.height - login.height) / 2) << login;
    recorder->Take("login screen on Plasma");
    // Applets of the tray (the keyboard layout's) still come a while after the panel: the tray as it is
    // before the launcher's icon is the one that has not changed for a second.
    std::optional<Image> withoutIcon;
    ASSERT_TRUE(SettledScreen(withoutIcon)) << "the tray settled";

    ASSERT_TRUE(SignIn(pid, "traveller"));
    const Window game = *GameWindow(pid);
    ASSERT_TRUE(WaitForGeometry(game, Maximised(), "maximised at sign-in"));
    EXPECT_TRUE(WaitForModeState(game, ModeState::Maximized, "KWin's maximised state"));
    ASSERT_TRUE(
        WaitUntil([&] { return ComponentShortcuts().size() == 2; }, 10s, "F10 and F11 in the service"));
    EXPECT_EQ(ComponentShortcuts(), (std::vector<std::string>{"hot-key-F10", "hot-key-F11"}));
    recorder->Take("game maximised on Plasma");

    ClickButton(TitleButtonCentre(Geometry(game), area.width, restoreButton));
    ASSERT_TRUE(WaitForGeometry(game, Normal(), "normal, centred in the work area"));
    EXPECT_TRUE(WaitForModeState(game, ModeState::Normal, "no state in normal mode"));
    recorder->Take("game normal on Plasma");
    // The panel as it shows below every window but a full-screen one.
    const Point onPanel{DisplayWidth(X(), 0) / 2, DisplayHeight(X(), 0) - 4};
    const std::optional<Image> withPanel = GrabScreen(X());
    ASSERT_TRUE(withPanel);
    const Rgb panelColour = withPanel->PixelAtRoot(onPanel);

    // F11 through the shortcut service: full screen over the panel, and back to maximised.
    input->KeyTap(XK_F11);
    ASSERT_TRUE(WaitForGeometry(game, FullScreen(), "full screen by F11"));
    EXPECT_TRUE(WaitForModeState(game, ModeState::FullScreen, "KWin's full-screen state"));
    EXPECT_TRUE(WaitUntil(
        [&] {
            std::optional<Image> screen = GrabScreen(X());
            return screen && !Near(screen->PixelAtRoot(onPanel), panelColour, 24);
        },
        10s, "the game over the panel"));
    recorder->Take("game full screen on Plasma");
    input->KeyTap(XK_F11);
    ASSERT_TRUE(WaitForGeometry(game, Maximised(), "maximised by F11"));
    EXPECT_TRUE(WaitForModeState(game, ModeState::Maximized, "maximised again"));
    ClickButton(TitleButtonCentre(Geometry(game), area.width, restoreButton));
    ASSERT_TRUE(WaitForGeometry(game, Normal(), "normal again: KWin lets the window go"));

    // F10 hides the game and brings it back with the keyboard, past KWin's focus-stealing prevention.
    input->KeyTap(XK_F10);
    ASSERT_TRUE(WaitUntil([&] { return !Viewable(X(), game); }, 5s, "hidden by F10"));
    input->KeyTap(XK_F10);
    ASSERT_TRUE(WaitUntil([&] { return Viewable(X(), game); }, 5s, "shown by F10"));
    EXPECT_TRUE(
        WaitUntil([&] { return FocusWithin(X(), game); }, 5s, "the keyboard back in the game window"));
    recorder->Take("game back by F10 on Plasma");

    // The tray: plasmashell shows the icon; a click hides and shows the game, and the menu plasmashell draws
    // from the item's own leaves through the exit question.
    std::optional<Rect> icon;
    ASSERT_TRUE(WaitUntil([&] { return (icon = TrayIcon(*withoutIcon)).has_value(); }, 10s, "the tray icon"));
    recorder->Take("tray icon on Plasma");
    // Plasma activates an item on each click; the launcher takes a double-click's second as part of it.
    input->MoveMouse(icon->Center());
    input->Click(icon->Center());
    ASSERT_TRUE(WaitUntil([&] { return !Viewable(X(), game); }, 5s, "hidden from the tray"))
        << "the icon found at " << *icon;
    input->DoubleClick(icon->Center());
    ASSERT_TRUE(WaitUntil([&] { return Viewable(X(), game); }, 5s, "shown from the tray"));
    input->MoveMouse(icon->Center());
    input->Click(icon->Center(), Button3);
    std::optional<Rect> menu;
    ASSERT_TRUE(WaitUntil([&] { return (menu = PopupMenu()).has_value(); }, 5s, "plasmashell's menu"));
    recorder->Take("tray menu on Plasma");
    input->MoveMouse(menu->Center());
    input->Click(menu->Center());
    ASSERT_TRUE(WaitUntil([&] { return ConfirmWindow(pid).has_value(); }, 5s, "the exit question"));
    input->Click(ConfirmOk(Geometry(*ConfirmWindow(pid))));
    const std::optional<int> status = Launcher().WaitForExit(10s);
    ASSERT_TRUE(status) << Launcher().Stderr();
    EXPECT_EQ(*status, 16);
}

} // namespace
} // namespace desktop
