/*
 * Checks the login window and the web panel that lies over it as a pair: their place, how they
 * move, hide and minimise together, and how the login page appears. The fixture fixes the work
 * area, installs the control manager and creates the login window directly, without a modal loop,
 * so each test can send messages and read the result at once. The window makes the panel itself,
 * but the fixture has to delete it. The last test stands apart and checks the address match that
 * recognises the game page.
 */
#include "headless_fixture.h"

#include "app/login_app.h"
#include "browser/custom_occ_manager.h"
#include "login/login_active_dlg.h"
#include "login/login_dlg.h"
#include "platform/model/input.h"
#include "platform/resources/resource_table.h"
#include "platform/support/text.h"
#include "platform/win32/win_api.h"
#include "unit/user_reports.h"

#include <cmath>

namespace {

using platform::Windows;

class LoginWindowTest : public HeadlessTest {
protected:
    void SetUp() override {
        HeadlessTest::SetUp();
        // This size gives whole numbers for the centred place: (1280 - 980) / 2 = 150 and (760 -
        // 668) / 2 = 46.
        display.workArea = {0, 0, 1280, 760};
        AfxEnableControlContainer(&occManager);
    }
    void TearDown() override {
        // The application deletes the web panel the login window made; the login object does not.
        if (login) {
            // The panel goes while its login window still exists, and the pointer is cleared so
            // that nothing reaches the deleted panel during the reset below.
            delete login->webPanel;
            login->webPanel = nullptr;
        }
        login.reset();
        HeadlessTest::TearDown();
    }

    // Creates the login window as the program's main window, the way its modal run would.
    CLoginDlg& StartLogin() {
        login = std::make_unique<CLoginDlg>();
        // Set before Create, so code that asks for the main window during creation already finds
        // the login window.
        app.m_pMainWnd = login.get();
        EXPECT_TRUE(login->Create(102, nullptr));
        return *login;
    }

