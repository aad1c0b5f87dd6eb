// The game window's initialisation and frame: what it is once created, the title bar's layout for several
// screens, the strip's picture, tool tips, dragging, keys that must not close it and the browser's first
// show.
#include "unit/game_test_support.h"
#include "unit/skin_test_support.h"

#include "platform/controls/controls.h"
#include "platform/win32/gdi.h"
#include "unit/user_reports.h"

#include <vector>

namespace {

using gametest::GameWindowTest;
using platform::Windows;

// Checks the game window's geometry, picture, tool tips, dragging and keyboard against the
// headless display's records. The window takes its size from the work area when it is created, so
// tests that need a certain size set the work area first. Tests of the bare frame stop after
// Create(), those needing a page and a visible window use Open(), and the last test repeats
// Open()'s steps to look in between them. Rectangles of child controls are in client coordinates,
// which is why they can be compared with constants such as this one and used as pointer positions.
constexpr RECT titleImageRect{0, 0, 144, 30};

TEST_F(GameWindowTest, InitialisationLeavesAHiddenMaximisedWindowWithKeysIconAndTitleBar) {
    display.workArea = {0, 0, 1280, 760};
    CGameDialog& dialog = Create();
    const platform::WindowRecord* record = Windows().Find(Window());
    EXPECT_FALSE(record->Visible());
    EXPECT_EQ(dialog.windowMode, ModeMaximized);
    EXPECT_EQ(record->rect, (RECT{0, 0, 1280, 760}));
    EXPECT_EQ(record->text, u"云栈寒石录");
    ASSERT_NE(dialog.appIcon, nullptr);
    EXPECT_EQ(record->bigIcon, dialog.appIcon);
    EXPECT_EQ(record->smallIcon, dialog.appIcon);
    EXPECT_EQ(record->exStyle & (WS_EX_APPWINDOW | WS_EX_TOOLWINDOW), WS_EX_APPWINDOW);
    EXPECT_EQ(record->style & (WS_POPUP | WS_SYSMENU), WS_POPUP | WS_SYSMENU);

    EXPECT_EQ(ControlRect(1000), (RECT{0, 30, 1280, 760}));
    EXPECT_FALSE(Windows().Find(Control(1000))->Visible()) << "the browser waits for its first navigation";
    // 1009 is absent because a maximised window shows the restore button, 1011, in the same place.
    EXPECT_EQ(ShownTitleControls(), (std::set<int>{1002, 1001, 1011, 1003, 1004, 1005, 1006, 1007, 1008}));

    const platform::WindowRecord* image = Windows().Find(Control(gametest::titleImage));
    EXPECT_EQ(image->rect, titleImageRect);
    EXPECT_EQ(image->style & SS_TYPEMASK, SS_BITMAP);
    EXPECT_TRUE(image->style & SS_CENTERIMAGE);

    EXPECT_EQ(display.grabbedKeys, (std::set<std::pair<UINT, UINT>>{{MOD_NONE, VK_F10}, {MOD_NONE, VK_F11}}));
    EXPECT_TRUE(platform::HotKeyHeld(Window(), 1001));
    EXPECT_TRUE(platform::HotKeyHeld(Window(), 1002));
    EXPECT_EQ(display.trayIcons.size(), 1u);
    EXPECT_TRUE(display.messageBoxes.empty());
    EXPECT_NE(dialog.titleBarBitmap.GetSafeHandle(), nullptr);

    ASSERT_NE(dialog.toolTip, nullptr);
    const platform::WindowRecord* tips = Windows().Find(dialog.toolTip->m_hWnd);
    ASSERT_NE(tips, nullptr);
    EXPECT_EQ(tips->className, platform::toolTipClass);
    EXPECT_EQ(tips->owner, Window());
    // Equality with WS_POPUP alone also proves that WS_VISIBLE is off, so the tool tip starts
    // hidden.
    EXPECT_EQ(tips->style, WS_POPUP);
}

TEST_F(GameWindowTest, TheButtonsAreOwnerDrawnAndSizedFromTheirStrips) {
    CGameDialog& dialog = Create();
    struct Case {
        CPngButton& button;
        int id;
        int imageWidth;
    };
    const Case cases[] = {
        {dialog.closeButton, 1001, 30},      {dialog.restoreButton, 1011, 29},
        {dialog.maximizeButton, 1009, 29},   {dialog.minimizeButton, 1003, 29},
        {dialog.fullScreenButton, 1004, 64}, {dialog.bossKeyButton, 1005, 106},
        {dialog.refreshButton, 1007, 82},    {dialog.changeServerButton, 1008, 61},
        {dialog.cleanCacheButton, 1006, 87},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.id);
        EXPECT_EQ(test.button.m_hWnd, Control(test.id));
        EXPECT_EQ(test.button.imageWidth, test.imageWidth);
        EXPECT_EQ(test.button.sliceHeight, 30);
        EXPECT_EQ(Windows().Find(test.button.m_hWnd)->style & BS_TYPEMASK, BS_OWNERDRAW);
    }
    EXPECT_EQ(dialog.gameBrowser.m_hWnd, Control(1000));
}

