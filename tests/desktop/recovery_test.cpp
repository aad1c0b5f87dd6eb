// What the launcher does when something under it fails: a killed web or network process, the operator's site
// down, a login host with a certificate nobody trusts.
#include "launcher_desktop.h"
#include "port_hold.h"
#include "process.h"
#include "screen_checks.h"

#include <signal.h>

namespace desktop {
namespace {

constexpr char webProcess[] = "WebKitWebProces";
constexpr char networkProcess[] = "WebKitNetworkPr";
constexpr char loginPage[] = "/hsr/index.php";

// The error page's ink background, the gold trim of its card and its jade retry button.
constexpr Rgb ink{20, 27, 36};
constexpr Rgb gold{212, 173, 98};
constexpr Rgb jade{43, 122, 100};
// The login panel's colour key: pixels of exactly this colour are holes.
constexpr Rgb keyColour{255, 255, 0};

struct ErrorPage {
    Point retry; // the centre of its retry button
};

// The error page as the screen shows it in `view`: the ink around a gold-trimmed card that lies wholly in
// the view, with the retry button on its middle line.
std::optional<ErrorPage> FindErrorPage(const Image& screen, const Rect& view) {
    if (!Near(screen.PixelAtRoot({view.x + 4, view.y + 4}), ink, 3) ||
        !Near(screen.PixelAtRoot({view.x + view.width - 4, view.y + view.height - 4}), ink, 3))
        return std::nullopt;
    const int column = view.x + view.width / 2 - 50;
    std::optional<int> cardTop, cardBottom, buttonTop, buttonBottom;
    for (int y = view.y; y < view.y + view.height; ++y) {
        const Rgb pixel = screen.PixelAtRoot({column, y});
        if (Near(pixel, gold, 12)) {
            cardTop = cardTop.value_or(y);
            cardBottom = y;
        }
        if (Near(pixel, jade, 10)) {
            buttonTop = buttonTop.value_or(y);
            buttonBottom = y;
        }
    }
    if (!cardTop || !buttonTop || *cardBottom - *cardTop < 100 || *buttonTop < *cardTop ||
        *buttonBottom > *cardBottom)
        return std::nullopt;
    return ErrorPage{{view.x + view.width / 2, (*buttonTop + *buttonBottom) / 2}};
}

class RecoveryTest : public ::testing::Test, public LauncherDesktop {
protected:
    // A desktop and the launcher, with the demo site as `siteOptions` has it, or with no site at all.
    void StartDesktop(const std::optional<DemoSiteOptions>& siteOptions) {
        std::string error;
        if (siteOptions) {
            site = DemoSite::Start(*siteOptions, error);
            ASSERT_TRUE(site) << error;
        }
        session = XSession::Start({}, error);
        ASSERT_TRUE(session) << error;
        recorder.emplace(session->Connection());
        input.emplace(session->Connection());
        ASSERT_TRUE(Launch("yunzhan", error)) << error;
    }
    void TearDown() override { Stop(); }

    // Keeps a screenshot beside the failure screenshots, passed or not, for a person to look at.
    void Keep(const Image& shot, const std::string& name) {
        std::error_code error;
        std::filesystem::create_directories(recorder->Folder(), error);
        EXPECT_TRUE(shot.SavePng(recorder->Folder() / (name + ".png"))) << recorder->Folder();
    }

    pid_t Pid() { return Launcher().Pid(); }

    // Kills every one of the launcher's processes of that name, as the kernel's out-of-memory killer does.
    bool KillAll(const char* name) {
        const std::vector<pid_t> pids = DescendantsNamed(Pid(), name);
        for (pid_t pid : pids)
            kill(pid, SIGKILL);
        return !pids.empty();
    }

    // How many times a page has told the site that it loaded.
    int LoadsOf(const std::string& path) const {
        const std::string body = site->Get("/probe/load").body;
        int count = 0;
        for (std::size_t at = body.find(path); at != std::string::npos; at = body.find(path, at + 1))
            ++count;
        return count;
    }

    ::testing::AssertionResult WaitForLoads(const std::string& path, int atLeast, const char* what) {
        return WaitUntil([&] { return LoadsOf(path) >= atLeast; }, 10s, what);
    }

    std::optional<Rect> PageOnScreen() {
        std::optional<Window> login = LoginWindow(Pid());
        std::optional<Rect> rect = login ? RootGeometry(X(), *login) : std::nullopt;
        if (!rect)
            return std::nullopt;
        return Rect{rect->x + pageInPanel.x, rect->y + pageInPanel.y, pageInPanel.width, pageInPanel.height};
    }

