// The cleaner's veil run modally, as the game window runs it: its place and layered attributes, the status
// text and its animation, keys that do nothing, the worker's passes in order, closing by itself, and ending
// early while the worker waits for the user-interface thread.
#include "cache/clean_cache_dlg.h"
#include "platform/model/input.h"
#include "platform/win32/win_api.h"
#include "unit/cache_test_support.h"
#include "unit/skin_test_support.h"
#include "unit/user_reports.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using cachetest::Exists;
using cachetest::MakeFile;
using platform::Windows;
using skintest::timedOut;
namespace fs = std::filesystem;

// One removal from the web store, with what the two folders held when it was asked for.
struct Step {
    std::string origin;
    bool cookies;
    bool cookieFileThere;
    bool cacheFileThere;
    bool operator==(const Step&) const = default;
    friend std::ostream& operator<<(std::ostream& out, const Step& step) {
        return out << step.origin << (step.cookies ? " cookies" : " other") << " cookie file "
                   << step.cookieFileThere << " cache file " << step.cacheFileThere;
    }
};

class CleanCacheDlgTest : public skintest::DesktopTest {
protected:
    void SetUp() override {
        DesktopTest::SetUp();
        cookieFolder = temp.root / "data/yunzhan/Cookies";
        cacheFolder = temp.root / "cache/yunzhan/Temporary Internet Files";
    }

    // Runs the dialog modally; once it shows, the action plays the user or the system. The run is ended with
    // timedOut if it does not end within the deadline.
    INT_PTR Run(CCleanCacheDlg& dialog, std::function<void(HWND)> action = {}) {
        bool acted = false;
        if (action)
            display.AnswerDialog(CCleanCacheDlg::templateNumber, [&acted, &action](HWND window) {
                acted = true;
                action(window);
            });
        const skintest::ModalRun run = skintest::DoModalWithin(dialog);
        EXPECT_TRUE(!action || acted) << "the veil ended before the test could act";
        if (!acted)
            display.DropDialogAnswers();
        return run.expired ? timedOut : run.result;
    }

    // The web store holds every answer back until the test gives it.
    void HoldWebStoreAnswers() {
        display.webDataAnswers = [this](std::function<void()> answer) {
            heldAnswers.push_back(std::move(answer));
        };
    }

    cachetest::TemporaryFolder temp;
    cachetest::ScopedEnvironment dataHome{"XDG_DATA_HOME", (temp.root / "data").string()};
    cachetest::ScopedEnvironment cacheHome{"XDG_CACHE_HOME", (temp.root / "cache").string()};
    fs::path cookieFolder;
    fs::path cacheFolder;
    std::vector<std::function<void()>> heldAnswers;
};

TEST_F(CleanCacheDlgTest, EmptyCacheAndMissingFoldersCloseTheVeilRightAfterItOpens) {
    CCleanCacheDlg dialog(nullptr);
    EXPECT_NE(Run(dialog), timedOut);
    EXPECT_EQ(dialog.m_hWnd, nullptr);
}

TEST_F(CleanCacheDlgTest, PassesRunCookieEntriesCookieFolderOtherEntriesCacheFolder) {
    display.webData = {{"a.test", true, true}, {"b.test", false, true}, {"c.test", true, false}};
    MakeFile(cookieFolder / "cookies.sqlite");
    MakeFile(cacheFolder / "WebKitCache/record");
    std::vector<Step> steps;
    // The folders are looked at before the answer: once answered, the worker runs on.
    display.webDataAnswers = [&](const std::function<void()>& answer) {
        const bool cookieFileThere = Exists(cookieFolder / "cookies.sqlite");
        const bool cacheFileThere = Exists(cacheFolder / "WebKitCache/record");
        const std::size_t before = display.webDataRemovals.size();
        answer();
        if (display.webDataRemovals.size() == before)
            return;
        const auto& [origin, cookies] = display.webDataRemovals.back();
        steps.push_back({origin, cookies, cookieFileThere, cacheFileThere});
    };

    CCleanCacheDlg dialog;
    EXPECT_NE(Run(dialog), timedOut);

    const std::vector<Step> expected = {
        {"a.test", true, true, true},
        {"c.test", true, true, true},
        {"a.test", false, false, true},
        {"b.test", false, false, true},
    };
    EXPECT_EQ(steps, expected);
    EXPECT_FALSE(Exists(cacheFolder / "WebKitCache"));
    EXPECT_TRUE(Exists(cookieFolder));
    EXPECT_TRUE(Exists(cacheFolder));
    EXPECT_TRUE(display.webData.empty());
}