    // Members are destroyed in reverse order, so the control manager outlives the application
    // object and the login window.
    CCustomOccManager occManager;
    CLoginApp app;
    std::unique_ptr<CLoginDlg> login;
};

TEST_F(LoginWindowTest, StartsAt980By668CentredInTheWorkAreaWithThePanelExactlyOverIt) {
    CLoginDlg& window = StartLogin();
    // The checks below go through the panel, so the test stops if it was not made.
    ASSERT_NE(window.webPanel, nullptr);
    const RECT expected{150, 46, 150 + 980, 46 + 668};
    EXPECT_EQ(Windows().WindowRect(window.m_hWnd), expected);
    EXPECT_EQ(Windows().WindowRect(window.webPanel->m_hWnd), expected);
    EXPECT_TRUE(window.IsWindowVisible());
    EXPECT_TRUE(window.webPanel->IsWindowVisible());
    const platform::WindowRecord* record = Windows().Find(window.m_hWnd);
    EXPECT_EQ(record->text, u"云栈寒石录");
    EXPECT_NE(record->bigIcon, nullptr);
    EXPECT_EQ(record->bigIcon, record->smallIcon);
    EXPECT_TRUE(record->exStyle & WS_EX_LAYERED);
    EXPECT_TRUE(record->layered.perPixel) << "the artwork is shown with per-pixel alpha";
    EXPECT_EQ(Windows().Find(window.webPanel->m_hWnd)->owner, window.m_hWnd);
    EXPECT_FALSE(window.loginLeads);
}

TEST_F(LoginWindowTest, WithoutTheArtworkKeepsTheTemplatePlaceAndIsNotLayered) {
    // Empty data stands in for the artwork. It has to be in place before the window is created,
    // since that is when the picture decides size, place and layering.
    platform::OverrideResource(platform::ResourceType::Png, 155, {});
    CLoginDlg& window = StartLogin();
    const RECT rect = Windows().WindowRect(window.m_hWnd);
    EXPECT_EQ(rect.left, 0);
    EXPECT_EQ(rect.top, 0);
    const SIZE base = platform::DialogBaseUnits(u"MS Shell Dlg", 9, 0, false);
    // Dialog templates measure width in quarters and height in eighths of the font's base units.
    // The login template is 561 by 386 such units, so its pixel size depends on the font and is
    // computed here instead of written down.
    EXPECT_EQ(rect.Width(), std::lround(561.0 * base.cx / 4));
    EXPECT_EQ(rect.Height(), std::lround(386.0 * base.cy / 8));
    EXPECT_FALSE(Windows().Find(window.m_hWnd)->exStyle & WS_EX_LAYERED);
    const RECT panel = Windows().WindowRect(window.webPanel->m_hWnd);
    EXPECT_EQ(panel.Width(), std::lround(387.0 * base.cx / 4)) << "the panel keeps its own template's size";
}

TEST_F(LoginWindowTest, TheWindowTheMouseIsOverLeadsAndTheOtherFollowsWithoutEcho) {
    CLoginDlg& window = StartLogin();
    CLoginActiveDlg& panel = *window.webPanel;
    // The artwork's frame: the panel is transparent there, so the login window is hit.
    Windows().Send(window.m_hWnd, WM_NCHITTEST, 0, MAKELPARAM(160, 60));
    EXPECT_TRUE(window.loginLeads);
    usertest::User().WindowMoved(window.m_hWnd, {200, 100});
    // The size stays 980 by 668, so a corner at (200, 100) puts the opposite one at (1180, 768).
    // Checking the leader as well shows that the follower's move did not push it again.
    EXPECT_EQ(Windows().WindowRect(panel.m_hWnd), (RECT{200, 100, 1180, 768}));
    EXPECT_EQ(Windows().WindowRect(window.m_hWnd), (RECT{200, 100, 1180, 768}));

    // HTCAPTION makes the system treat the panel's surface as a title bar, so the player can drag
    // it. The same hit test hands the lead to the panel.
    EXPECT_EQ(Windows().Send(panel.m_hWnd, WM_NCHITTEST, 0, MAKELPARAM(500, 300)), HTCAPTION);
    EXPECT_FALSE(window.loginLeads);
    // Now the roles are reversed: the panel moves to (20, 30) and the login window must land on
    // the same rectangle, ending at (1000, 698).
    usertest::User().WindowMoved(panel.m_hWnd, {20, 30});
    EXPECT_EQ(Windows().WindowRect(window.m_hWnd), (RECT{20, 30, 1000, 698}));
    EXPECT_EQ(Windows().WindowRect(panel.m_hWnd), (RECT{20, 30, 1000, 698}));
}

TEST_F(LoginWindowTest, HidingAndShowingTheLoginWindowTakesThePanelAlong) {
    CLoginDlg& window = StartLogin();
    window.ShowWindow(SW_HIDE);
    EXPECT_FALSE(window.webPanel->IsWindowVisible());
    window.ShowWindow(SW_SHOWNORMAL);
    EXPECT_TRUE(window.webPanel->IsWindowVisible());
}

TEST_F(LoginWindowTest, EnterAndEscapeNeverCloseOrHideEitherWindow) {
    CLoginDlg& window = StartLogin();
    // All four pairs of window and key are tried on the same windows, and both must still be
    // visible after each key.
    for (HWND target : {window.m_hWnd, window.webPanel->m_hWnd}) {
        for (UINT key : {VK_RETURN, VK_ESCAPE}) {
            usertest::User().KeyPressed(target, key);
            EXPECT_TRUE(window.IsWindowVisible());
            EXPECT_TRUE(window.webPanel->IsWindowVisible());
        }
    }
}

TEST_F(LoginWindowTest, TheMinimiseButtonMinimisesBothAndRestoringBringsBothBackInPlace) {
    CLoginDlg& window = StartLogin();
    const RECT before = Windows().WindowRect(window.m_hWnd);
    // The command goes to the panel, which holds the button, yet it is the login window that
    // becomes iconic. The panel is hidden, not minimised.
    window.webPanel->SendMessage(WM_COMMAND, 1006, 0);
    EXPECT_TRUE(window.IsIconic());
    EXPECT_FALSE(window.webPanel->IsWindowVisible());
    usertest::User().WindowMinimized(window.m_hWnd, false);
    EXPECT_FALSE(window.IsIconic());
    EXPECT_TRUE(window.webPanel->IsWindowVisible());
    // The panel is compared with the login window's earlier place, as the two rectangles must
    // coincide.
    EXPECT_EQ(Windows().WindowRect(window.webPanel->m_hWnd), before);
}

TEST_F(LoginWindowTest, TheLoginPageLoadsHiddenAndShowsAtItsFirstCompletedNavigation) {
    CLoginDlg& window = StartLogin();
    HWND browser = window.webPanel->browser.m_hWnd;
    platform::FakeBrowser* page = display.BrowserFor(browser);
    ASSERT_NE(page, nullptr);
    // Comparing the whole list also proves that the page was requested exactly once.
    EXPECT_EQ(page->navigations, (std::vector<std::u16string>{u"https://localhost:8443/hsr/index.php"}));
    // The browser area is (270, 141) to (901, 585) within the panel, moved here by the panel's
    // screen corner (150, 46).
    EXPECT_EQ(Windows().WindowRect(browser), (RECT{150 + 270, 46 + 141, 150 + 901, 46 + 585}));
    EXPECT_FALSE(IsWindowVisible(browser));
    page->CompleteNavigation();
    EXPECT_TRUE(IsWindowVisible(browser));
}

TEST_F(LoginWindowTest, TheButtonsSitAtTheirPixelPlaces) {
    CLoginDlg& window = StartLogin();
    HWND panel = window.webPanel->m_hWnd;
    // These rectangles are relative to the panel, not the screen: 24 by 24 pixels for minimise and
    // 28 by 28 for close.
    EXPECT_EQ(Windows().Find(window.webPanel->minimizeButton.m_hWnd)->rect, (RECT{859, 90, 883, 114}));
    EXPECT_EQ(Windows().Find(window.webPanel->closeButton.m_hWnd)->rect, (RECT{901, 82, 929, 110}));
    EXPECT_EQ(Windows().Find(panel)->layered.colorKey, RGB(255, 255, 0));
}

TEST_F(LoginWindowTest, ThePanelIsSeeThroughWhereItShowsItsKeyColourAndOpaqueOverItsButtons) {
    CLoginDlg& window = StartLogin();
    Settle();
    // The lookup below uses operator[], which would insert an empty entry for a window that was
    // never presented, so its presence is checked first.
    ASSERT_TRUE(display.presented.count(window.webPanel->m_hWnd));
    cairo_surface_t* panel = display.presented[window.webPanel->m_hWnd].get();
    // Cairo needs a flush before the pixels are read directly, or pending drawing could be missed.
    cairo_surface_flush(panel);
    auto alphaAt = [&](int x, int y) {
        // The stride counts bytes, so the row is found on a byte pointer and only then read as
        // 32-bit pixels. Alpha sits in the top eight bits.
        const unsigned char* row =
            cairo_image_surface_get_data(panel) + y * cairo_image_surface_get_stride(panel);
        return reinterpret_cast<const std::uint32_t*>(row)[x] >> 24;
    };
    EXPECT_EQ(alphaAt(490, 40), 0u) << "the artwork's title band shows through";
    EXPECT_EQ(alphaAt(100, 600), 0u);
    // The close button covers x 901 to 928 and y 82 to 109, so (915, 96) is its centre.
    EXPECT_EQ(alphaAt(915, 96), 255u) << "the close button is drawn";
}

TEST(GameAddressCatch, FindsClientEqualsOneExactlyAnywhereInTheAddress) {
    struct Case {
        const char16_t* address;
        bool caught;
    };
    // The match is a plain, case-sensitive search for "client=1" with nothing decoded. So
    // "client=10" and "xclient=1" are caught, while "Client=1", "client%3D1" and a form with
    // spaces are not.
    const Case cases[] = {
        {u"https://h/game/?server=5&client=1", true},
        {u"https://h/game/?client=10", true},
        {u"https://h/game/?xclient=1", true},
        {u"https://h/game/#client=1", true},
        {u"https://h/client=1/play", true},
        {u"https://h/game/?Client=1", false},
        {u"https://h/game/?client%3D1", false},
        {u"https://h/game/?client = 1", false},
        {u"", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CLoginActiveDlg::IsGameAddress(c.address), c.caught) << platform::Utf16ToUtf8(c.address);
}

} // namespace
