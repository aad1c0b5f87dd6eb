// The scripted tour `make run` shows on a machine without a display: the whole journey on a virtual desktop,
// one screenshot for each screen, taken once the screen shows it, and a contact sheet of them all.
#include "contact_sheet.h"
#include "launcher_desktop.h"
#include "screen_checks.h"

#include <cstdio>
#include <functional>
#include <iostream>

namespace {

using namespace desktop;

// Steps drives the launcher and Run reports on it. Two results are kept apart: whether Steps
// reached its end, and whether each awaited screen appeared in time (`allShown`). A late
// screenshot does not stop the journey, but it still makes the exit status 1.
class Tour {
public:
    explicit Tour(std::filesystem::path where) : folder(std::move(where)) {}

    int Run() {
        std::string error;
        // Nothing has been created yet when the desktop fails to start, so this path leaves no
        // folder and no contact sheet behind.
        if (!desktop.Start(error)) {
            std::cerr << "tour: " << error << "\n";
            return 1;
        }
        std::filesystem::create_directories(folder);
        const bool completed = Steps();
        // The extra shot has to come before Stop, because it is grabbed from the running display.
        // The contact sheet needs only the images held in `shots`, so it can be written
        // afterwards.
        if (!completed)
            Shot("failed");
        desktop.Stop();
        if (!WriteContactSheet(shots, folder / "contact-sheet.png"))
            std::cerr << "tour: the contact sheet could not be written\n";
        std::cout << (completed ? "tour finished" : "tour stopped early") << "; screenshots in "
                  << std::filesystem::absolute(folder).string() << "\n";
        if (!allShown)
            std::cout << "some screenshots were taken before the screen showed what their names say\n";
        return completed && allShown ? 0 : 1;
    }

private:
    // Returns false early only where the next steps would have no window to work on: no login
    // screen, no sign-in, no return to the login screen. The other Expect calls just log their
    // failure and let the tour go on.
    bool Steps() {
        const pid_t pid = desktop.Launcher().Pid();
        if (!Expect(desktop.WaitForLoginScreen(pid), "login screen"))
            return false;
        Expect(WaitUntil([&] { return Loaded("/hsr/index.php"); }, 20s, "login page"), "login page");
        ShotWhen("login-screen", [&](const Image& screen) {
            std::optional<Window> login = desktop.LoginWindow(pid);
            return login && LoginPageDrawn(screen, desktop.Geometry(*login));
        });

        if (!Expect(desktop.SignIn(pid, "tour"), "sign-in"))
            return false;
        // This handle serves every step up to the change of server, through the maximised, normal,
        // full-screen and hidden states.
        Window game = *desktop.GameWindow(pid);
        const Rect area = *WorkArea(desktop.X());
        WaitUntil([&] { return Loaded("/game/"); }, 20s, "game page");
        // The pointer rests on the page, where it lights no button.
        desktop.input->MoveMouse(area.width / 2, area.height / 2);
        ShotWhen("game-maximised", [&](const Image& screen) { return GameShown(screen, game, true); });

        // The button's place is worked out from the window's geometry at this moment, so a step
        // that resizes the window has to be waited for before the next title button is clicked.
        Click(
            LauncherDesktop::TitleButtonCentre(*RootGeometry(desktop.X(), game), area.width, restoreButton));
        Expect(WaitUntil([&] { return Width(game) == 1000; }, 5s, "normal mode"), "restore");
        desktop.input->MoveMouse(desktop.Geometry(game).Center());
        ShotWhen("game-normal", [&](const Image& screen) { return GameShown(screen, game, false); });

        desktop.input->KeyTap(XK_F11);
        Expect(WaitUntil([&] { return Width(game) == DisplayWidth(desktop.X(), 0); }, 5s, "full screen"),
               "full screen");
        // Full screen has no title bar, so the page is looked for at the window's own corner and
        // not `titleBarHeight` below it as in GameShown. The far corner counts as drawn when its
        // colour channels add up to more than 30: (10, 10, 10) is still too dark, (11, 10, 10)
        // passes.
        ShotWhen("game-full-screen", [&](const Image& screen) {
            const Rect rect = desktop.Geometry(game);
            // The page fills the screen: its far corner is drawn too, not only the corner it had before.
            const Rgb corner = screen.PixelAtRoot({rect.x + rect.width - 20, rect.y + rect.height - 20});
            return GamePageDrawn(screen, {rect.x, rect.y}) && corner.r + corner.g + corner.b > 30;
        });
        desktop.input->KeyTap(XK_F11);
        Expect(WaitUntil([&] { return Width(game) == area.width; }, 5s, "maximised"), "leave full screen");

        desktop.input->KeyTap(XK_F10);
        Expect(WaitUntil([&] { return !Viewable(desktop.X(), game); }, 5s, "hidden"), "boss key");
        ShotWhen("boss-key-hidden", [&](const Image& screen) { return !GameShown(screen, game, true); });
        desktop.input->KeyTap(XK_F10);
        // Being viewable is not enough: the window must also be the active one again before the
        // tour goes on.
        Expect(WaitUntil([&] { return Viewable(desktop.X(), game) && ActiveWindow(desktop.X()) == game; }, 5s,
                         "shown"),
               "boss key again");

        const Point close =
            LauncherDesktop::TitleButtonCentre(*RootGeometry(desktop.X(), game), area.width, closeButton);
        // Grabbed before the pointer moves, so that Changed has the button's plain look to compare
        // with. The result of the wait is ignored: without a visible hover the click simply
        // follows after 2 seconds.
        std::optional<Image> unhovered = GrabScreen(desktop.X());
        desktop.input->MoveMouse(close);
        WaitUntil([&] { return Changed(unhovered, close); }, 2s, "the close button's hover slice");
        Click(close);
        if (Expect(WaitUntil([&] { return desktop.ConfirmWindow(pid).has_value(); }, 5s, "exit question"),
                   "exit question")) {
            QuestionShot("exit-question", pid);
            Click(LauncherDesktop::ConfirmCancel(*RootGeometry(desktop.X(), *desktop.ConfirmWindow(pid))));
            // The question has to be gone before the next grab, or `before` would show the dialog
            // instead of the plain game window.
            WaitUntil([&] { return !desktop.ConfirmWindow(pid); }, 5s, "question answered");
        }

        std::optional<Image> before = GrabScreen(desktop.X());
        Click(LauncherDesktop::TitleButtonCentre(*RootGeometry(desktop.X(), game), area.width,
                                                 cleanCacheButton));
        if (WaitUntil([&] { return desktop.CleanerVeil(pid).has_value(); }, 5s, "cleaner")) {
            // The veil darkens the screen once it is drawn.
            ShotWhen("cache-cleaner", [&](const Image& screen) {
                // One point stands for the whole screen: half the work area's width across, a
                // third of its height down. In a 1280 x 760 area that is (640, 253). A difference
                // within the tolerance of 8 does not count as the veil.
                return before && !Near(before->PixelAtRoot({area.width / 2, area.height / 3}),
                                       screen.PixelAtRoot({area.width / 2, area.height / 3}), 8);
            });
        }
        // Ends at once if no veil is up, and otherwise gives the cleaner 20 seconds, so that the
        // tray steps start on an uncovered screen.
        WaitUntil([&] { return !desktop.CleanerVeil(pid); }, 20s, "cleaner done");

        std::vector<Window> icons = TrayIcons(desktop.X());
        // Expect takes an assertion result, so the plain bool is turned into one. Past this check
        // `icons.front()` is valid.
        if (Expect(!icons.empty() ? ::testing::AssertionSuccess() : ::testing::AssertionFailure(),
                   "tray icon")) {
            std::optional<Rect> icon = RootGeometry(desktop.X(), icons.front());
            std::optional<Image> beforeMenu = GrabScreen(desktop.X());
            Click(icon->Center(), Button3);
            std::optional<Rect> menu;
            // The lambda stores what it finds in `menu`, which the screenshot's check then reads.
            // If no menu appears, `menu` stays empty, the check stays false and the shot is taken
            // at its deadline, marked late.
            WaitUntil([&] { return (menu = desktop.PopupMenu()).has_value(); }, 5s, "the tray menu");
            ShotWhen("tray-menu", [&](const Image& screen) {
                return menu && beforeMenu &&
                       !Near(beforeMenu->PixelAtRoot(menu->Center()), screen.PixelAtRoot(menu->Center()), 8);
            });
            desktop.input->KeyTap(XK_Escape);
        }

        Click(LauncherDesktop::TitleButtonCentre(*RootGeometry(desktop.X(), game), area.width,
                                                 changeServerButton));
        if (Expect(WaitUntil([&] { return desktop.ConfirmWindow(pid).has_value(); }, 5s, "server question"),
                   "change server")) {
            QuestionShot("change-server-question", pid);
            Click(LauncherDesktop::ConfirmOk(*RootGeometry(desktop.X(), *desktop.ConfirmWindow(pid))));
        }
        // Both halves matter: the login window must exist and the game window must be gone, since
        // the two could overlap for a moment during the switch.
        if (!Expect(WaitUntil([&] { return desktop.LoginWindow(pid) && !desktop.GameWindow(pid); }, 10s,
                              "login screen again"),
                    "back to login"))
            return false;
        const Rect login = *RootGeometry(desktop.X(), *desktop.LoginWindow(pid));
        ShotWhen("back-at-login", [&](const Image& screen) { return LoginPageDrawn(screen, login); });

        // The point is an offset from the login window's top left corner, so it holds wherever the
        // window is placed: a window at (150, 66) is clicked at (1065, 162).
        Click({login.x + 915, login.y + 96});
        if (Expect(WaitUntil([&] { return desktop.ConfirmWindow(pid).has_value(); }, 5s, "exit question"),
                   "exit from login")) {
            QuestionShot("exit-from-login", pid);
            Click(LauncherDesktop::ConfirmOk(*RootGeometry(desktop.X(), *desktop.ConfirmWindow(pid))));
        }
        // The tour counts as completed only if the launcher ends by itself within 10 seconds with
        // status 16. On a timeout `status` is empty, which compares unequal to 16.
        std::optional<int> status = desktop.Launcher().WaitForExit(10s);
        std::cout << "the launcher ended with status " << (status ? std::to_string(*status) : "none") << "\n";
        return status == 16;
    }

