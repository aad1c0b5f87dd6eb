// What a page may do on the real program: its full screen is the window's own, its dialogs take the keyboard,
// and it runs confined, seeing nothing of the player's files.
#include "launcher_fixture.h"

#include <fstream>

namespace desktop {
namespace {

class PageRightsTest : public LauncherTest {
protected:
    // Signs in with the game page replaced by a test page and waits until its script has run there.
    Window OpenGamePage(const std::string& path) {
        Window game = 0;
        const ::testing::AssertionResult opened = OpenGameAt(path, game);
        EXPECT_TRUE(opened);
        if (!opened || !WaitForPageScript(path))
            return 0;
        WaitUntil([&] { return ActiveWindow(X()) == game; }, 5s, "the game window active");
        return game;
    }
    bool Reported(const std::string& event, const std::string& value) const {
        const std::string events = site->Get("/probe/events").body;
        return events.find("\"event\":\"" + event + "\",\"value\":\"" + value + "\"") != std::string::npos;
    }
    int CountReported(const std::string& event, const std::string& value) const {
        const std::string events = site->Get("/probe/events").body;
        const std::string needle = "\"event\":\"" + event + "\",\"value\":\"" + value + "\"";
        int count = 0;
        for (std::size_t at = events.find(needle); at != std::string::npos; at = events.find(needle, at + 1))
            ++count;
        return count;
    }
    // The window's place and the window manager's full-screen mark, both as expected.
    ::testing::AssertionResult WaitForMode(Window game, const Rect& place, bool fullScreen,
                                           const char* what) {
        ::testing::AssertionResult result = WaitUntil(
            [&] {
                return Geometry(game) == place &&
                       HasNetWmState(X(), game, "_NET_WM_STATE_FULLSCREEN") == fullScreen;
            },
            5s, what);
        if (!result) {
            const Rect now = Geometry(game);
            result << " (at " << now.x << "," << now.y << " " << now.width << "x" << now.height << ", marked "
                   << (HasNetWmState(X(), game, "_NET_WM_STATE_FULLSCREEN") ? "" : "not ") << "full screen)";
        }
        return result;
    }
};

TEST_F(PageRightsTest, APagesFullScreenIsTheWindowsOwnAndF11OrEscapeLeaveBoth) {
    Window game = OpenGamePage("/test/fullscreen.html");
    ASSERT_NE(game, 0u);
    ASSERT_TRUE(WaitForMode(game, Maximised(), false, "maximised at first"));
    const Point middle{Maximised().width / 2, Maximised().height / 2};

    // The page asks; the window goes full screen, marked so, and the page is told it got it.
    input->Click(middle);
    ASSERT_TRUE(WaitUntil([&] { return Reported("change", "in"); }, 5s, "the page in full screen"));
    ASSERT_TRUE(WaitForMode(game, FullScreen(), true, "full screen for the page"));
    recorder->Take("page full screen");

    // Escape, taken by the page's full screen, returns to the mode the page found.
    input->KeyTap(XK_Escape);
    ASSERT_TRUE(WaitUntil([&] { return Reported("change", "out"); }, 5s, "the page out of full screen"));
    ASSERT_TRUE(WaitForMode(game, Maximised(), false, "maximised again after Escape"));

    // Again, and this time F11 leaves both.
    input->Click(middle);
    ASSERT_TRUE(
        WaitUntil([&] { return CountReported("change", "in") == 2; }, 5s, "the page full screen again"));
    ASSERT_TRUE(WaitForMode(game, FullScreen(), true, "full screen for the page again"));
    input->KeyTap(XK_F11);
    ASSERT_TRUE(WaitUntil([&] { return CountReported("change", "out") == 2; }, 5s, "the page left by F11"));
    ASSERT_TRUE(WaitForMode(game, Maximised(), false, "maximised after F11"));

    // F11's own full screen and back still agree with the window manager.
    input->KeyTap(XK_F11);
    ASSERT_TRUE(WaitUntil([&] { return Geometry(game) == FullScreen(); }, 5s, "full screen by F11"));
    input->KeyTap(XK_F11);
    ASSERT_TRUE(WaitForMode(game, Maximised(), false, "maximised by the second F11"));
}

TEST_F(PageRightsTest, ThePagesOwnDialogsTakeTypedTextEnterAndEscape) {
    Window game = OpenGamePage("/test/dialogs.html");
    ASSERT_NE(game, 0u);
    const Point middle{Maximised().width / 2, Maximised().height / 2};
    std::optional<Image> before = recorder->Take("before the prompt");
    ASSERT_TRUE(before);
    input->Click(middle);
    ASSERT_TRUE(WaitUntil([&] { return Reported("asking", "prompt"); }, 5s, "the page asking"));
    // The engine dims the page under its prompt; the prompt's field has the focus once it shows.
    const Point dimmed{middle.x, middle.y / 2};
    ASSERT_TRUE(WaitUntil(
        [&] {
            std::optional<Image> shot = recorder->Take("prompt");
            return shot && !Near(shot->PixelAtRoot(dimmed), before->PixelAtRoot(dimmed), 40);
        },
        5s, "the prompt on screen"));
    input->TypeText("hanshi");
    input->KeyTap(XK_Return);
    ASSERT_TRUE(WaitUntil([&] { return Reported("prompt", "hanshi"); }, 5s, "the typed answer and Enter"));
    input->KeyTap(XK_Escape);
    ASSERT_TRUE(WaitUntil([&] { return Reported("confirm", "false"); }, 5s, "Escape as cancel"));
    EXPECT_TRUE(Viewable(X(), game));
}

TEST_F(PageRightsTest, ASiteBehindHttpAuthenticationIsSignedIntoByKeyboard) {
    // A first page, then the members' area, which asks for a name and a password.
    Window game = 0;
    ASSERT_TRUE(OpenGameAt("/test/link.html?to=" + UrlEncode("/test/members/"), game));
    ASSERT_TRUE(
        WaitUntil([&] { return RequestsFor("/test/members/") > 0; }, 10s, "the members' area asked for"));
    ASSERT_TRUE(WaitUntil([&] { return ActiveWindow(X()) == game; }, 5s, "the game window active"));
    // The engine's sign-in dialog shows over the page, its name field first.
    const Point middle{Maximised().width / 2, Maximised().height / 2};
    std::optional<Image> blank;
    ASSERT_TRUE(WaitUntil(
        [&] {
            blank = recorder->Take("sign-in dialog");
            if (!blank)
                return false;
            // Something other than an empty page is drawn around the middle.
            const Rgb centre = blank->PixelAtRoot(middle);
            for (int dy = -60; dy <= 60; dy += 10)
                if (!Near(blank->PixelAtRoot({middle.x, middle.y + dy}), centre, 8))
                    return true;
            return false;
        },
        10s, "the sign-in dialog"));
    input->TypeText("player");
    input->KeyTap(XK_Tab);
    input->TypeText("hanshi");
    input->KeyTap(XK_Return);
    EXPECT_TRUE(WaitUntil(
        [&] { return site->Get("/probe/external").body.find("/test/members/") != std::string::npos; }, 10s,
        "the members' page signed into"));
}

TEST_F(PageRightsTest, TheWebProcessRunsConfinedAndCannotSeeThePlayersFiles) {
    const std::filesystem::path planted = home.Path() / "data" / "planted-secret.txt";
    std::filesystem::create_directories(planted.parent_path());
    std::ofstream(planted) << "the player's own";
    ASSERT_TRUE(WaitForLoginScreen(Launcher().Pid()));
    std::optional<pid_t> web;
    ASSERT_TRUE(
        WaitUntil([&] { return (web = FindDescendant(Launcher().Pid(), "WebKitWebProces")).has_value(); },
                  10s, "the web process"));
    const std::filesystem::path ownNamespace = "/proc/" + std::to_string(Launcher().Pid()) + "/ns/mnt";
    const std::filesystem::path webNamespace = "/proc/" + std::to_string(*web) + "/ns/mnt";
    EXPECT_NE(std::filesystem::read_symlink(ownNamespace), std::filesystem::read_symlink(webNamespace))
        << "the web process has a mount namespace of its own";
    std::error_code error;
    const std::filesystem::path seen = "/proc/" + std::to_string(*web) + "/root" + planted.string();
    EXPECT_FALSE(std::filesystem::exists(seen, error)) << seen;
    EXPECT_TRUE(std::filesystem::exists(planted));
    // Confined, the page still reads the launcher's external object.
    EXPECT_TRUE(WaitUntil(
        [&] { return site->Get("/probe/external").body.find("\"value\":\"Wibble\"") != std::string::npos; },
        10s, "the external object in the login page"));
    EXPECT_EQ(Launcher().Stderr().find("sandbox"), std::string::npos) << Launcher().Stderr();
}

} // namespace
} // namespace desktop