// Left edges as offsets from the right edge W of the client area, and widths.
struct Placement {
    int id;
    int fromRight;
    int width;
};
// The numbers chain from the right. The close button ends 2 short of the edge (32 - 30), and the
// restore and maximise buttons share one place ending where it starts (61 - 29 = 32). The rest
// follow edge to edge, apart from two gaps: 40 between 1004 and 1003 (194 - 64 = 130 against 90)
// and 2 between 1008 and 1007 (526 - 61 = 465 against 463).
constexpr Placement shippedLayout[] = {
    {1001, 32, 30},   {1011, 61, 29},  {1009, 61, 29},  {1003, 90, 29},  {1004, 194, 64},
    {1005, 298, 104}, {1006, 383, 85}, {1007, 463, 80}, {1008, 526, 61},
};

TEST_F(GameWindowTest, TitleBarIsLaidOutFromTheRightForEveryWorkAreaWidth) {
    // Wide and narrow screens, one narrow enough for the change-server button to cover the title image and
    // one where it starts left of the window.
    for (int width : {1920, 1280, 1024, 800, 600, 500}) {
        SCOPED_TRACE(width);
        display.workArea = {0, 0, width, 700};
        Create();
        // The first pass checks what Create() laid out, the next two what one and two further
        // calls leave. A layout that measured from its own earlier result would drift by then.
        for (int layout = 0; layout < 3; ++layout) {
            for (const Placement& expected : shippedLayout) {
                SCOPED_TRACE(expected.id);
                // At width 600 the change-server button starts at 600 - 526 = 74, over the title
                // image that ends at 144; at 500 it starts at -26 and is not clamped.
                const int left = width - expected.fromRight;
                EXPECT_EQ(ControlRect(expected.id), (RECT{left, 0, left + expected.width, 30}));
            }
            EXPECT_EQ(ControlRect(gametest::titleImage), titleImageRect);
            game->LayoutTitleBar(); // laid out again, nothing moves or shrinks
        }
        game.reset();
    }
}

TEST_F(GameWindowTest, MaximisedWindowSitsAtTheScreenOriginWhateverTheWorkAreaOffset) {
    struct Case {
        const char* taskbar;
        RECT workArea;
    };
    const Case cases[] = {
        {"bottom", {0, 0, 1280, 760}},
        {"left", {60, 0, 1280, 800}},
        {"top", {0, 40, 1280, 800}},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.taskbar);
        display.workArea = test.workArea;
        Create();
        const int width = test.workArea.Width();
        const int height = test.workArea.Height();
        // Only the size of the work area counts. For the left taskbar, 60 to 1280 gives a width of
        // 1220, so the window is 0, 0, 1220, 800 and the close button starts at 1188.
        EXPECT_EQ(WindowRect(), (RECT{0, 0, width, height}));
        EXPECT_EQ(ControlRect(1000), (RECT{0, 30, width, height}));
        EXPECT_EQ(ControlRect(1001).left, width - 32);
        game.reset();
    }
}

