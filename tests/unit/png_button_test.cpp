// The image button on the headless display: the slice drawn in each state, hover and leave, presses and
// double-clicks, the hand cursor, sizing and raising by its strip, failures, and drawing without allocation.
#include "skin/png_button.h"

#include "framework/gdi_objects.h"
#include "platform/model/input.h"
#include "platform/win32/module.h"
#include "platform/win32/win_api.h"
#include "unit/loop_test_support.h"
#include "unit/skin_test_support.h"
#include "unit/user_reports.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>
#include <vector>

namespace {

// Atomic, because the replaced operators serve every thread of the program. Counting is switched
// on only around the call being measured.
std::atomic<bool> countingAllocations{false};
std::atomic<long> allocations{0};

} // namespace

// Every allocation of the program goes through here, so a test can count those made by one call. The
// replacements pair malloc with free, which the compiler cannot see through the inlined defaults.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void* operator new(std::size_t size) {
    if (countingAllocations)
        ++allocations;
    // malloc may return null for a size of zero, but operator new must return a valid pointer, so
    // at least one byte is requested.
    if (void* memory = std::malloc(size ? size : 1))
        return memory;
    throw std::bad_alloc();
}
// The nothrow form reports failure by returning null, so malloc's result is passed on unchanged.
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    if (countingAllocations)
        ++allocations;
    return std::malloc(size ? size : 1);
}
// The array forms forward to the single-object forms, so an array allocation is counted once.
void* operator new[](std::size_t size) {
    return operator new(size);
}
void* operator new[](std::size_t size, const std::nothrow_t& tag) noexcept {
    return operator new(size, tag);
}
void operator delete(void* memory) noexcept {
    std::free(memory);
}
void operator delete(void* memory, const std::nothrow_t&) noexcept {
    std::free(memory);
}
void operator delete[](void* memory) noexcept {
    std::free(memory);
}
// The sized forms need replacing too, since the compiler may call them for a known size. The size
// is ignored because free does not need it.
void operator delete[](void* memory, std::size_t) noexcept {
    std::free(memory);
}
void operator delete(void* memory, std::size_t) noexcept {
    std::free(memory);
}

namespace {

using looptest::RunLoopUntil;
using platform::Windows;
using skintest::PixelAt;
using skintest::Settle;
using skintest::ShownSlice;

constexpr COLORREF hostColor = RGB(10, 40, 90);
// The host colour as a surface pixel: opaque alpha, then 10, 40 and 90 as 0A, 28 and 5A. A
// COLORREF keeps red in its lowest byte, so the two constants differ in layout and cannot be
// compared directly.
constexpr std::uint32_t hostPixel = 0xFF0A285A;
constexpr int okStrip = 175;
constexpr int cancelStrip = 176;
// A strip is 104 pixels high and holds its pictures one above the other, 26 pixels each: slice 0
// is normal, 1 is hover and 2 is pressed.
constexpr int sliceHeight = 26;

// A top-level window holding buttons as a dialog does: it paints itself one plain colour, reflects
// WM_DRAWITEM to the buttons' objects and records the commands they send.
class ButtonHost : public CWnd {
public:
    ButtonHost() {
        platform::CreateParams params;
        params.className = platform::dialogClass;
        params.style = WS_POPUP | WS_VISIBLE;
        // The host covers 400 by 160 pixels, which leaves room beside the buttons for moving the
        // pointer off them.
        params.rect = {100, 100, 500, 260};
        CreateWindowFor(params);
    }

    // A push button as a dialog template makes it, bound to its object as data exchange binds it.
    HWND AddButton(CPngButton& button, int id, RECT rect) {
        // The control exists before the object is attached to it, so the button has to set itself
        // up when it is subclassed and not when the window is created.
        HWND control = AddControl(id, rect);
        button.SubclassWindow(control);
        return control;
    }
    // The extra style is merged into the button type. BS_PUSHBUTTON is zero, so passing
    // BS_OWNERDRAW gives a plain owner-drawn button.
    HWND AddControl(int id, RECT rect, DWORD extraStyle = 0) {
        platform::CreateParams params;
        params.className = platform::buttonClass;
        params.text = u"Button1";
        params.style = WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON | extraStyle;
        params.rect = rect;
        params.parentOrOwner = m_hWnd;
        params.controlId = id;
        return Windows().Create(params);
    }

