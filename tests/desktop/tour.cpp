// The scripted tour `make run` shows on a machine without a display: the whole journey on a virtual desktop,
// one screenshot for each screen.
#include "launcher_desktop.h"

#include <cstdio>
#include <functional>
#include <iostream>

namespace {

using namespace desktop;

class Tour {
public:
    explicit Tour(std::filesystem::path where) : folder(std::move(where)) {}

    int Run() {
        std::string error;
        if (!desktop.Start(error)) {
            std::cerr << "tour: " << error << "\n";
            return 1;
        }
        std::filesystem::create_directories(folder);
        const bool completed = Steps();
        if (!completed)
            Shot("failed");
        desktop.Stop();
        std::cout << (completed ? "tour finished" : "tour stopped early") << "; screenshots in "
                  << std::filesystem::absolute(folder).string() << "\n";
        return completed ? 0 : 1;
    }

private:
    bool Steps() {
        const pid_t pid = desktop.Launcher().Pid();
        if (!Expect(desktop.WaitForLoginScreen(pid), "login screen"))
            return false;
        Expect(WaitUntil([&] { return Loaded("/hsr/index.php"); }, 20s, "login page"), "login page");
        Shot("login-screen");

        if (!Expect(desktop.SignIn(pid, "tour"), "sign-in"))
            return false;
        Window game = *desktop.GameWindow(pid);
        const Rect area = *WorkArea(desktop.X());
        WaitUntil([&] { return Loaded("/game/"); }, 20s, "game page");
        Shot("game-maximised");

        Click(LauncherDesktop::TitleButtonCentre(*RootGeometry(desktop.X(), game), area.width, restoreButton));
        Expect(WaitUntil([&] { return Width(game) == 1000; }, 5s, "normal mode"), "restore");
        Shot("game-normal");

        desktop.input->KeyTap(XK_F11);
        Expect(WaitUntil([&] { return Width(game) == DisplayWidth(desktop.X(), 0); }, 5s, "full screen"),
               "full screen");
        Shot("game-full-screen");
        desktop.input->KeyTap(XK_F11);
        Expect(WaitUntil([&] { return Width(game) == area.width; }, 5s, "maximised"), "leave full screen");

        desktop.input->KeyTap(XK_F10);
        Expect(WaitUntil([&] { return !Viewable(desktop.X(), game); }, 5s, "hidden"), "boss key");
        Shot("boss-key-hidden");
        desktop.input->KeyTap(XK_F10);
        Expect(WaitUntil([&] { return Viewable(desktop.X(), game) && ActiveWindow(desktop.X()) == game; }, 5s,
                         "shown"),
               "boss key again");

        const Point close = LauncherDesktop::TitleButtonCentre(*RootGeometry(desktop.X(), game), area.width, closeButton);
        std::optional<Image> unhovered = GrabScreen(desktop.X());
        desktop.input->MoveMouse(close);
        WaitUntil([&] { return Changed(unhovered, close); }, 2s, "the close button's hover slice");
        Click(close);
        if (Expect(WaitUntil([&] { return desktop.ConfirmWindow(pid).has_value(); }, 5s, "exit question"),
                   "exit question")) {
            Shot("exit-question");
            Click(LauncherDesktop::ConfirmCancel(*RootGeometry(desktop.X(), *desktop.ConfirmWindow(pid))));
            WaitUntil([&] { return !desktop.ConfirmWindow(pid); }, 5s, "question answered");
        }

        std::optional<Image> before = GrabScreen(desktop.X());
        Click(LauncherDesktop::TitleButtonCentre(*RootGeometry(desktop.X(), game), area.width, cleanCacheButton));
        if (WaitUntil([&] { return desktop.CleanerVeil(pid).has_value(); }, 5s, "cleaner")) {
            // The veil darkens the screen once it is drawn.
            WaitUntil([&] { return Changed(before, {area.width / 2, area.height / 3}); }, 2s, "the veil drawn");
            Shot("cache-cleaner");
        }
        WaitUntil([&] { return !desktop.CleanerVeil(pid); }, 20s, "cleaner done");

        std::vector<Window> icons = TrayIcons(desktop.X());
        if (Expect(!icons.empty() ? ::testing::AssertionSuccess() : ::testing::AssertionFailure(), "tray icon")) {
            std::optional<Rect> icon = RootGeometry(desktop.X(), icons.front());
            std::optional<Image> beforeMenu = GrabScreen(desktop.X());
            Click(icon->Center(), Button3);
            std::optional<Rect> menu;
            WaitUntil([&] { return (menu = desktop.PopupMenu()).has_value(); }, 5s, "the tray menu");
            if (menu)
                WaitUntil([&] { return Changed(beforeMenu, menu->Center()); }, 2s, "the menu drawn");
            Shot("tray-menu");
            desktop.input->KeyTap(XK_Escape);
        }

        Click(LauncherDesktop::TitleButtonCentre(*RootGeometry(desktop.X(), game), area.width, changeServerButton));
        if (Expect(WaitUntil([&] { return desktop.ConfirmWindow(pid).has_value(); }, 5s, "server question"),
                   "change server")) {
            Shot("change-server-question");
            Click(LauncherDesktop::ConfirmOk(*RootGeometry(desktop.X(), *desktop.ConfirmWindow(pid))));
        }
        if (!Expect(WaitUntil([&] { return desktop.LoginWindow(pid) && !desktop.GameWindow(pid); }, 10s,
                              "login screen again"),
                    "back to login"))
            return false;
        Shot("back-at-login");

        const Rect login = *RootGeometry(desktop.X(), *desktop.LoginWindow(pid));
        Click({login.x + 915, login.y + 96});
        if (Expect(WaitUntil([&] { return desktop.ConfirmWindow(pid).has_value(); }, 5s, "exit question"),
                   "exit from login")) {
            Shot("exit-from-login");
            Click(LauncherDesktop::ConfirmOk(*RootGeometry(desktop.X(), *desktop.ConfirmWindow(pid))));
        }
        std::optional<int> status = desktop.Launcher().WaitForExit(10s);
        std::cout << "the launcher ended with status " << (status ? std::to_string(*status) : "none") << "\n";
        return status == 16;
    }

    bool Loaded(const std::string& page) const {
        return desktop.site->Get("/probe/load").body.find(page) != std::string::npos ||
               desktop.RequestsFor(page) > 0;
    }
    // Whether the screen at a point differs from an earlier grab.
    bool Changed(const std::optional<Image>& before, Point at) const {
        std::optional<Image> now = GrabScreen(desktop.X());
        return before && now && !Near(before->PixelAtRoot(at), now->PixelAtRoot(at), 8);
    }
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
    void Shot(const std::string& name) {
        char prefix[16];
        std::snprintf(prefix, sizeof prefix, "%02d-", ++shots);
        if (std::optional<Image> image = GrabScreen(desktop.X()))
            image->SavePng(folder / (prefix + name + ".png"));
    }

    std::filesystem::path folder;
    LauncherDesktop desktop;
    int shots = 0;
};

} // namespace

int main(int argc, char** argv) {
    Tour tour(argc > 1 ? argv[1] : "tour");
    return tour.Run();
}