TEST_F(GameWindowTest, TitleStripIsTheBitmapStretchedAcrossTheWidth) {
    display.workArea = {0, 0, 1320, 700};
    Open();
    Windows().UpdateNow(Window());
    HBITMAP strip = LoadBitmapW(AfxGetResourceHandle(), 136);
    ASSERT_NE(strip, nullptr);
    BITMAP info;
    GetObjectW(strip, &info);
    ASSERT_EQ(info.bmWidth, 66);
    const platform::CairoSurface picture = Windows().Compose(Window());
    skintest::SaveForViewing(picture.get(), "game-window-maximised");
    // 1320 is 20 times 66: each bitmap column fills 20 window columns in the free middle of the strip.
    for (int x = 160; x < 700; x += 7) {
        for (int y : {0, 14, 29}) {
            // The column is scaled back and the row is not: x = 181 reads bitmap column 9. Alpha
            // is forced to opaque on the bitmap's side, so only the colours decide.
            EXPECT_EQ(skintest::PixelAt(picture.get(), x, y),
                      skintest::PixelAt(strip->surface.get(), x / 20, y) | 0xFF000000u)
                << x << "," << y;
        }
    }
    DeleteObject(strip);
}

TEST_F(GameWindowTest, ToolTipsShowOverTheFourWindowButtonsOnly) {
    Open();
    struct Case {
        int id;
        const char16_t* tip; // none when null
    };
    // The restore button stands where the maximise button would; in the normal mode it is the other way.
    const Case cases[] = {{1011, u"还原"}, {1003, u"最小化"}, {1004, u"按F11进入/退出全屏"},
                          {1001, nullptr}, {1005, nullptr},   {1008, nullptr}};
    for (const Case& test : cases) {
        SCOPED_TRACE(test.id);
        const RECT rect = ControlRect(test.id);
        usertest::User().PointerMoved(Window(), {rect.left + 5, 12});
        if (test.tip) {
            ASSERT_TRUE(looptest::RunLoopUntil([&] { return display.toolTip.tool == Control(test.id); }));
            EXPECT_EQ(display.toolTip.text, test.tip);
        } else {
            // An absent tip can only be shown by waiting. The 700 milliseconds must stay longer
            // than the tip's delay, or the check would pass without proving anything.
            EXPECT_FALSE(looptest::RunLoopUntil([&] { return display.toolTip.tool != nullptr; },
                                                std::chrono::milliseconds(700)));
        }
        usertest::User().PointerMoved(Window(), {300, 200}); // over the browser: any tip goes
        ASSERT_TRUE(looptest::RunLoopUntil([&] { return display.toolTip.tool == nullptr; }));
    }
    // Leaves the maximised mode, so that the fourth button, 1009, takes the restore button's place
    // and can be tried.
    game->ToggleMaximize();
    const RECT maximize = ControlRect(1009);
    usertest::User().PointerMoved(Window(), {maximize.left + 5, 12});
    ASSERT_TRUE(looptest::RunLoopUntil([&] { return display.toolTip.tool == Control(1009); }));
    EXPECT_EQ(display.toolTip.text, u"最大化");
}

TEST_F(GameWindowTest, OnlyTheNormalWindowIsDraggedAndOnlyFromTheStrip) {
    struct Case {
        const char* name;
        bool normal;
        // Fixed client coordinates: the refresh button's row holds only while the normal window's
        // width puts that button under x = 560.
        POINT press;
        bool drags;
    };
    const Case cases[] = {
        {"normal, free strip", true, {300, 10}, true},
        {"normal, title image", true, {40, 20}, true},
        {"normal, refresh button", true, {560, 15}, false},
        {"normal, browser", true, {300, 200}, false},
        {"maximised, free strip", false, {300, 10}, false},
        {"maximised, title image", false, {40, 20}, false},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        Open();
        if (test.normal)
            game->ToggleMaximize();
        const RECT before = WindowRect();
        display.drags.clear();
        Click(test.press);
        if (test.drags) {
            ASSERT_EQ(display.drags.size(), 1u);
            EXPECT_EQ(display.drags[0].window, Window());
            // The window posts its client point; the move starts where the pointer is on the screen.
            EXPECT_EQ(display.drags[0].point, (POINT{before.left + test.press.x, before.top + test.press.y}));
        } else {
            EXPECT_TRUE(display.drags.empty());
        }
        EXPECT_EQ(WindowRect(), before);
        EXPECT_TRUE(Visible());
        game.reset();
    }
}

