// The game window's modes as the player drives them: buttons, the title-strip double-click, F10 and F11, the
// taskbar; each sequence checked by mode, visibility, window and browser rectangles and the title controls
// shown. Also the hot keys' registration failures.
#include "unit/game_test_support.h"
#include "unit/user_reports.h"

#include <string>
#include <vector>

namespace {

using gametest::GameWindowTest;
using platform::Windows;

// What the player or the page does, not the mode that results: F11 gives full screen from
// maximised and normal, but maximised from full screen. A new act also needs its case in
// GameModesTest::Do.
enum class Act {
    Restore,
    Maximize,
    Minimize,
    FullScreen,
    BossKey,
    DoubleClickStrip,
    DoubleClickTitleImage,
    F10,
    F11,
    DragAway,
    RestoreFromTaskbar,
    PageEntersFullScreen,
    PageLeavesFullScreen,
};

// What a mode looks like on the 1280 x 800 screen with a 1280 x 760 work area.
struct Look {
    int mode;
    RECT window;
    // Relative to the game window, not to the screen: in normal mode the window starts at 140, 30
    // while the browser starts at 0, 30.
    RECT browser;
    std::set<int> titleControls;
};

// The window fills the work area and leaves the bottom 40 pixels of the screen free; the browser
// starts below a title strip of 30 pixels. Control 1011, the restore button, is shown here where
// normal mode shows 1009, the maximise button.
const Look maximized{ModeMaximized,
                     {0, 0, 1280, 760},
                     {0, 30, 1280, 760},
                     {1002, 1001, 1011, 1003, 1004, 1005, 1006, 1007, 1008}};
// Centring gives left (1280 - 1000) / 2 = 140 and top (760 - 700) / 2 = 30. The browser keeps 670
// of the 700 pixels in height.
const Look normal{ModeNormal,
                  {140, 30, 1140, 730}, // 1000 x 700 centred in the work area
                  {0, 30, 1000, 700},
                  {1002, 1001, 1009, 1003, 1004, 1005, 1006, 1007, 1008}};
// Covers the whole screen, beyond the work area, and the browser takes the strip's place, so no
// title control is left showing.
const Look fullScreen{ModeFullScreen, {0, 0, 1280, 800}, {0, 0, 1280, 800}, {}};

class GameModesTest : public GameWindowTest {
protected:
    void SetUp() override {
        GameWindowTest::SetUp();
        // The sizes that the expected looks are worked out from. They have to be set before a test
        // opens the game window, because its layout depends on them.
        display.workArea = {0, 0, 1280, 760};
        display.screenSize = {1280, 800};
    }

    // Performs one act the way it would reach the program: a click, a key or a call from the
    // window system or browser. Nothing here sets the mode directly.
    void Do(Act act) {
        switch (act) {
        case Act::Restore:
            ClickControl(1011);
            break;
        case Act::Maximize:
            ClickControl(1009);
            break;
        case Act::Minimize:
            ClickControl(1003);
            break;
        case Act::FullScreen:
            ClickControl(1004);
            break;
        case Act::BossKey:
            ClickControl(1005);
            break;
        case Act::DoubleClickStrip:
            // Within the 30-pixel strip. The title image is tried at a point of its own below,
            // because a double-click there has to work as well.
            DoubleClick({300, 12});
            break;
        case Act::DoubleClickTitleImage:
            DoubleClick({60, 20});
            break;
        case Act::F10:
            PressHotKey(VK_F10);
            break;
        case Act::F11:
            PressHotKey(VK_F11);
            break;
        case Act::DragAway:
            // Moves the window and leaves its size alone, as dragging does.
            usertest::User().WindowMoved(Window(), {15, 25});
            break;
        case Act::RestoreFromTaskbar:
            usertest::User().WindowMinimized(Window(), false);
            break;
        case Act::PageEntersFullScreen:
            EXPECT_TRUE(Browser()->PageRequestsFullScreen())
                << "the game window takes the page's full screen";
            break;
        case Act::PageLeavesFullScreen:
            Browser()->PageExitsFullScreen();
            break;
        }
        // Lets the work set off by this act finish, so that the next act or check meets the window
        // in its final state.
        Settle();
    }