    // The whole wParam is recorded, with the control id in its low word and the notification code
    // in its high word. The message is then handed on, so the base class still does its normal
    // work.
    LRESULT WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) override {
        if (message == WM_COMMAND)
            commands.push_back(wParam);
        return CWnd::WindowProc(window, message, wParam, lParam);
    }
    const MessageMap& GetMessageMap() const override {
        // The map is built once and linked to the base class's map, which handles whatever is not
        // listed here.
        static const MessageMap map(&CWnd::GetMessageMap(), {OnWmPaint(&ButtonHost::OnPaint)});
        return map;
    }

    std::vector<HWND> Children() const { return Windows().Find(m_hWnd)->children; }
    std::vector<WPARAM> commands;

private:
    void OnPaint() {
        CPaintDC dc(this);
        RECT client;
        GetClientRect(&client);
        CBrush brush;
        // The fill covers the whole client area, so a pixel of this colour at a button's place
        // means that the button drew nothing there.
        brush.CreateSolidBrush(hostColor);
        FillRect(dc.m_hDC, &client, brush);
    }
};

class PngButtonTest : public skintest::DesktopTest {
protected:
    void SetUp() override {
        DesktopTest::SetUp();
        okPicture = skintest::DecodePngResource(okStrip);
        ASSERT_TRUE(okPicture);
        // The test tells the slices apart by their pixels, so they must differ.
        for (int a = 0; a < 3; ++a)
            for (int b = a + 1; b < 3; ++b)
                ASSERT_NE(SliceIn(okPicture.get(), a), SliceIn(okPicture.get(), b));
    }

    // The strip serves as both the shown surface and the reference. Two slices with the same
    // pixels would give the same answer, which SetUp rules out.
    static int SliceIn(cairo_surface_t* strip, int slice) {
        return ShownSlice(strip, {0, slice * sliceHeight}, strip, sliceHeight);
    }

    // The slice the host shows at the button's place, or -1.
    int Shown(HWND button) {
        // The host is composed together with its children, so the result is what the player would
        // see and not just the button's own surface.
        platform::CairoSurface composed = Windows().Compose(host.m_hWnd);
        const RECT rect = Windows().Find(button)->rect;
        return ShownSlice(composed.get(), {rect.left, rect.top}, okPicture.get(), sliceHeight);
    }

    // A button bound to control 1008 at (10, 10) with the OK strip.
    void AddOkButton(CPngButton& button, RECT rect = {10, 10, 60, 30}) {
        // The object must be bound before SetPng, which resizes and raises the button's window.
        // Settling then lets the first drawing finish before a test looks.
        host.AddButton(button, 1008, rect);
        button.StartGdiplus();
        button.SetPng(okStrip);
        Settle();
    }

    static POINT Inside(HWND button) {
        // A child's rectangle is relative to its parent, so the point can be used directly as a
        // point of the host.
        const RECT rect = Windows().Find(button)->rect;
        return {rect.left + 5, rect.top + 5};
    }

    // Presses and releases the left button at a point of the host; the time tells a double-click apart.
    void Click(POINT point, std::uint32_t time) {
        // Both reports go to the host window with a host point, so the button gets its input
        // through hit testing, as with a real mouse.
        usertest::User().ButtonPressed(host.m_hWnd, point, platform::MouseButton::Left, time);
        usertest::User().ButtonReleased(host.m_hWnd, point, platform::MouseButton::Left);
    }

    platform::CairoSurface okPicture;
    ButtonHost host;
};

TEST_F(PngButtonTest, BindingMakesTheButtonOwnerDrawn) {
    CPngButton button;
    HWND window = host.AddButton(button, 1008, {10, 10, 60, 30});
    // The control was created as a push button, so the change to owner-drawn comes from the
    // binding. Only the type bits are compared, as the other style bits stay.
    EXPECT_EQ(Windows().Find(window)->style & BS_TYPEMASK, BS_OWNERDRAW);
    // Binding loads no picture and starts no GDI+. Those wait for SetPng and StartGdiplus.
    EXPECT_EQ(button.image, nullptr);
    EXPECT_EQ(button.graphics, nullptr);
    EXPECT_EQ(button.gdiplusToken, 0u);
    EXPECT_FALSE(button.tracking);
    EXPECT_FALSE(button.hover);
    EXPECT_EQ(button.imageWidth, 0);
    EXPECT_EQ(button.sliceHeight, 0);
}