    // Either sign is enough: the page's path somewhere in the probe's answer, or at least one
    // request for it. The match is on a substring, so "/game/" is also found inside a longer
    // address.
    bool Loaded(const std::string& page) const {
        return desktop.site->Get("/probe/load").body.find(page) != std::string::npos ||
               desktop.RequestsFor(page) > 0;
    }
    // The game window shows its page, below a title bar laid out for the window's mode.
    bool GameShown(const Image& screen, Window game, bool maximised) const {
        const Rect rect = desktop.Geometry(game);
        return TitleBarLaidOut(screen, rect, maximised) &&
               GamePageDrawn(screen, {rect.x, rect.y + titleBarHeight});
    }
    // The dialog is looked up again on each poll, so a poll that finds none counts as not shown
    // yet and the wait goes on.
    void QuestionShot(const std::string& name, pid_t pid) {
        ShotWhen(name, [&](const Image& screen) {
            std::optional<Window> dialog = desktop.ConfirmWindow(pid);
            return dialog && QuestionDrawn(screen, desktop.Geometry(*dialog));
        });
    }
    // Whether the screen at a point differs from an earlier grab.
    bool Changed(const std::optional<Image>& before, Point at) const {
        // A grab that failed, earlier or now, counts as no change.
        std::optional<Image> now = GrabScreen(desktop.X());
        return before && now && !Near(before->PixelAtRoot(at), now->PixelAtRoot(at), 8);
    }
    // Gives 0 for a window without geometry, so a wait for a certain width keeps polling instead
    // of dereferencing nothing.
    int Width(Window window) const {
        std::optional<Rect> rect = RootGeometry(desktop.X(), window);
        return rect ? rect->width : 0;
    }
    void Click(Point at, unsigned button = Button1) { desktop.input->Click(at, button); }
    bool Expect(const ::testing::AssertionResult& result, const std::string& step) {
        if (!result)
            std::cerr << "tour: " << step << ": " << result.message() << "\n";
        return bool(result);
    }
    // Takes the screenshot once the screen shows what its name says; one taken at the deadline is late.
    void ShotWhen(const std::string& name, const std::function<bool(const Image&)>& shown) {
        // Declared outside the lambda so that the last grab survives the wait. In time, the saved
        // picture is the very one that passed the check, not a newer one.
        std::optional<Image> screen;
        const bool inTime = bool(Expect(WaitUntil(
                                            [&] {
                                                screen = GrabScreen(desktop.X());
                                                return screen && shown(*screen);
                                            },
                                            10s, name + " on screen"),
                                        name));
        allShown = allShown && inTime;
        // If even the last grab failed, nothing is kept and no number is used up.
        if (screen)
            Keep(name + (inTime ? "" : " (late)"), *screen);
    }
    void Shot(const std::string& name) {
        if (std::optional<Image> image = GrabScreen(desktop.X()))
            Keep(name, *image);
    }
    // The number comes from the count of shots so far, and the file name stops at the first space.
    // A late first shot is labelled "01-login-screen (late)" on the sheet but saved as
    // "01-login-screen.png". A name without a space is used whole.
    void Keep(const std::string& name, const Image& image) {
        char prefix[16];
        std::snprintf(prefix, sizeof prefix, "%02d-", int(shots.size()) + 1);
        const std::string numbered = prefix + name;
        image.SavePng(folder / (prefix + name.substr(0, name.find(' ')) + ".png"));
        shots.push_back({numbered, image});
    }

    std::filesystem::path folder;
    LauncherDesktop desktop;
    std::vector<NamedShot> shots;
    bool allShown = true;
};

} // namespace

int main(int argc, char** argv) {
    Tour tour(argc > 1 ? argv[1] : "tour");
    return tour.Run();
}