// A child that records the keys it gets, standing for the focused game page.
class KeyProbe final : public platform::WindowProcedure {
public:
    // Records key presses and still hands every message to the class procedure, so the control
    // behaves as an ordinary static one.
    LRESULT WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) override {
        if (message == WM_KEYDOWN)
            keys.push_back(UINT(wParam));
        return Windows().CallClassProcedure(window, message, wParam, lParam);
    }
    std::vector<UINT> keys;
};

TEST_F(GameWindowTest, EnterAndEscapeReachTheFocusedPageAndNeverCloseTheWindow) {
    for (int mode : {ModeMaximized, ModeNormal, ModeFullScreen}) {
        SCOPED_TRACE(mode);
        Open();
        game->windowMode = mode;
        game->ApplyWindowMode();
        KeyProbe probe;
        platform::CreateParams params;
        params.className = platform::staticClass;
        params.style = WS_CHILD | WS_VISIBLE;
        params.rect = {0, 40, 100, 100};
        params.parentOrOwner = Window();
        params.subclass = &probe;
        HWND page = Windows().Create(params);
        // The keys below are sent to the game window, so focus is what decides that they end up in
        // the child.
        SetFocus(page);
        const RECT before = WindowRect();
        for (UINT key : {VK_RETURN, VK_ESCAPE, VK_RETURN}) {
            usertest::User().KeyPressed(Window(), key);
            Settle();
        }
        // Each key must arrive once and in order. Standard dialog handling would turn Enter and
        // Escape into the OK and Cancel commands, which by default close the window and never
        // reach the page.
        EXPECT_EQ(probe.keys, (std::vector<UINT>{VK_RETURN, VK_ESCAPE, VK_RETURN}));
        ASSERT_TRUE(IsWindow(Window()));
        EXPECT_TRUE(Visible());
        EXPECT_EQ(WindowRect(), before);
        EXPECT_EQ(game->windowMode, mode);
        // The window refers to the probe, a local of this pass, so it must be destroyed before the
        // probe goes out of scope.
        Windows().Destroy(page);
        game.reset();
    }
}

TEST_F(GameWindowTest, BrowserIsShownByItsFirstCompletedNavigationButNotTheWindow) {
    Create();
    VARIANT empty;
    VariantInit(&empty);
    // Done by hand, because Open() would complete the navigation and skip the state checked here.
    game->gameBrowser.Navigate(u"https://localhost:8443/game/?client=1", &empty, &empty, &empty, &empty);
    game->ShowWindow(SW_SHOWNORMAL);
    ASSERT_NE(Browser(), nullptr);
    EXPECT_EQ(Browser()->navigations,
              (std::vector<std::u16string>{u"https://localhost:8443/game/?client=1"}));
    EXPECT_FALSE(Windows().Find(Control(1000))->Visible());
    EXPECT_FALSE(Browser()->visible);

    Browser()->CompleteNavigation();
    EXPECT_TRUE(Windows().Find(Control(1000))->Visible());
    EXPECT_TRUE(Browser()->visible);

    // Hidden by the boss key, a later navigation shows nothing.
    game->ToggleVisibility();
    ASSERT_FALSE(Visible());
    Browser()->PageNavigates(u"https://localhost:8443/game/stage2");
    Browser()->CompleteNavigation();
    EXPECT_FALSE(Visible());
    // Visible() is the control's own flag, so it stays on while its parent is hidden and the page
    // returns together with the window.
    EXPECT_TRUE(Windows().Find(Control(1000))->Visible());
}

} // namespace