TEST_F(PngButtonTest, SetPngSizesTheButtonToOneSliceAndRaisesIt) {
    CPngButton first;
    CPngButton second;
    HWND firstWindow = host.AddButton(first, 1008, {10, 10, 60, 30});
    HWND secondWindow = host.AddButton(second, 1009, {30, 12, 80, 32});
    ASSERT_EQ(host.Children(), (std::vector<HWND>{firstWindow, secondWindow}));

    // The child list runs from bottom to top. The second button is already on top, so raising it
    // changes nothing, while raising the first one swaps the two.
    second.SetPng(cancelStrip);
    EXPECT_EQ(host.Children(), (std::vector<HWND>{firstWindow, secondWindow}));
    first.SetPng(okStrip);
    EXPECT_EQ(host.Children(), (std::vector<HWND>{secondWindow, firstWindow}));

    // The corner stays and the size becomes 74 by 26, replacing the template's 50 by 20: 10 + 74 =
    // 84 and 10 + 26 = 36.
    EXPECT_EQ(Windows().Find(firstWindow)->rect, (RECT{10, 10, 84, 36}));
    EXPECT_EQ(Windows().Find(secondWindow)->rect, (RECT{30, 12, 104, 38}));
    EXPECT_EQ(first.imageWidth, 74);
    EXPECT_EQ(first.imageHeight, 104);
    // One slice is a quarter of the strip's height: 104 / 4 = 26.
    EXPECT_EQ(first.sliceHeight, 26);
    EXPECT_NE(first.graphics, nullptr);
}

TEST_F(PngButtonTest, MissingStripKeepsTemplateSizeAndPlaceAndDrawsNothing) {
    CPngButton first;
    CPngButton missing;
    HWND firstWindow = host.AddButton(first, 1008, {10, 10, 60, 30});
    HWND missingWindow = host.AddButton(missing, 1009, {100, 50, 150, 70});
    first.SetPng(okStrip);
    // No resource has this number, so SetPng must leave the button alone. In particular it does
    // not raise it, which is why the first button ends up on top below.
    missing.SetPng(4242);
    Settle();

    EXPECT_EQ(missing.image, nullptr);
    EXPECT_EQ(missing.graphics, nullptr);
    EXPECT_EQ(Windows().Find(missingWindow)->rect, (RECT{100, 50, 150, 70}));
    EXPECT_EQ(host.Children(), (std::vector<HWND>{missingWindow, firstWindow}));
    // Nothing drawn and nothing erased: the host shows through the whole button window.
    platform::CairoSurface composed = Windows().Compose(host.m_hWnd);
    for (int y = 50; y < 70; ++y)
        for (int x = 100; x < 150; ++x)
            ASSERT_EQ(PixelAt(composed.get(), x, y), hostPixel) << x << "," << y;
}

TEST_F(PngButtonTest, StripThatDoesNotDecodeShrinksTheButtonToNothing) {
    const std::vector<std::uint8_t> notAPicture{'n', 'o', 't', ' ', 'a', ' ', 'P', 'N', 'G'};
    // The resource exists but holds no picture. That takes another path than a missing resource:
    // the image object is made, but its size is zero.
    platform::OverrideResource(platform::ResourceType::Png, 9001, notAPicture);
    CPngButton broken;
    CPngButton other;
    HWND brokenWindow = host.AddButton(broken, 1008, {10, 10, 60, 30});
    HWND otherWindow = host.AddButton(other, 1009, {100, 50, 150, 70});
    broken.SetPng(9001);
    Settle();
    // The override is global to the process, so it is undone before later tests can load
    // resources.
    platform::RestoreResources();

    EXPECT_NE(broken.image, nullptr);
    EXPECT_EQ(broken.imageWidth, 0);
    EXPECT_EQ(broken.sliceHeight, 0);
    // The button is still sized to its slice, here 0 by 0, so it collapses onto its corner (10,
    // 10). It is raised as well, unlike a button whose resource is missing.
    EXPECT_EQ(Windows().Find(brokenWindow)->rect, (RECT{10, 10, 10, 10}));
    EXPECT_EQ(host.Children(), (std::vector<HWND>{otherWindow, brokenWindow}));
}

TEST_F(PngButtonTest, ShowsTheNormalSliceAtRest) {
    CPngButton button;
    AddOkButton(button);
    EXPECT_EQ(Shown(button.m_hWnd), 0);
    skintest::SaveForViewing(Windows().Compose(host.m_hWnd).get(), "png-button-normal");
}