    // Holds for a hidden or minimised window too, since both keep their mode, rectangles and
    // controls. Whether the window itself can be seen is therefore checked by the caller.
    void ExpectLook(const Look& look) {
        EXPECT_EQ(game->windowMode, look.mode);
        EXPECT_EQ(WindowRect(), look.window);
        EXPECT_EQ(ControlRect(1000), look.browser);
        // This is the browser control's own visibility, which stays on while the game window
        // around it is hidden.
        EXPECT_TRUE(Windows().Find(Control(1000))->Visible());
        EXPECT_EQ(ShownTitleControls(), look.titleControls);
        if (!look.titleControls.empty()) {
            // The layout follows the window's width: close sits 32 pixels from the right edge.
            EXPECT_EQ(ControlRect(1001).left, look.window.Width() - 32);
            // A second control confirms that the row is placed from the right edge: at 1280 wide
            // it starts at 754, at 1000 wide at 474.
            EXPECT_EQ(ControlRect(1008).left, look.window.Width() - 526);
        }
    }
};

TEST_F(GameModesTest, SequencesOfThePlayersActionsEndInTheirMode) {
    struct Case {
        const char* name;
        std::vector<Act> acts;
        // Refers to one of the looks at the top of the file, which outlive the table.
        const Look& look;
        // Visible and minimised are separate: a minimised window still counts as visible, while
        // one hidden by the boss key is neither.
        bool visible;
        bool minimized;
    };
    // The two ways out of full screen differ. F11 always ends maximised, even if the window was
    // normal before, while a page leaving its own full screen returns to the mode it was entered
    // from: normal, F11, F11 gives maximised, but normal, page enters, page leaves gives normal.
    // F11 is ignored while the window is hidden, so F10, F11, F10 ends where it began.
    const Case cases[] = {
        {"shown by the hand-off", {}, maximized, true, false},
        {"restore button", {Act::Restore}, normal, true, false},
        {"restore, then maximise button", {Act::Restore, Act::Maximize}, maximized, true, false},
        {"double-click on the strip", {Act::DoubleClickStrip}, normal, true, false},
        {"double-click on the title image", {Act::DoubleClickTitleImage}, normal, true, false},
        {"two double-clicks on the strip",
         {Act::DoubleClickStrip, Act::DoubleClickStrip},
         maximized,
         true,
         false},
        {"full screen button", {Act::FullScreen}, fullScreen, true, false},
        {"full screen button from normal", {Act::Restore, Act::FullScreen}, fullScreen, true, false},
        {"F11", {Act::F11}, fullScreen, true, false},
        {"F11 twice", {Act::F11, Act::F11}, maximized, true, false},
        {"F11 twice from normal", {Act::Restore, Act::F11, Act::F11}, maximized, true, false},
        {"full screen button from normal, then F11",
         {Act::Restore, Act::FullScreen, Act::F11},
         maximized,
         true,
         false},
        {"F11 while hidden does nothing", {Act::F10, Act::F11}, maximized, false, false},
        {"F11 while hidden, then shown", {Act::F10, Act::F11, Act::F10}, maximized, true, false},
        {"boss key button hides", {Act::BossKey}, maximized, false, false},
        {"boss key button, then F10 shows", {Act::BossKey, Act::F10}, maximized, true, false},
        {"F10 hides normal", {Act::Restore, Act::F10}, normal, false, false},
        {"F10 twice keeps normal", {Act::Restore, Act::F10, Act::F10}, normal, true, false},
        {"F10 twice keeps full screen", {Act::F11, Act::F10, Act::F10}, fullScreen, true, false},
        {"F11 after the boss key in full screen does nothing",
         {Act::F11, Act::F10, Act::F11, Act::F10},
         fullScreen,
         true,
         false},
        {"minimise keeps maximised", {Act::Minimize}, maximized, true, true},
        {"minimise keeps normal", {Act::Restore, Act::Minimize}, normal, true, true},
        {"minimised and restored", {Act::Minimize, Act::RestoreFromTaskbar}, maximized, true, false},
        {"a dragged normal window is centred again after a restore",
         {Act::Restore, Act::DragAway, Act::Minimize, Act::RestoreFromTaskbar},
         normal,
         true,
         false},
        {"the page's full screen", {Act::PageEntersFullScreen}, fullScreen, true, false},
        {"the page leaves its full screen",
         {Act::PageEntersFullScreen, Act::PageLeavesFullScreen},
         maximized,
         true,
         false},
        {"the page leaves its full screen entered from normal",
         {Act::Restore, Act::PageEntersFullScreen, Act::PageLeavesFullScreen},
         normal,
         true,
         false},
        {"F11 leaves the page's full screen", {Act::PageEntersFullScreen, Act::F11}, maximized, true, false},
        {"F11 from normal leaves the page's full screen maximised",
         {Act::Restore, Act::PageEntersFullScreen, Act::F11},
         maximized,
         true,
         false},
        {"the page's full screen within F11's stays full screen when the page leaves",
         {Act::F11, Act::PageEntersFullScreen, Act::PageLeavesFullScreen},
         fullScreen,
         true,
         false},
        {"a page leaving a full screen it never had changes nothing",
         {Act::Restore, Act::PageLeavesFullScreen},
         normal,
         true,
         false},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        // Each case opens a new game window, which starts maximised, and destroys it at the end,
        // so no mode carries over to the next one.
        Open();
        for (Act act : test.acts)
            Do(act);
        EXPECT_EQ(Visible(), test.visible);
        EXPECT_EQ(Minimized(), test.minimized);
        ExpectLook(test.look);
        // The page is full screen exactly while the window is full screen on its behalf.
        EXPECT_EQ(Browser()->pageFullScreen, game->pageFullScreen);
        // Checked in one direction only: full screen can also come from F11 or the button, and
        // then the page's flag is rightly off.
        if (test.look.mode != ModeFullScreen) {
            EXPECT_FALSE(Browser()->pageFullScreen);
        }
        game.reset();
    }
}

TEST_F(GameModesTest, ADraggedNormalWindowStaysWhereItWasDropped) {
    Open();
    Do(Act::Restore);
    Do(Act::DragAway);
    // The drop point plus the kept size: 15 + 1000 = 1015 and 25 + 700 = 725. The position lasts
    // only until a minimise and restore, which centres the window again.
    EXPECT_EQ(WindowRect(), (RECT{15, 25, 1015, 725}));
    EXPECT_EQ(game->windowMode, ModeNormal);
}

TEST_F(GameModesTest, WhileHiddenSizeChangesApplyNoMode) {
    // Create, unlike Open, leaves the window hidden, which is the state this test is about.
    Create();
    // Set directly, so no switch of mode runs. If the move below applied the mode, the window
    // would jump to its centred 1000 x 700.
    game->windowMode = ModeNormal;
    game->MoveWindow(5, 5, 640, 480, TRUE);
    EXPECT_EQ(WindowRect(), (RECT{5, 5, 645, 485}));
    // Button 1011 of the maximised layout is still there although the field says normal: the size
    // change did not lay out the title controls anew.
    EXPECT_EQ(ShownTitleControls(), (std::set<int>{1002, 1001, 1011, 1003, 1004, 1005, 1006, 1007, 1008}));
}

TEST_F(GameModesTest, HotKeysOfOtherIdsDoNothing) {
    Open();
    // The message carries F11's key code but an unknown id, so it shows that the id decides and
    // not the key.
    SendMessageW(Window(), WM_HOTKEY, 1003, MAKELPARAM(0, int(VK_F11)));
    Settle();
    EXPECT_TRUE(Visible());
    ExpectLook(maximized);
}

TEST_F(GameModesTest, HotKeysThatCannotBeHadAreReportedAndNeverFire) {
    using Key = std::pair<UINT, UINT>;
    struct Case {
        const char* name;
        // Keys that are refused at the moment the game asks for them, as when another program has
        // them.
        std::set<Key> heldElsewhere;
        // The boxes expected once the window is up and all answers are in, and below those
        // expected on closing. A key that was refused is reported both times.
        std::vector<std::u16string> registration;
        std::vector<std::u16string> unregistration;
        // Keys a desktop (a portal) answers for later, after the game window is up.
        std::set<Key> boundLater = {};
        std::set<Key> refusedLater = {};
    };
    const Case cases[] = {
        {"both free", {}, {}, {}},
        {"both bound later", {}, {}, {}, {{MOD_NONE, VK_F10}, {MOD_NONE, VK_F11}}},
        {"F10 refused later",
         {},
         {u"RegisterHotKey F10 false"},
         {u"UnregisterHotKey F10 false"},
         {{MOD_NONE, VK_F11}},
         {{MOD_NONE, VK_F10}}},
        {"both refused later",
         {},
         {u"RegisterHotKey F10 false", u"RegisterHotKey F11 false"},
         {u"UnregisterHotKey F10 false", u"UnregisterHotKey F11 false"},
         {},
         {{MOD_NONE, VK_F10}, {MOD_NONE, VK_F11}}},
        {"F10 held", {{MOD_NONE, VK_F10}}, {u"RegisterHotKey F10 false"}, {u"UnregisterHotKey F10 false"}},
        {"F11 held", {{MOD_NONE, VK_F11}}, {u"RegisterHotKey F11 false"}, {u"UnregisterHotKey F11 false"}},
        {"both held",
         {{MOD_NONE, VK_F10}, {MOD_NONE, VK_F11}},
         {u"RegisterHotKey F10 false", u"RegisterHotKey F11 false"},
         {u"UnregisterHotKey F10 false", u"UnregisterHotKey F11 false"}},
    };
    // Returns the boxes shown since the last call and clears them, so the check after closing does
    // not see the registration boxes again.
    auto texts = [this] {
        std::vector<std::u16string> shown;
        for (const auto& box : display.messageBoxes) {
            EXPECT_EQ(box.caption, u"game_dialog_test"); // the program file's name
            EXPECT_EQ(box.type, MB_OK);
            shown.push_back(box.text);
        }
        display.messageBoxes.clear();
        return shown;
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        // The display has to know its answers before Open, because the game asks for its keys
        // while opening.
        display.keysHeldElsewhere = test.heldElsewhere;
        display.keysAnsweredLater = test.boundLater;
        // Keys to be refused later are also left unanswered at first. What tells them from the
        // bound ones is the answer given after Open.
        display.keysAnsweredLater.insert(test.refusedLater.begin(), test.refusedLater.end());
        Open();
        for (const Key& key : test.boundLater)
            display.AnswerHotKey(key.first, key.second, platform::HotKeyGrab::Held);
        for (const Key& key : test.refusedLater)
            display.AnswerHotKey(key.first, key.second, platform::HotKeyGrab::Refused);
        Settle();
        EXPECT_EQ(texts(), test.registration);
        // Refused at once or refused later makes no difference from here on: in both cases the key
        // must have no effect.
        std::set<Key> unheld = test.heldElsewhere;
        unheld.insert(test.refusedLater.begin(), test.refusedLater.end());
        // The window goes on; a key it does not hold does nothing.
        EXPECT_EQ(Windows().Find(Control(1001))->Visible(), true);
        // F11 has to come before F10, because F10 may hide the window and F11 does nothing while
        // it is hidden.
        Do(Act::F11);
        // With F10 alone refused, F11 still gives full screen; with F11 refused, the window stays
        // maximised as it opened.
        EXPECT_EQ(game->windowMode, unheld.count({MOD_NONE, VK_F11}) ? ModeMaximized : ModeFullScreen);
        Do(Act::F10);
        // Still visible means that F10 did nothing, which is right exactly when the key is not
        // held.
        EXPECT_EQ(Visible(), unheld.count({MOD_NONE, VK_F10}) != 0);
        // Closing is where the keys are given back, so the unregistration boxes and the empty set
        // of grabbed keys are checked before the object is destroyed.
        game->OnClose();
        EXPECT_EQ(texts(), test.unregistration);
        EXPECT_TRUE(display.grabbedKeys.empty());
        game.reset();
        display.keysHeldElsewhere.clear();
        display.keysAnsweredLater.clear();
    }
}

// A desktop that binds no system-wide keys (GNOME 43 on Wayland): no box at sign-in, one notice a run that
// leaves the game running, and F10 and F11 work as keys of the game window, before its page sees them.
class OwnWindowKeysTest : public GameModesTest {
protected:
    // `answeredLater`: a portal's later answer; otherwise at once, as without a bus.
    void SignInTwiceOnADesktopWithoutSystemWideKeys(bool answeredLater) {
        using Key = std::pair<UINT, UINT>;
        const std::set<Key> both = {{MOD_NONE, VK_F10}, {MOD_NONE, VK_F11}};
        // The two settings exclude each other: either the display refuses at once, or it leaves
        // both keys open until AnswerHotKey is called below.
        display.noSystemWideKeys = !answeredLater;
        if (answeredLater)
            display.keysAnsweredLater = both;
        // The notices are not cleared between the two sign-ins, so a count of one in the second
        // round proves that it was not repeated.
        for (int signIn = 0; signIn < 2; ++signIn) {
            SCOPED_TRACE("sign-in " + std::to_string(signIn + 1));
            Open();
            for (const Key& key : both)
                if (answeredLater)
                    display.AnswerHotKey(key.first, key.second, platform::HotKeyGrab::OnlyInOwnWindows);
            Settle();
            EXPECT_TRUE(display.messageBoxes.empty()) << "no box the player must answer";
            // An assertion and not an expectation, because front() below needs at least one
            // notice.
            ASSERT_EQ(display.notices.size(), 1u) << "told once a run, at the first sign-in";
            EXPECT_EQ(display.notices.front().text,
                      u"此桌面不支持全局热键：F10（老板键）和 F11（全屏）只在游戏窗口中有效。");

            // The result tells whether the game window took the key; false means that it goes on
            // to the page. F11 is tried first, since F10 hides the window.
            EXPECT_TRUE(usertest::User().OwnWindowHotKey(MOD_NONE, VK_F11)) << "taken before the page";
            Settle();
            EXPECT_EQ(game->windowMode, ModeFullScreen);
            EXPECT_TRUE(usertest::User().OwnWindowHotKey(MOD_NONE, VK_F10));
            Settle();
            EXPECT_FALSE(Visible());
            EXPECT_FALSE(usertest::User().OwnWindowHotKey(MOD_NONE, VK_F5)) << "other keys go to the page";
            // The modifiers must match too: Ctrl+F10 is not the boss key.
            EXPECT_FALSE(usertest::User().OwnWindowHotKey(MOD_CONTROL, VK_F10));
            game->OnClose();
            Settle();
            EXPECT_TRUE(display.messageBoxes.empty()) << "nothing to say at unregistering either";
            game.reset();
        }
    }
};

TEST_F(OwnWindowKeysTest, AtOnce) {
    SignInTwiceOnADesktopWithoutSystemWideKeys(false);
}

TEST_F(OwnWindowKeysTest, AnsweredLaterByThePortal) {
    SignInTwiceOnADesktopWithoutSystemWideKeys(true);
}

// Keys the desktop holds system-wide never come as the window's own: the page keeps them.
TEST_F(GameModesTest, SystemWideHotKeysAreNotTakenFromThePage) {
    // The display grants both keys system-wide here, so the window must not claim them a second
    // time, and there is nothing to notify the player about.
    Open();
    Settle();
    EXPECT_FALSE(usertest::User().OwnWindowHotKey(MOD_NONE, VK_F11));
    EXPECT_FALSE(usertest::User().OwnWindowHotKey(MOD_NONE, VK_F10));
    EXPECT_TRUE(display.notices.empty());
}

// The boss key never strands the player: hidden, the game comes back only by the tray icon or a system-wide
// F10; with neither, it is minimised and the dock and the task bar still show it.
TEST_F(GameModesTest, TheBossKeyHidesOnlyWhereTheTrayOrASystemWideF10BringsTheGameBack) {
    struct Case {
        const char* name;
        bool trayShown;
        bool f10SystemWide;
        bool hidden; // else minimised
    };
    const Case cases[] = {
        {"a tray and F10", true, true, true},
        {"a tray, F10 only in the window", true, false, true},
        {"no tray, F10 system-wide", false, true, true},
        {"neither", false, false, false},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        // Both settings must be in place before Open, as the game asks for its keys there.
        display.trayShown = test.trayShown;
        display.noSystemWideKeys = !test.f10SystemWide;
        Open();
        Settle();
        // Uses the button and not F10, so that the same act is possible in the cases where F10 is
        // not held system-wide.
        Do(Act::BossKey);
        const platform::WindowRecord* record = Windows().Find(Window());
        // Hidden and minimised exclude each other: with neither a tray nor a system-wide F10 the
        // window must stay visible and be minimised, otherwise it must be hidden and not
        // minimised.
        EXPECT_EQ(record->Visible(), !test.hidden);
        EXPECT_EQ(record->minimized, !test.hidden);
        game->OnClose();
        Settle();
        game.reset();
    }
}

} // namespace