TEST_F(CleanCacheDlgTest, VeilHasTheWorkAreasSizeAtTheScreensOriginAsALayeredToolWindow) {
    struct Case {
        const char* taskbar;
        RECT workArea;
    } cases[] = {
        {"bottom", {0, 0, 1280, 760}},
        {"top", {0, 40, 1280, 800}},
        {"left", {60, 0, 1280, 800}},
    };
    HoldWebStoreAnswers();
    for (const Case& test : cases) {
        SCOPED_TRACE(test.taskbar);
        display.workArea = test.workArea;
        CCleanCacheDlg dialog;
        RECT rect{};
        DWORD exStyle = 0;
        platform::LayeredState layered;
        RECT textRect{};
        RECT client{};
        Run(dialog, [&](HWND window) {
            rect = Windows().WindowRect(window);
            client = Windows().ClientRect(window);
            exStyle = Windows().Style(window, GWL_EXSTYLE);
            layered.attributesSet = Windows().Find(window)->layered.attributesSet;
            layered.colorKey = Windows().Find(window)->layered.colorKey;
            layered.alpha = Windows().Find(window)->layered.alpha;
            layered.flags = Windows().Find(window)->layered.flags;
            textRect = Windows().Find(dialog.statusText.m_hWnd)->rect;
            PostMessageW(window, WM_CLOSE, 0, 0);
        });
        EXPECT_EQ(rect, (RECT{0, 0, test.workArea.Width(), test.workArea.Height()}));
        EXPECT_TRUE(exStyle & WS_EX_LAYERED);
        EXPECT_TRUE(exStyle & WS_EX_TOOLWINDOW);
        EXPECT_FALSE(exStyle & WS_EX_APPWINDOW);
        EXPECT_TRUE(layered.attributesSet);
        EXPECT_EQ(layered.colorKey, RGB(255, 0, 0));
        EXPECT_EQ(layered.alpha, 150);
        EXPECT_EQ(layered.flags, LWA_COLORKEY | LWA_ALPHA);
        EXPECT_LE(std::abs((textRect.left + textRect.right) - client.right), 1);
        EXPECT_LE(std::abs((textRect.top + textRect.bottom) - client.bottom), 1);
    }
}

TEST_F(CleanCacheDlgTest, StatusTextCyclesThroughOneTwoAndNoDotsAfterTheTemplateText) {
    HoldWebStoreAnswers();
    CCleanCacheDlg dialog;
    std::vector<std::u16string> texts;
    Run(dialog, [&](HWND window) {
        texts.push_back(dialog.statusText.GetWindowText());
        for (int tick = 0; tick < 4; ++tick) {
            SendMessageW(window, WM_TIMER, 1, 0);
            texts.push_back(dialog.statusText.GetWindowText());
        }
        PostMessageW(window, WM_CLOSE, 0, 0);
    });
    const std::vector<std::u16string> expected = {
        u"缓存清理中，请稍后...", u"缓存清理中,请稍后.", u"缓存清理中,请稍后..",
        u"缓存清理中,请稍后",     u"缓存清理中,请稍后.",
    };
    EXPECT_EQ(texts, expected);
}