TEST_F(PngButtonTest, HoverShowsTheHoverSliceAndLeavingTheNormalOne) {
    CPngButton button;
    AddOkButton(button);

    // The first move only starts tracking. Hover is set by a later notification, which needs the
    // loop to run, so the normal slice must still show here.
    usertest::User().PointerMoved(host.m_hWnd, Inside(button.m_hWnd));
    EXPECT_TRUE(button.tracking);
    EXPECT_FALSE(button.hover);
    Windows().UpdateNow(host.m_hWnd);
    EXPECT_EQ(Shown(button.m_hWnd), 0);

    // The button asks to hear of hover after 1 ms of rest, far sooner than the system's default of 400 ms.
    ASSERT_TRUE(RunLoopUntil([&] { return bool(button.hover); }, std::chrono::milliseconds(200)));
    Settle();
    EXPECT_EQ(Shown(button.m_hWnd), 1);
    skintest::SaveForViewing(Windows().Compose(host.m_hWnd).get(), "png-button-hover");

    // The point (300, 120) is inside the host but off the button, so the pointer leaves the button
    // without leaving the program's window.
    usertest::User().PointerMoved(host.m_hWnd, {300, 120});
    ASSERT_TRUE(RunLoopUntil([&] { return !button.tracking; }));
    Settle();
    EXPECT_FALSE(button.hover);
    EXPECT_EQ(Shown(button.m_hWnd), 0);

    // Coming back asks for hover again.
    usertest::User().PointerMoved(host.m_hWnd, Inside(button.m_hWnd));
    ASSERT_TRUE(RunLoopUntil([&] { return bool(button.hover); }));
    Settle();
    EXPECT_EQ(Shown(button.m_hWnd), 1);
}

TEST_F(PngButtonTest, PressShowsThePressedSliceThenTheHoverStateDecides) {
    struct Case {
        const char* name;
        bool hoverBeforePress;
        int afterRelease;
    };
    // A press can arrive before the hover notification. The button then returns to the normal
    // slice on release, not to the hover slice, as the press itself does not count as hovering.
    const Case cases[] = {
        {"press before the hover notification", false, 0},
        {"press while hovering", true, 1},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        CPngButton button;
        AddOkButton(button);
        // The host is shared by both cases, so the commands of the previous one have to go.
        host.commands.clear();
        const POINT point = Inside(button.m_hWnd);
        usertest::User().PointerMoved(host.m_hWnd, point);
        if (test.hoverBeforePress) {
            ASSERT_TRUE(RunLoopUntil([&] { return bool(button.hover); }));
            Settle();
        }

        usertest::User().ButtonPressed(host.m_hWnd, point, platform::MouseButton::Left, 1000);
        Windows().UpdateNow(host.m_hWnd);
        // The press must not change the hover flag. The pressed slice comes from the selected
        // state alone and wins over hover.
        EXPECT_EQ(bool(button.hover), test.hoverBeforePress);
        EXPECT_EQ(Shown(button.m_hWnd), 2);
        if (test.hoverBeforePress)
            skintest::SaveForViewing(Windows().Compose(host.m_hWnd).get(), "png-button-pressed");

        usertest::User().ButtonReleased(host.m_hWnd, point, platform::MouseButton::Left);
        Windows().UpdateNow(host.m_hWnd);
        EXPECT_EQ(Shown(button.m_hWnd), test.afterRelease);
        // Comparing the whole list shows that one press and release gives exactly one click.
        EXPECT_EQ(host.commands, (std::vector<WPARAM>{MAKEWPARAM(1008, BN_CLICKED)}));

        // In the first case the hover notification arrives only now and still takes effect after
        // the click.
        ASSERT_TRUE(RunLoopUntil([&] { return bool(button.hover); }));
        Settle();
        EXPECT_EQ(Shown(button.m_hWnd), 1);
        // The next case adds a new button with the same id at the same place, so this window must
        // be gone by then.
        button.DestroyWindow();
        Settle();
    }
}

TEST_F(PngButtonTest, DoubleClickGivesTwoClicks) {
    CPngButton button;
    AddOkButton(button);
    // A plain owner-drawn button beside it shows that the input is a double-click.
    HWND plain = host.AddControl(1010, {200, 10, 250, 30}, BS_OWNERDRAW);
    struct Case {
        const char* name;
        HWND window;
        std::vector<WPARAM> commands;
    };
    // The same input gives the plain button a click and a double-click notice, while the image
    // button reports two clicks, so fast repeated presses are not lost.
    const Case cases[] = {
        {"image button", button.m_hWnd, {MAKEWPARAM(1008, BN_CLICKED), MAKEWPARAM(1008, BN_CLICKED)}},
        {"plain owner-drawn button",
         plain,
         {MAKEWPARAM(1010, BN_CLICKED), MAKEWPARAM(1010, BN_DOUBLECLICKED)}},
    };
    std::uint32_t time = 5000;
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        host.commands.clear();
        const POINT point = Inside(test.window);
        Click(point, time);
        Click(point, time + 150);
        // The two clicks of a case are 150 ms apart, close enough for a double-click. Ten seconds
        // between the cases, 5150 to 15000, keep the second case from being joined to the first.
        time += 10000;
        EXPECT_EQ(host.commands, test.commands);
    }
}

