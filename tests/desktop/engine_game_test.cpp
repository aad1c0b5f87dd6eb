// A game built on a real engine (three.js, Debian's package) played as a player plays it: the keys from the
// first moment and after every way back, a view drawn again after a pointer lock and a hide, and a cache
// clean that keeps the saved best score.
#include "launcher_fixture.h"
#include "screen_checks.h"

#include <X11/keysym.h>

namespace desktop {
namespace {

constexpr char enginePage[] = "/engine/";
constexpr char engineFile[] = "/engine/three.min.js";

class EngineGameTest : public LauncherTest {
protected:
    // Signs in to the engine's page and waits until its scene is running.
    ::testing::AssertionResult OpenEngineGame(Window& game) {
        if (auto opened = OpenGameAt(enginePage, game); !opened)
            return opened;
        return WaitUntil([&] { return Events().find("\"event\":\"renderer\"") != std::string::npos; }, 20s,
                         "the engine's scene running");
    }
    std::string Events() const { return site->Get("/probe/events").body; }
    int KeysSeen(const std::string& key) const {
        const std::string body = site->Get("/probe/keys").body;
        const std::string needle = "\"key\":\"" + key + "\"";
        int seen = 0;
        for (std::size_t at = body.find(needle); at != std::string::npos; at = body.find(needle, at + 1))
            ++seen;
        return seen;
    }
    // Taps a key, without any click before it, and waits until the page has had it.
    ::testing::AssertionResult PageGetsKey(KeySym key, const std::string& name) {
        const int before = KeysSeen(name);
        input->KeyTap(key);
        return WaitUntil([&] { return KeysSeen(name) > before; }, 5s, "the page's keydown of " + name);
    }
    bool PageSaid(const std::string& event, const std::string& value) const {
        return Events().find("\"event\":\"" + event + "\",\"value\":\"" + value + "\"") != std::string::npos;
    }
    // The page's area of a maximised game window: below the title bar.
    Rect PageArea(Window game) const {
        const Rect window = Geometry(game);
        return {window.x, window.y + titleBarHeight, window.width, window.height - titleBarHeight};
    }
    // The scene on screen: sky above, floor below, not a flat fill or a stale frame's blank.
    static bool SceneDrawn(const Image& page) {
        const Rgb sky = page.PixelAt(page.Width() / 2, page.Height() / 8);
        const Rgb floor = page.PixelAt(page.Width() / 2, page.Height() * 7 / 8);
        return sky.b > sky.r + 40 && floor.g > floor.r + 30 && floor.g > floor.b;
    }
    static int PixelsChanged(const Image& before, const Image& after) {
        int changed = 0;
        for (int y = 0; y < before.Height(); y += 4)
            for (int x = 0; x < before.Width(); x += 4)
                changed += !Near(before.PixelAt(x, y), after.PixelAt(x, y), 8);
        return changed;
    }
    // Until the window manager has given the keyboard to another window, the server drops every key, hot
    // keys too.
    ::testing::AssertionResult HideWithF10(Window game) {
        input->KeyTap(XK_F10);
        return WaitUntil([&] { return !Viewable(X(), game) && FocusedWindow(X()) != None; }, 5s,
                         "hidden by F10, the keyboard elsewhere");
    }
    ::testing::AssertionResult ShownAndActive(Window game) {
        // The window manager names the active window and gives it the keyboard in two steps: a key is only
        // the page's once the window has the X input focus.
        return WaitUntil(
            [&] { return Viewable(X(), game) && ActiveWindow(X()) == game && FocusWithin(X(), game); }, 5s,
            "the game window shown, active and with the keyboard");
    }
};

TEST_F(EngineGameTest, TheGamePageHasTheKeysFromTheFirstMomentAndAfterEveryWayBack) {
    Window game = 0;
    ASSERT_TRUE(OpenEngineGame(game));
    ASSERT_TRUE(ShownAndActive(game));
    EXPECT_TRUE(PageGetsKey(XK_Right, "ArrowRight")) << "right after sign-in";
    // The game talks to its server: each step goes there and back over a WebSocket.
    EXPECT_TRUE(WaitUntil([&] { return PageSaid("echo", "step 1"); }, 10s, "the first step echoed"))
        << Events();

    ASSERT_TRUE(HideWithF10(game));
    input->KeyTap(XK_F10);
    ASSERT_TRUE(ShownAndActive(game));
    EXPECT_TRUE(PageGetsKey(XK_Left, "ArrowLeft")) << "after F10 twice";
    EXPECT_TRUE(WaitUntil([&] { return PageSaid("echo", "step 2"); }, 10s, "a step echoed after F10 twice"))
        << Events();

    ClickButton(TitleButtonCentre(Geometry(game), Maximised().width, minimizeButton));
    ASSERT_TRUE(WaitUntil([&] { return !Viewable(X(), game); }, 5s, "minimised"));
    RequestActivate(game);
    ASSERT_TRUE(ShownAndActive(game));
    EXPECT_TRUE(PageGetsKey(XK_Up, "ArrowUp")) << "after a minimise and the taskbar";
    recorder->Take("engine game with its keys");
}

// The engine made the view's window a native one for the lock; on the software path such a view stayed one
// flat colour after its window was unmapped and mapped again, or kept its last frame.
TEST_F(EngineGameTest, AfterAPointerLockAndTheBossKeyTwiceTheSceneIsDrawnAndFollowsTheKeys) {
    Window game = 0;
    ASSERT_TRUE(OpenEngineGame(game));
    ASSERT_TRUE(ShownAndActive(game));
    const Rect page = PageArea(game);
    input->Click({page.x + page.width / 2, page.y + page.height / 2});
    ASSERT_TRUE(WaitUntil([&] { return PageSaid("pointerlock", "locked"); }, 5s, "the pointer locked"));
    input->KeyTap(XK_Escape);
    ASSERT_TRUE(WaitUntil([&] { return PageSaid("pointerlock", "unlocked"); }, 5s, "the lock left"));

    ASSERT_TRUE(HideWithF10(game));
    input->KeyTap(XK_F10);
    ASSERT_TRUE(ShownAndActive(game));
    std::optional<Image> shown;
    EXPECT_TRUE(WaitUntil(
        [&] {
            shown = GrabArea(X(), page);
            return shown && SceneDrawn(*shown);
        },
        5s, "the scene drawn again"));
    ASSERT_TRUE(shown);
    recorder->Take("scene after a lock and F10 twice");

    for (int step = 0; step < 4; ++step)
        ASSERT_TRUE(PageGetsKey(XK_Right, "ArrowRight"));
    EXPECT_TRUE(WaitUntil(
        [&] {
            std::optional<Image> now = GrabArea(X(), page);
            return now && SceneDrawn(*now) && PixelsChanged(*shown, *now) > 20;
        },
        5s, "the scene drawn as the player walks"));
    recorder->Take("scene after four steps");
}

TEST_F(EngineGameTest, CleaningTheCacheKeepsTheSavedBestScoreAndFetchesTheGameFilesAgain) {
    Window game = 0;
    ASSERT_TRUE(OpenEngineGame(game));
    ASSERT_TRUE(ShownAndActive(game));
    for (int step = 0; step < 3; ++step)
        ASSERT_TRUE(PageGetsKey(XK_Right, "ArrowRight"));
    ASSERT_TRUE(WaitUntil([&] { return Events().find("\"best\":3") != std::string::npos; }, 10s,
                          "the best score 3 stored in local storage and IndexedDB"))
        << Events();
    const std::size_t fetchesBefore = RequestRecords(engineFile).size();
    const std::size_t pagesBefore = RequestRecords(enginePage).size();

    const pid_t pid = Launcher().Pid();
    ClickButton(TitleButtonCentre(Geometry(game), Maximised().width, cleanCacheButton));
    ASSERT_TRUE(WaitUntil([&] { return CleanerVeil(pid).has_value(); }, 5s, "the cleaner's veil"));
    ASSERT_TRUE(WaitUntil([&] { return !CleanerVeil(pid); }, 20s, "the cleaner done"));
    ClickButton(TitleButtonCentre(Geometry(game), Maximised().width, refreshButton));
    ASSERT_TRUE(WaitUntil([&] { return RequestRecords(enginePage).size() > pagesBefore; }, 10s,
                          "the game page loaded again"));
    EXPECT_NE(RequestRecords(enginePage).back().find("\"cookie\":false"), std::string::npos)
        << "the clean removed the cookies: " << RequestRecords(enginePage).back();

    // The saves are still there for the page that loads again.
    EXPECT_TRUE(WaitUntil(
        [&] {
            return Events().find("\"event\":\"saved\",\"value\":\"\",\"local\":3,\"indexed\":3") !=
                   std::string::npos;
        },
        15s, "the page finding its best score 3 in both stores"))
        << Events();
    // The engine's file came whole from the server again, not from a cache that checked it.
    const std::vector<std::string> fetches = RequestRecords(engineFile);
    ASSERT_GT(fetches.size(), fetchesBefore) << "the engine fetched again";
    EXPECT_NE(fetches[fetchesBefore].find("\"conditional\":false"), std::string::npos)
        << fetches[fetchesBefore];
}

} // namespace
} // namespace desktop
