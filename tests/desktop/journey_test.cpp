// The whole journey on a real desktop: the tray icon and its menu, leaving the game, changing server, the
// cache cleaner, and staying signed in across restarts.
#include "launcher_fixture.h"
#include "screen_checks.h"

namespace desktop {
namespace {

class JourneyTest : public LauncherTest {
protected:
    std::optional<Point> TrayIcon() const {
        std::vector<Window> icons = TrayIcons(X());
        if (icons.empty())
            return std::nullopt;
        // Embedded and sized by the tray, ready for clicks: the tray first gives a new icon the width it asks
        // for at the default size, then widens it once the icon is drawn at the tray's height, and a press
        // that comes in between can be lost.
        std::optional<Rect> rect = RootGeometry(X(), icons.front());
        if (!rect || rect->height < 8 || rect->width < rect->height || !Viewable(X(), icons.front()))
            return std::nullopt;
        return rect->Center();
    }
    // Right-clicks the tray icon and waits for its menu.
    std::optional<Rect> OpenTrayMenu() {
        std::optional<Point> icon = TrayIcon();
        if (!icon)
            return std::nullopt;
        input->Click(*icon, Button3);
        std::optional<Rect> menu;
        WaitUntil([&] { return (menu = PopupMenu()).has_value(); }, 5s, "the tray menu");
        return menu;
    }
    // The one item fills the menu; the tray lies at the bottom, so it is there only when the menu opened
    // above the pointer, whole.
    void ChooseOnlyItem(const Rect& menu) {
        input->MoveMouse(menu.Center());
        input->Click(menu.Center());
    }
    ::testing::AssertionResult WaitForQuestion() {
        return WaitUntil([&] { return ConfirmWindow(Launcher().Pid()).has_value(); }, 5s, "the question");
    }
    Rect Question() { return *RootGeometry(X(), *ConfirmWindow(Launcher().Pid())); }
};

TEST_F(JourneyTest, TheTrayIconTogglesTheGameAndItsMenuLeavesWithStatus16OnlyWhenConfirmed) {
    Window game = OpenGame();
    ASSERT_NE(game, 0u);
    ASSERT_TRUE(WaitUntil([&] { return TrayIcon().has_value(); }, 5s, "the tray icon"));

    input->DoubleClick(*TrayIcon());
    ASSERT_TRUE(WaitUntil([&] { return !Viewable(X(), game); }, 5s, "hidden by a double-click"));
    input->DoubleClick(*TrayIcon());
    ASSERT_TRUE(WaitUntil([&] { return Viewable(X(), game); }, 5s, "shown by a double-click"));

    // Many menus opened and dismissed leave none behind.
    for (int round = 0; round < 4; ++round) {
        ASSERT_TRUE(OpenTrayMenu()) << round;
        input->KeyTap(XK_Escape);
        ASSERT_TRUE(WaitUntil([&] { return !PopupMenu(); }, 5s, "the menu gone"));
    }

    std::optional<Rect> menu = OpenTrayMenu();
    ASSERT_TRUE(menu);
    recorder->Take("tray menu");
    ChooseOnlyItem(*menu);
    ASSERT_TRUE(WaitForQuestion());
    recorder->Take("exit question");
    input->Click(ConfirmCancel(Question()));
    ASSERT_TRUE(WaitUntil([&] { return !ConfirmWindow(Launcher().Pid()); }, 5s, "the question answered"));
    EXPECT_TRUE(Launcher().IsRunning());
    EXPECT_TRUE(Viewable(X(), game));
    EXPECT_TRUE(TrayIcon());

    menu = OpenTrayMenu();
    ASSERT_TRUE(menu);
    ChooseOnlyItem(*menu);
    ASSERT_TRUE(WaitForQuestion());
    input->Click(ConfirmOk(Question()));
    std::optional<int> status = Launcher().WaitForExit(10s);
    ASSERT_TRUE(status);
    EXPECT_EQ(*status, 16);
}

TEST_F(JourneyTest, ChangingServerGoesBackToTheReloadedLoginPageAndTakesTheTrayIconAway) {
    Window game = OpenGame();
    ASSERT_NE(game, 0u);
    const int width = WorkArea(X())->width;
    const int loginPages = RequestsFor("/hsr/index.php");

    input->Click(TitleButtonCentre(Geometry(game), width, changeServerButton));
    ASSERT_TRUE(WaitForQuestion());
    input->Click(ConfirmCancel(Question()));
    ASSERT_TRUE(WaitUntil([&] { return !ConfirmWindow(Launcher().Pid()); }, 5s, "cancelled"));
    EXPECT_TRUE(Viewable(X(), game));

    input->Click(TitleButtonCentre(Geometry(game), width, changeServerButton));
    ASSERT_TRUE(WaitForQuestion());
    input->Click(ConfirmOk(Question()));
    ASSERT_TRUE(WaitUntil([&] { return LoginWindow(Launcher().Pid()) && !GameWindow(Launcher().Pid()); }, 10s,
                          "the login screen instead of the game"));
    EXPECT_TRUE(
        WaitUntil([&] { return RequestsFor("/hsr/index.php") > loginPages; }, 10s, "the page reloaded"));
    EXPECT_TRUE(WaitUntil([&] { return !TrayIcon(); }, 5s, "the tray icon gone"));
    EXPECT_TRUE(WaitUntil([&] { return ActiveWindow(X()) == LoginWindow(Launcher().Pid()); }, 5s,
                          "the login window active"));
    // The login screen was hidden without its pictures and comes back painted, its page in its panel.
    EXPECT_TRUE(WaitUntil(
        [&] {
            std::optional<Window> login = LoginWindow(Launcher().Pid());
            std::optional<Image> screen = recorder->Take("back at the login screen");
            return login && screen && LoginPageDrawn(*screen, Geometry(*login));
        },
        10s, "the login page drawn in its panel again"));

    // The F10 key is free again once the game window has gone.
    input->KeyTap(XK_F10);
    EXPECT_TRUE(LoginWindow(Launcher().Pid()));
}

TEST_F(JourneyTest, CleaningForgetsThePlayerAndASignInAfterwardsLastsAcrossARestart) {
    Window game = OpenGame();
    ASSERT_NE(game, 0u);
    const pid_t pid = Launcher().Pid();
    const int width = WorkArea(X())->width;

    // Clean: the veil comes and goes, and the login page, asked again, carries no cookie.
    input->Click(TitleButtonCentre(Geometry(game), width, cleanCacheButton));
    ASSERT_TRUE(WaitUntil([&] { return CleanerVeil(pid).has_value(); }, 5s, "the cleaner's veil"));
    recorder->Take("cleaner");
    ASSERT_TRUE(WaitUntil([&] { return !CleanerVeil(pid); }, 20s, "the cleaner done"));
    EXPECT_TRUE(Viewable(X(), game));
    site->Post("/probe/reset", "");
    input->Click(TitleButtonCentre(Geometry(game), width, changeServerButton));
    ASSERT_TRUE(WaitForQuestion());
    input->Click(ConfirmOk(Question()));
    ASSERT_TRUE(WaitForLoginScreen(pid));
    std::vector<std::string> pages = RequestRecords("/hsr/index.php");
    ASSERT_FALSE(pages.empty());
    EXPECT_NE(pages.back().find("\"cookie\":false"), std::string::npos) << pages.back();

    // Signed in again, the player leaves and comes back: the login page knows the player.
    ASSERT_TRUE(SignIn(pid, "traveller"));
    Process* second = nullptr;
    ASSERT_TRUE(LeaveAndStartAgain(*GameWindow(pid), second));
    pages = RequestRecords("/hsr/index.php");
    ASSERT_FALSE(pages.empty());
    EXPECT_NE(pages.front().find("\"session\":\"valid\""), std::string::npos) << pages.front();
}

} // namespace
} // namespace desktop