TEST_F(CleanCacheDlgTest, VeilIsDarkAndTheStatusTextCyanWithoutABoxOfItsOwn) {
    HoldWebStoreAnswers();
    CCleanCacheDlg dialog;
    platform::CairoSurface composed;
    RECT textRect{};
    Run(dialog, [&](HWND window) {
        SendMessageW(window, WM_TIMER, 1, 0);
        skintest::Settle();
        composed = Windows().Compose(window);
        textRect = Windows().Find(dialog.statusText.m_hWnd)->rect;
        PostMessageW(window, WM_CLOSE, 0, 0);
    });
    ASSERT_TRUE(composed);
    // The veil is black at alpha 150; pixels are premultiplied, so full cyan reads as 150 in green and blue.
    EXPECT_EQ(skintest::PixelAt(composed.get(), 5, 5), 0x96000000u);
    int cyan = 0;
    int other = 0;
    for (int y = textRect.top; y < textRect.bottom; ++y) {
        for (int x = textRect.left; x < textRect.right; ++x) {
            const std::uint32_t pixel = skintest::PixelAt(composed.get(), x, y);
            const int red = skintest::Channel(pixel, 16);
            const int green = skintest::Channel(pixel, 8);
            const int blue = skintest::Channel(pixel, 0);
            if (red == 0 && green > 120 && blue > 120)
                ++cyan;
            else if (red != 0 || green != blue)
                ++other;
        }
    }
    EXPECT_GT(cyan, 10);
    EXPECT_EQ(other, 0);
}

TEST_F(CleanCacheDlgTest, EnterAndEscapeDoNothing) {
    HoldWebStoreAnswers();
    CCleanCacheDlg dialog;
    bool stillShown = false;
    Run(dialog, [&](HWND window) {
        usertest::User().KeyPressed(window, VK_RETURN);
        usertest::User().KeyPressed(window, VK_ESCAPE);
        platform::DispatchPending();
        stillShown = Windows().IsWindow(window) && IsWindowVisible(window);
        PostMessageW(window, WM_CLOSE, 0, 0);
    });
    EXPECT_TRUE(stillShown);
}

// Ended early while the worker waits for the web store on the user-interface thread: the destruction waits
// for the worker without hanging, the worker ends its passes after their first entry, and the store's late
// answers find nobody waiting.
TEST_F(CleanCacheDlgTest, EndingEarlyWhileTheWorkerWaitsStopsItWithoutHanging) {
    struct Case {
        const char* name;
        std::function<void(HWND)> end;
    } cases[] = {
        {"close from the system", [](HWND window) { PostMessageW(window, WM_CLOSE, 0, 0); }},
        {"quit message", [](HWND) { PostQuitMessage(16); }},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        platform::ResetQuit();
        display.webData = {{"a.test", true, true}, {"b.test", true, true}};
        for (const char* name : {"one", "two", "three"}) {
            MakeFile(cookieFolder / name);
            MakeFile(cacheFolder / name);
        }
        HoldWebStoreAnswers();
        {
            auto dialog = std::make_unique<CCleanCacheDlg>();
            EXPECT_NE(Run(*dialog,
                          [&](HWND window) {
                              looptest::RunLoopUntil([&] { return !heldAnswers.empty(); });
                              test.end(window);
                          }),
                      timedOut);
            cachetest::Watchdog watchdog(std::chrono::seconds(10), "destruction of the veil");
            dialog.reset();
        }
        // "." is the first entry of each folder, so a cancelled folder pass deletes nothing.
        for (const char* name : {"one", "two", "three"}) {
            EXPECT_TRUE(Exists(cookieFolder / name)) << name;
            EXPECT_TRUE(Exists(cacheFolder / name)) << name;
        }
        for (std::function<void()>& answer : heldAnswers)
            answer();
        platform::DispatchPending();
        EXPECT_TRUE(display.webDataRemovals.empty());
        display.webDataAnswers = nullptr;
        heldAnswers.clear();
    }
}

} // namespace