TEST_F(PngButtonTest, ItemStatesOtherThanSelectedDoNotChangeTheLook) {
    CPngButton button;
    AddOkButton(button);
    struct Case {
        const char* name;
        UINT itemState;
        BOOL hover;
        int slice;
    };
    // Selected wins over hover, and hover wins over normal. Disabled, focus and default have no
    // effect, alone or combined.
    const Case cases[] = {
        {"plain", 0, FALSE, 0},
        {"disabled", ODS_DISABLED, FALSE, 0},
        {"focused", ODS_FOCUS, FALSE, 0},
        {"default", ODS_DEFAULT, FALSE, 0},
        {"disabled, focused and default", ODS_DISABLED | ODS_FOCUS | ODS_DEFAULT, FALSE, 0},
        {"hovered", 0, TRUE, 1},
        {"hovered and focused", ODS_FOCUS, TRUE, 1},
        {"selected", ODS_SELECTED, FALSE, 2},
        {"selected while hovered", ODS_SELECTED, TRUE, 2},
        {"selected and disabled", ODS_SELECTED | ODS_DISABLED, FALSE, 2},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        // Each case starts from a blank button, so what shows was drawn by this case.
        platform::CairoContext clear(cairo_create(Windows().Find(button.m_hWnd)->surface.get()));
        cairo_set_operator(clear.get(), CAIRO_OPERATOR_CLEAR);
        cairo_paint(clear.get());
        clear.reset();
        // With the button's surface cleared, the host's plain colour shows through and matches no
        // slice, which gives -1.
        ASSERT_EQ(Shown(button.m_hWnd), -1);

        // The flag is set directly, so the case needs neither a pointer nor the loop's timing.
        button.hover = test.hover;
        DRAWITEMSTRUCT item;
        item.CtlType = ODT_BUTTON;
        item.CtlID = 1008;
        item.itemState = test.itemState;
        item.hwndItem = button.m_hWnd;
        item.rcItem = {0, 0, 74, 26};
        // The message goes to the host, the control's parent, which reflects it to the button
        // object. This is the same route a real repaint takes.
        host.SendMessage(WM_DRAWITEM, 1008, LPARAM(&item));
        // The whole window is the slice, so any focus rectangle or caption would show as a difference.
        EXPECT_EQ(Shown(button.m_hWnd), test.slice);
    }
}

TEST_F(PngButtonTest, DisabledAndFocusedButtonsLookNormal) {
    CPngButton button;
    AddOkButton(button);
    SetFocus(button.m_hWnd);
    // The style bit is set directly and the button is then invalidated, since the change of style
    // must be followed by a repaint for the picture to be worth checking.
    SetWindowLongW(button.m_hWnd, GWL_STYLE, LONG(GetWindowLongW(button.m_hWnd, GWL_STYLE) | WS_DISABLED));
    button.Invalidate(TRUE);
    Settle();
    EXPECT_EQ(Shown(button.m_hWnd), 0);
}

TEST_F(PngButtonTest, HandCursorOverTheWholeButtonWindow) {
    CPngButton button;
    AddOkButton(button);
    // Wider than its picture, as in the confirmation dialog.
    button.MoveWindow(10, 10, 256, 26);
    struct Case {
        const char* name;
        POINT point;
        platform::CursorShape cursor;
    };
    // The window spans x 10 to 265 and y 10 to 35, while the 74-pixel picture ends at x 83. So
    // (200, 30) lies beside the picture but in the window, and (265, 35) is its last pixel.
    const Case cases[] = {
        {"over the picture", {20, 20}, platform::CursorShape::Hand},
        {"over the window right of the picture", {200, 30}, platform::CursorShape::Hand},
        {"over the last column of the window", {265, 35}, platform::CursorShape::Hand},
        {"over the host", {300, 100}, platform::CursorShape::Arrow},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        // The cursor starts as the opposite of the expected one, so a match can only come from the
        // move that follows.
        display.cursor = test.cursor == platform::CursorShape::Hand ? platform::CursorShape::Arrow
                                                                    : platform::CursorShape::Hand;
        usertest::User().PointerMoved(host.m_hWnd, test.point);
        EXPECT_EQ(display.cursor, test.cursor);
    }
    // Whatever the hit-test code.
    display.cursor = platform::CursorShape::Arrow;
    EXPECT_EQ(
        button.SendMessage(WM_SETCURSOR, WPARAM(button.m_hWnd), MAKELPARAM(int(HTBORDER), int(WM_MOUSEMOVE))),
        TRUE);
    EXPECT_EQ(display.cursor, platform::CursorShape::Hand);
}