    // Waits for the error page in the login panel; the screenshot it was seen in is kept in `shot`.
    std::optional<ErrorPage> WaitForErrorPage(std::chrono::milliseconds timeout, std::optional<Image>* shot) {
        std::optional<ErrorPage> page;
        WaitUntil(
            [&] {
                std::optional<Rect> view = PageOnScreen();
                std::optional<Image> screen = recorder->Take("error page");
                if (!view || !screen)
                    return false;
                page = FindErrorPage(*screen, *view);
                if (page && shot)
                    *shot = screen;
                return page.has_value();
            },
            timeout, "the error page in the login panel");
        return page;
    }
};

TEST_F(RecoveryTest, AKilledWebProcessBringsThePageBackSignedInWithNoInput) {
    ASSERT_NO_FATAL_FAILURE(StartDesktop(DemoSiteOptions{}));
    ASSERT_TRUE(WaitForLoginScreen(Pid()));
    ASSERT_TRUE(WaitForLoads(loginPage, 1, "the login page's first load"));

    ASSERT_TRUE(KillAll(webProcess));
    EXPECT_TRUE(WaitForLoads(loginPage, 2, "the login page loaded again by itself"));

    ASSERT_TRUE(SignIn(Pid(), "traveller"));
    ASSERT_TRUE(WaitForLoads("/game/", 1, "the game page's first load"));
    const std::size_t gameRequests = RequestRecords("/game/").size();
    ASSERT_TRUE(KillAll(webProcess));
    EXPECT_TRUE(WaitForLoads("/game/", 2, "the game page loaded again by itself"));
    const std::vector<std::string> games = RequestRecords("/game/");
    ASSERT_GT(games.size(), gameRequests);
    EXPECT_NE(games.back().find("\"session\":\"valid\""), std::string::npos)
        << "the game page came back signed in: " << games.back();
    EXPECT_TRUE(GameWindow(Pid()));
}

TEST_F(RecoveryTest, AFourthDeathInAMinuteShowsTheErrorPageWhoseRetryButtonLoadsThePage) {
    ASSERT_NO_FATAL_FAILURE(StartDesktop(DemoSiteOptions{}));
    ASSERT_TRUE(WaitForLoginScreen(Pid()));
    ASSERT_TRUE(WaitForLoads(loginPage, 1, "the login page's first load"));
    for (int death = 1; death <= 3; ++death) {
        ASSERT_TRUE(KillAll(webProcess)) << "death " << death;
        ASSERT_TRUE(WaitForLoads(loginPage, 1 + death, "the login page back after a death"))
            << "death " << death;
    }
    const int loads = LoadsOf(loginPage);
    ASSERT_TRUE(KillAll(webProcess));
    std::optional<ErrorPage> page = WaitForErrorPage(10s, nullptr);
    ASSERT_TRUE(page) << "a fourth death within the minute shows the error page";
    EXPECT_EQ(LoadsOf(loginPage), loads) << "the page was not loaded a fourth time";

    input->Click(page->retry);
    EXPECT_TRUE(WaitForLoads(loginPage, loads + 1, "the login page after the retry button"));
    EXPECT_TRUE(WaitUntil(
        [&] {
            std::optional<Image> screen = recorder->Take("after retry");
            return screen && !FindErrorPage(*screen, *PageOnScreen());
        },
        5s, "the error page gone"));
}

TEST_F(RecoveryTest, AfterTheNetworkProcessIsKilledARefreshLoadsTheLoginHost) {
    ASSERT_NO_FATAL_FAILURE(StartDesktop(DemoSiteOptions{}));
    ASSERT_TRUE(WaitForLoginScreen(Pid()));
    ASSERT_TRUE(WaitForLoads(loginPage, 1, "the login page's first load"));
    const std::optional<Rect> view = PageOnScreen();
    ASSERT_TRUE(view);

    ASSERT_TRUE(KillAll(networkProcess));
    input->Click({view->x + 200, view->y + 60});
    std::optional<Window> panel = LoginPanel(Pid());
    ASSERT_TRUE(panel);
    ASSERT_TRUE(WaitUntil([&] { return ActiveWindow(X()) == panel; }, 5s, "the panel to take the keyboard"));
    input->KeyTap(XK_F5);
    EXPECT_TRUE(WaitForLoads(loginPage, 2, "the login page after a refresh with a new network process"));
    std::optional<Image> screen = recorder->Take("after refresh");
    ASSERT_TRUE(screen);
    EXPECT_FALSE(FindErrorPage(*screen, *view)) << "the login host's own certificate is trusted again";
}

TEST_F(RecoveryTest, WithTheSiteDownTheErrorPageShowsAndThePageLoadsOnceTheSiteIsUp) {
    // Connections are reset rather than refused: a socket that only refuses would not keep other test runs'
    // sites off the port.
    std::unique_ptr<PortHold> down = PortHold::Take(DemoSiteOptions{}.port, PortHold::Mode::Reset, 120s);
    ASSERT_TRUE(down) << "the site's port stays taken";
    ASSERT_NO_FATAL_FAILURE(StartDesktop(std::nullopt));
    std::optional<Image> shot;
    std::optional<ErrorPage> page = WaitForErrorPage(20s, &shot);
    ASSERT_TRUE(page) << "the error page in place of the login page";
    Keep(*shot, "site-down-error-page");
    const Rect view = *PageOnScreen();
    for (int y = view.y; y < view.y + view.height; y += 2)
        for (int x = view.x; x < view.x + view.width; x += 2)
            ASSERT_FALSE(Near(shot->PixelAtRoot({x, y}), keyColour, 0))
                << "the page uses the panel's key colour at " << x - view.x << "," << y - view.y;
    for (int y = view.y; y < view.y + view.height; ++y)
        ASSERT_TRUE(Near(shot->PixelAtRoot({view.x + view.width - 3, y}), ink, 3))
            << "no scroll bar along the right edge, at " << y - view.y;

    down.reset();
    std::string error;
    site = DemoSite::Start({}, error);
    ASSERT_TRUE(site) << error;
    EXPECT_TRUE(WaitUntil([&] { return LoadsOf(loginPage) >= 1; }, 20s, "the login page by itself"));
    EXPECT_TRUE(WaitUntil(
        [&] {
            std::optional<Image> screen = recorder->Take("site up");
            return screen && !FindErrorPage(*screen, view);
        },
        5s, "the error page gone"));
}

TEST_F(RecoveryTest, AServerThatAcceptsAndNeverAnswersEndsInTheErrorPage) {
    std::unique_ptr<PortHold> silent =
        PortHold::Take(DemoSiteOptions{}.port, PortHold::Mode::AcceptSilently, 120s);
    ASSERT_TRUE(silent) << "the site's port stays taken";
    ASSERT_NO_FATAL_FAILURE(StartDesktop(std::nullopt));
    ASSERT_TRUE(WaitUntil([&] { return LoginPanel(Pid()).has_value(); }, 20s, "the login panel"));
    // The network process gives up after about ten seconds.
    EXPECT_TRUE(WaitForErrorPage(20s, nullptr)) << "a blank panel for ever";
}

TEST_F(RecoveryTest, TheGameWindowsRefreshWithTheSiteSilentShowsTheErrorPageAndTheGameComesBackByItself) {
    ASSERT_NO_FATAL_FAILURE(StartDesktop(DemoSiteOptions{}));
    const Window game = OpenGame();
    ASSERT_NE(game, 0u);
    ASSERT_TRUE(WaitForLoads("/game/", 1, "the game page's first load"));
    // A stopped site keeps its port (no other server can take it) and answers nothing, not even on the
    // connection the launcher keeps open to it: the launcher gives up waiting by itself.
    site->Server().Signal(SIGSTOP);

    const Rect frame = Geometry(game);
    ClickButton(TitleButtonCentre(frame, frame.width, refreshButton));
    const Rect view{frame.x, frame.y + 30, frame.width, frame.height - 30};
    std::optional<Image> shot;
    ASSERT_TRUE(WaitUntil(
        [&] {
            shot = recorder->Take("game error page");
            return shot && FindErrorPage(*shot, view);
        },
        30s, "the error page in the game window"));
    Keep(*shot, "game-error-page");

    site->Server().Signal(SIGCONT);
    EXPECT_TRUE(WaitUntil([&] { return LoadsOf("/game/") >= 2; }, 20s, "the game page by itself"));
    EXPECT_EQ(GameWindow(Pid()), game);
}

TEST_F(RecoveryTest, ALoginHostWithACertificateNobodyTrustsShowsTheErrorPageAndNeverLoads) {
    const std::optional<std::filesystem::path> trusted = DemoCertificate();
    ASSERT_TRUE(trusted);
    DemoSiteOptions options;
    options.certificate = trusted->parent_path() / "untrusted-cert.pem";
    options.key = trusted->parent_path() / "untrusted-key.pem";
    ASSERT_NO_FATAL_FAILURE(StartDesktop(options));
    std::optional<Image> shot;
    ASSERT_TRUE(WaitForErrorPage(20s, &shot));
    Keep(*shot, "untrusted-error-page");
    // No automatic try and no way around: after longer than the first retry would wait, nothing has loaded.
    EXPECT_FALSE(WaitUntil([&] { return RequestsFor(loginPage) > 0; }, 5s, "a request for the login page"));
    std::optional<Image> screen = recorder->Take("still the error page");
    ASSERT_TRUE(screen);
    EXPECT_TRUE(FindErrorPage(*screen, *PageOnScreen()));
}

} // namespace
} // namespace desktop