TEST_F(PngButtonTest, EraseIsRefused) {
    CPngButton button;
    AddOkButton(button);
    HDC dc = GetDC(button.m_hWnd);
    // TRUE tells the system that erasing has been dealt with, so no background is painted over the
    // slice. The check below confirms that the picture survives.
    EXPECT_EQ(button.SendMessage(WM_ERASEBKGND, WPARAM(dc), 0), TRUE);
    ReleaseDC(button.m_hWnd, dc);
    EXPECT_EQ(Shown(button.m_hWnd), 0);
}

TEST_F(PngButtonTest, GdiplusStartupFailureIsReportedOncePerButtonAndTheButtonsGoOn) {
    platform::SetGdiplusStartupFails(true);
    CPngButton first;
    CPngButton second;
    host.AddButton(first, 1008, {10, 10, 60, 30});
    host.AddButton(second, 1009, {100, 10, 150, 30});
    first.StartGdiplus();
    first.SetPng(okStrip);
    second.StartGdiplus();
    second.SetPng(cancelStrip);
    Settle();

    // One box for each of the two buttons shows that the message comes from StartGdiplus and that
    // SetPng does not repeat it.
    ASSERT_EQ(display.messageBoxes.size(), 2u);
    for (const auto& shown : display.messageBoxes) {
        EXPECT_EQ(shown.owner, nullptr);
        EXPECT_EQ(shown.text, u"Initialize GDI+ library failed");
        EXPECT_EQ(shown.caption, u"Error");
        EXPECT_EQ(shown.type, MB_ICONERROR);
    }
    // The strip is still decoded and drawn, so a failed startup costs the player a message but not
    // the button.
    EXPECT_EQ(Shown(first.m_hWnd), 0);
}

TEST_F(PngButtonTest, EachButtonHoldsItsOwnToken) {
    CPngButton first;
    CPngButton second;
    // Neither button is bound to a window, so starting GDI+ does not depend on one.
    first.StartGdiplus();
    second.StartGdiplus();
    EXPECT_TRUE(display.messageBoxes.empty());
    EXPECT_NE(first.gdiplusToken, 0u);
    EXPECT_NE(second.gdiplusToken, 0u);
    EXPECT_NE(first.gdiplusToken, second.gdiplusToken);
}

TEST_F(PngButtonTest, DrawingAllocatesNothing) {
    CPngButton button;
    AddOkButton(button);
    button.hover = TRUE;
    DRAWITEMSTRUCT item;
    item.CtlType = ODT_BUTTON;
    item.CtlID = 1008;
    item.hwndItem = button.m_hWnd;
    item.rcItem = {0, 0, 74, 26};
    // An uncounted first draw, so that anything set up on first use is already there when the
    // counting starts.
    host.SendMessage(WM_DRAWITEM, 1008, LPARAM(&item));
    ASSERT_EQ(Shown(button.m_hWnd), 1);

    // The counter sees an allocation when there is one.
    allocations = 0;
    countingAllocations = true;
    auto probe = std::make_unique<int>(1);
    // Counting stops before the assertion, because the test framework may allocate memory of its
    // own.
    countingAllocations = false;
    ASSERT_EQ(allocations, 1);

    // The state changes from hover to pressed, so the counted draw has to produce a different
    // picture. Slice 2 at the end proves that it really drew and did not merely skip the work.
    item.itemState = ODS_SELECTED;
    allocations = 0;
    countingAllocations = true;
    host.SendMessage(WM_DRAWITEM, 1008, LPARAM(&item));
    countingAllocations = false;
    EXPECT_EQ(allocations, 0);
    EXPECT_EQ(Shown(button.m_hWnd), 2);
}

} // namespace
