/*
 * Drives the window model through Win32-style calls and through User(), which reports input and
 * window manager actions, then checks the messages, window tree and pixels that result. MakeWindow
 * attaches a Recorder to each window; it logs what arrives, answers or paints as the test asks,
 * and leaves the rest to the default procedure. Painting tests call Settle before they look at a
 * window's own surface, the presented frame or what Compose returns.
 */
#include "headless_fixture.h"

#include "platform/model/input.h"
#include "platform/win32/default_procedure.h"
#include "platform/win32/gdi.h"
#include "platform/win32/layered.h"
#include "platform/win32/win_api.h"
#include "unit/user_reports.h"

#include <cstdint>
#include <functional>
#include <set>
#include <thread>
#include <vector>

namespace {

using platform::Windows;

// Records every message a window receives, and answers some of them.
class Recorder final : public platform::WindowProcedure {
public:
    // Windows that outlive their recorder answer with their class behaviour again.
    ~Recorder() override {
        // A recorder is local to its test and can go before its windows do. Each one still alive
        // and still using this recorder gets its procedure taken back, or its next message would
        // reach a destroyed object. Handles of destroyed windows are skipped.
        for (HWND window : seen)
            if (Windows().Find(window) && Windows().Find(window)->procedure == this)
                Windows().SetProcedure(window, nullptr);
    }
    LRESULT WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) override {
        // Kept apart from the log because tests clear the log, while the destructor needs every
        // window that ever sent something here.
        seen.insert(window);
        log.push_back({window, message, wParam, lParam});
        // Runs before the answer is given, so a test can change or destroy the window between the
        // question and the answer.
        if (message == WM_NCHITTEST && whenAsked)
            whenAsked(window);
        if (message == WM_NCHITTEST && hitTest)
            return *hitTest;
        if (message == WM_PAINT && paint)
            paint(window);
        return platform::DefaultWindowProcedure(window, message, wParam, lParam);
    }
    std::vector<UINT> Messages() const {
        std::vector<UINT> messages;
        for (const MSG& entry : log)
            messages.push_back(entry.message);
        return messages;
    }
    int Count(UINT message) const {
        int count = 0;
        for (const MSG& entry : log)
            count += entry.message == message;
        return count;
    }
    std::vector<MSG> log;
    std::set<HWND> seen;
    std::optional<LRESULT> hitTest;
    std::function<void(HWND)> whenAsked; // runs as the window is asked what a point hits
    std::function<void(HWND)> paint;
};

// With WS_CHILD in the style, owner is the parent and rect is relative to it; otherwise it is the
// owning window. The rectangle holds edges, not sizes: {10, 10, 50, 50} is 40 by 40.
HWND MakeWindow(Recorder& recorder, RECT rect, DWORD style = WS_POPUP, HWND owner = nullptr, int id = 0) {
    platform::CreateParams params;
    params.style = style;
    params.rect = rect;
    params.parentOrOwner = owner;
    params.controlId = id;
    params.subclass = &recorder;
    return Windows().Create(params);
}

class WindowModelTest : public HeadlessTest {};

TEST_F(WindowModelTest, MovingAndSizingSendMoveThenSizeBeforeTheCallReturns) {
    Recorder recorder;
    HWND window = MakeWindow(recorder, {0, 0, 100, 100});
    // Drops whatever creation logged, so the comparison below sees the move alone.
    recorder.log.clear();
    MoveWindow(window, 10, 20, 300, 200, TRUE);
    EXPECT_EQ(recorder.Messages(), (std::vector<UINT>{WM_MOVE, WM_SIZE}));
    // WM_MOVE packs x into the low word and y into the high one; WM_SIZE packs width and height
    // the same way.
    EXPECT_EQ(GET_X_LPARAM(recorder.log[0].lParam), 10);
    EXPECT_EQ(GET_Y_LPARAM(recorder.log[0].lParam), 20);
    EXPECT_EQ(LOWORD(recorder.log[1].lParam), 300);
    EXPECT_EQ(HIWORD(recorder.log[1].lParam), 200);
    recorder.log.clear();
    MoveWindow(window, 10, 20, 300, 200, TRUE);
    EXPECT_EQ(recorder.Count(WM_MOVE) + recorder.Count(WM_SIZE), 0) << "an unchanged rectangle sends nothing";
}

TEST_F(WindowModelTest, ShowingAndHidingSendShowWindowOnlyOnChange) {
    Recorder recorder;
    HWND window = MakeWindow(recorder, {0, 0, 10, 10});
    ShowWindow(window, SW_SHOWNORMAL);
    ShowWindow(window, SW_SHOW);
    ShowWindow(window, SW_HIDE);
    ShowWindow(window, SW_HIDE);
    // Four calls but two changes: the first show and the first hide. The second of each finds
    // nothing to do.
    ASSERT_EQ(recorder.Count(WM_SHOWWINDOW), 2);
    EXPECT_FALSE(IsWindowVisible(window));
}

TEST_F(WindowModelTest, MinimisingAnOwnerHidesWhatItOwnsAndRestoringShowsItAgain) {
    Recorder ownerRecorder;
    Recorder ownedRecorder;
    HWND owner = MakeWindow(ownerRecorder, {0, 0, 50, 50}, WS_POPUP | WS_VISIBLE);
    HWND owned = MakeWindow(ownedRecorder, {0, 0, 50, 50}, WS_POPUP | WS_VISIBLE, owner);
    ShowWindow(owner, SW_MINIMIZE);
    EXPECT_TRUE(IsIconic(owner));
    EXPECT_FALSE(IsWindowVisible(owned));
    // The one message counted dates from creation with WS_VISIBLE.
    EXPECT_EQ(ownerRecorder.Count(WM_SHOWWINDOW), 1)
        << "minimising changes no visibility of the owner itself";
    // The restore comes as the window manager's report, not as a ShowWindow call, and must bring
    // back the owned window just the same.
    usertest::User().WindowMinimized(owner, false);
    EXPECT_FALSE(IsIconic(owner));
    EXPECT_TRUE(IsWindowVisible(owned));
    EXPECT_EQ(ownerRecorder.log.back().message, WM_SIZE);
    EXPECT_EQ(ownerRecorder.log.back().wParam, SIZE_RESTORED);
}

TEST_F(WindowModelTest, DestroyingAnOwnerDestroysOwnedWindowsAndChildren) {
    Recorder ownerRecorder;
    Recorder ownedRecorder;
    Recorder childRecorder;
    HWND owner = MakeWindow(ownerRecorder, {0, 0, 50, 50});
    HWND owned = MakeWindow(ownedRecorder, {0, 0, 50, 50}, WS_POPUP, owner);
    // A child of the owned window, so the destruction has to pass through two kinds of link: from
    // owner to owned, then from parent to child.
    HWND child = MakeWindow(childRecorder, {0, 0, 5, 5}, WS_CHILD, owned, 7);
    DestroyWindow(owner);
    EXPECT_FALSE(IsWindow(owner));
    EXPECT_FALSE(IsWindow(owned));
    EXPECT_FALSE(IsWindow(child));
    EXPECT_EQ(ownedRecorder.Count(WM_DESTROY), 1);
    EXPECT_EQ(childRecorder.Count(WM_NCDESTROY), 1);
}

TEST_F(WindowModelTest, HandleTopRaisesAChildAboveItsSiblings) {
    Recorder parentRecorder;
    Recorder first;
    Recorder second;
    HWND parent = MakeWindow(parentRecorder, {0, 0, 50, 50});
    HWND a = MakeWindow(first, {0, 0, 5, 5}, WS_CHILD, parent, 1);
    HWND b = MakeWindow(second, {0, 0, 5, 5}, WS_CHILD, parent, 2);
    // SWP_NOMOVE makes the call ignore the two zeros, so only the size changes, to 9 by 9, along
    // with the place in the stack.
    SetWindowPos(a, HWND_TOP, 0, 0, 9, 9, SWP_NOMOVE);
    // The list runs from bottom to top: a was made first and lay below b, and now comes last.
    EXPECT_EQ(Windows().Find(parent)->children, (std::vector<HWND>{b, a}));
    EXPECT_EQ(Windows().WindowRect(a), (RECT{0, 0, 9, 9}));
}

TEST_F(WindowModelTest, MessagesPostedFromAnotherThreadArriveInOrderOnTheLoop) {
    Recorder recorder;
    HWND window = MakeWindow(recorder, {0, 0, 5, 5});
    std::thread poster([window] {
        for (int i = 0; i < 100; ++i)
            PostMessageW(window, WM_USER + 1, WPARAM(i), 0);
    });
    // The main thread waits here without running its loop, so all 100 messages are queued before
    // the first one is delivered.
    poster.join();
    ASSERT_TRUE(looptest::RunLoopUntil([&] { return recorder.Count(WM_USER + 1) == 100; }));
    int expected = 0;
    for (const MSG& entry : recorder.log) {
        if (entry.message == WM_USER + 1) {
            // Each message carries its number from 0 to 99, so one out of order shows up at its
            // own place.
            EXPECT_EQ(entry.wParam, WPARAM(expected++));
        }
    }
}

TEST_F(WindowModelTest, AQuitMessageEndsEveryNestedLoopInnermostFirstWithItsExitCode) {
    std::vector<std::string> ended;
    bool nested = false;
    // The callback waits until a loop runs, so the quit comes once the nested loop is already
    // turning.
    g_idle_add(
        [](gpointer) {
            PostQuitMessage(16);
            return G_SOURCE_REMOVE;
        },
        nullptr);
    // The outer condition starts the inner loop on its first call. Both conditions keep returning
    // true, so only the quit can end either loop: the inner one returns and is noted, then the
    // outer one ends as well.
    platform::RunModalLoop([&] {
        if (!nested) {
            nested = true;
            platform::RunModalLoop([] { return true; });
            ended.push_back("inner");
        }
        return true;
    });
    ended.push_back("outer");
    EXPECT_EQ(ended, (std::vector<std::string>{"inner", "outer"}));
    EXPECT_TRUE(platform::QuitRequested());
    EXPECT_EQ(platform::QuitExitCode(), 16);
}

TEST_F(WindowModelTest, TimersTickUntilKilledAndDieWithTheirWindow) {
    Recorder recorder;
    HWND window = MakeWindow(recorder, {0, 0, 5, 5});
    SetTimer(window, 3, 1, nullptr);
    ASSERT_TRUE(looptest::RunLoopUntil([&] { return recorder.Count(WM_TIMER) >= 3; }));
    // The timer is still ticking here and is never killed by hand; destroying the window has to
    // remove it.
    DestroyWindow(window);
    EXPECT_FALSE(platform::HasTimer(window, 3));
}

TEST_F(WindowModelTest, APressGoesToTheTopmostChildThatDoesNotAnswerTransparent) {
    Recorder parentRecorder;
    Recorder below;
    Recorder transparent;
    HWND parent = MakeWindow(parentRecorder, {100, 100, 200, 200}, WS_POPUP | WS_VISIBLE);
    MakeWindow(below, {10, 10, 50, 50}, WS_CHILD | WS_VISIBLE, parent, 1);
    // Made second, this child lies on top and covers the pressed point, so it is asked first and
    // passes the press on to the one below.
    transparent.hitTest = HTTRANSPARENT;
    MakeWindow(transparent, {0, 0, 60, 60}, WS_CHILD | WS_VISIBLE, parent, 2);
    usertest::User().ButtonPressed(parent, {20, 30}, platform::MouseButton::Left, 1000);
    ASSERT_EQ(below.Count(WM_LBUTTONDOWN), 1);
    EXPECT_EQ(transparent.Count(WM_LBUTTONDOWN), 0);
    const auto& press = below.log.back();
    // The press at (20, 30) in the parent lands in a child whose corner is at (10, 10), which
    // gives (10, 20).
    EXPECT_EQ(GET_X_LPARAM(press.lParam), 10) << "points arrive in the target's client coordinates";
    EXPECT_EQ(GET_Y_LPARAM(press.lParam), 20);
}

TEST_F(WindowModelTest, AWindowDestroyedWhileAPressIsPlacedTakesThePressWithIt) {
    Recorder parentRecorder;
    Recorder below;
    Recorder top;
    HWND parent = MakeWindow(parentRecorder, {100, 100, 200, 200}, WS_POPUP | WS_VISIBLE);
    MakeWindow(below, {0, 0, 60, 60}, WS_CHILD | WS_VISIBLE, parent, 1);
    MakeWindow(top, {0, 0, 60, 60}, WS_CHILD | WS_VISIBLE, parent, 2);
    top.hitTest = HTTRANSPARENT;
    // The top child is asked first, and its answer would send the search on to the child below. By
    // then the parent and both children are destroyed, so the search must stop without delivering
    // anything.
    top.whenAsked = [parent](HWND) { Windows().Destroy(parent); };
    usertest::User().ButtonPressed(parent, {20, 30}, platform::MouseButton::Left, 1000);
    EXPECT_FALSE(IsWindow(parent));
    EXPECT_EQ(below.Count(WM_LBUTTONDOWN) + parentRecorder.Count(WM_LBUTTONDOWN), 0);
}

TEST_F(WindowModelTest, ACaptionHitStartsTheWindowManagersMoveInsteadOfAPress) {
    Recorder recorder;
    recorder.hitTest = HTCAPTION;
    HWND window = MakeWindow(recorder, {100, 100, 200, 200}, WS_POPUP | WS_VISIBLE);
    usertest::User().ButtonPressed(window, {5, 6}, platform::MouseButton::Left, 1000);
    EXPECT_EQ(recorder.Count(WM_LBUTTONDOWN), 0);
    ASSERT_EQ(display.drags.size(), 1u);
    EXPECT_EQ(display.drags[0].window, window);
    // The drag is given in screen coordinates: the point (5, 6) plus the window's corner (100,
    // 100).
    EXPECT_EQ(display.drags[0].point, (POINT{105, 106}));
}

TEST_F(WindowModelTest, TwoPressesWithinThePlayersDoubleClickSettingMakeADoubleClick) {
    struct Case {
        platform::DoubleClickLimits setting;
        std::uint32_t secondTime;
        POINT secondPoint;
        bool isDouble;
    };
    // Half a second and 4 pixels. The second press comes 200 or 600 ms after the first, at the
    // same point or 10 pixels away. 600 ms is too late for 500 but not for 800, and 10 pixels are
    // too far for 4 but not for 12.
    const platform::DoubleClickLimits usual{500, 4};
    for (const Case& c : {Case{usual, 1200, {10, 10}, true}, Case{usual, 1600, {10, 10}, false},
                          Case{usual, 1200, {20, 10}, false}, Case{{800, 4}, 1600, {10, 10}, true},
                          Case{{500, 12}, 1200, {20, 10}, true}}) {
        display.doubleClick = c.setting;
        Recorder recorder;
        HWND window = MakeWindow(recorder, {0, 0, 100, 100}, WS_POPUP | WS_VISIBLE);
        usertest::User().ButtonPressed(window, {10, 10}, platform::MouseButton::Left, 1000);
        usertest::User().ButtonReleased(window, {10, 10}, platform::MouseButton::Left);
        usertest::User().ButtonPressed(window, c.secondPoint, platform::MouseButton::Left, c.secondTime);
        EXPECT_EQ(recorder.Count(WM_LBUTTONDBLCLK), c.isDouble ? 1 : 0) << c.secondTime;
        // The press after a double-click starts a new pair.
        usertest::User().ButtonReleased(window, c.secondPoint, platform::MouseButton::Left);
        usertest::User().ButtonPressed(window, c.secondPoint, platform::MouseButton::Left, c.secondTime + 50);
        // One in every case. After a double-click the third press starts a new pair and adds
        // nothing; where the second press came too late or too far away, it is the third, 50 ms
        // later at the same point, that completes a pair.
        EXPECT_EQ(recorder.Count(WM_LBUTTONDBLCLK), 1) << c.secondTime;
        DestroyWindow(window);
    }
}

// Paints the window's whole client area in one colour.
std::function<void(HWND)> PaintAll(COLORREF colour) {
    return [colour](HWND window) {
        PAINTSTRUCT paint;
        HDC dc = BeginPaint(window, &paint);
        RECT client;
        GetClientRect(window, &client);
        HBRUSH brush = CreateSolidBrush(colour);
        FillRect(dc, &client, brush);
        DeleteObject(brush);
        EndPaint(window, &paint);
    };
}

// The frame's pixel as 0xRRGGBB, alpha left out; 0 where nothing was painted.
std::uint32_t PixelAt(cairo_surface_t* frame, int x, int y) {
    // Cairo may still hold drawing back; flushing brings the memory up to date before it is read
    // directly.
    cairo_surface_flush(frame);
    // The stride is in bytes and may be larger than the width in pixels, so the row is found on
    // the byte pointer before the cast to whole pixels.
    const auto* row = cairo_image_surface_get_data(frame) + y * cairo_image_surface_get_stride(frame);
    return reinterpret_cast<const std::uint32_t*>(row)[x] & 0xFFFFFF;
}

// A hidden window keeps no pictures of its own or of its children; shown again, all of it is painted afresh.
TEST_F(WindowModelTest, AWindowShownAgainIsPaintedAfreshChildrenIncluded) {
    Recorder topRecorder;
    Recorder childRecorder;
    // Blue for the window and red for its child, read back by PixelAt as 0x0000FF and 0xFF0000.
    topRecorder.paint = PaintAll(RGB(0, 0, 255));
    childRecorder.paint = PaintAll(RGB(255, 0, 0));
    HWND top = MakeWindow(topRecorder, {0, 0, 20, 20}, WS_POPUP | WS_VISIBLE);
    HWND child = MakeWindow(childRecorder, {5, 5, 15, 15}, WS_CHILD | WS_VISIBLE, top);
    Settle();
    ASSERT_TRUE(display.presented.count(top));
    // The child covers 5 to 15 both ways, so (10, 10) shows the child and (1, 1), checked further
    // down, the window around it.
    EXPECT_EQ(PixelAt(display.presented[top].get(), 10, 10), 0xFF0000u);

    ShowWindow(top, SW_HIDE);
    Settle();
    EXPECT_FALSE(Windows().Find(top)->surface);
    EXPECT_FALSE(Windows().Find(child)->surface);

    // Counted after the hide has settled, so any increase must come from showing the window again.
    const int childPaints = childRecorder.Count(WM_PAINT);
    ShowWindow(top, SW_SHOW);
    Settle();
    EXPECT_GT(childRecorder.Count(WM_PAINT), childPaints);
    EXPECT_EQ(PixelAt(display.presented[top].get(), 10, 10), 0xFF0000u);
    EXPECT_EQ(PixelAt(display.presented[top].get(), 1, 1), 0x0000FFu);
    DestroyWindow(top);
}

// The display never shows a window's pixels under a shown page, so neither the window's own picture nor its
// frame is written there, even if the window was painted whole before its page came; under a hidden page the
// window shows through, and a layered window is drawn whole.
TEST_F(WindowModelTest, PicturesLeaveOutTheAreaOfAShownPageOnly) {
    for (const bool layered : {false, true}) {
        SCOPED_TRACE(layered ? "layered" : "opaque");
        Recorder recorder;
        recorder.paint = PaintAll(RGB(0, 0, 255));
        HWND top = MakeWindow(recorder, {0, 0, 20, 20}, WS_POPUP);
        if (layered) {
            SetWindowLongW(top, GWL_EXSTYLE, WS_EX_LAYERED);
            // The key is yellow and the window paints only blue, so no pixel is keyed out: the
            // layered case differs only in being drawn whole.
            SetLayeredWindowAttributes(top, RGB(255, 255, 0), 0, LWA_COLORKEY);
        }
        platform::CreateParams params;
        params.className = platform::browserClass;
        // Created without WS_VISIBLE, so the window is first painted whole, the page's area
        // included.
        params.style = WS_CHILD;
        // The page takes the lower half of the window, so (5, 5) lies outside it and (5, 15) under
        // it.
        params.rect = {0, 10, 20, 20};
        params.parentOrOwner = top;
        HWND page = Windows().Create(params);
        ASSERT_TRUE(page);
        ASSERT_TRUE(Windows().Find(page)->native);
        ShowWindow(top, SW_SHOW);
        Settle();
        EXPECT_EQ(PixelAt(Windows().Find(top)->surface.get(), 5, 15), 0x0000FFu) << "no page yet";

        ShowWindow(page, SW_SHOW);
        Settle();
        // Looked up again after Settle, because the model owns the surface; the pointer is only
        // borrowed for the checks that follow.
        cairo_surface_t* own = Windows().Find(top)->surface.get();
        platform::CairoSurface shown = Windows().Compose(top);
        EXPECT_EQ(PixelAt(own, 5, 5), 0x0000FFu);
        EXPECT_EQ(PixelAt(shown.get(), 5, 5), 0x0000FFu);
        // An opaque window must have lost the blue it painted here before the page came, which
        // leaves 0. A layered one keeps it.
        EXPECT_EQ(PixelAt(own, 5, 15), layered ? 0x0000FFu : 0u);
        EXPECT_EQ(PixelAt(shown.get(), 5, 15), layered ? 0x0000FFu : 0u);

        ShowWindow(page, SW_HIDE);
        Settle();
        platform::CairoSurface hidden = Windows().Compose(top);
        // With the page hidden the area belongs to the window again, so an opaque window has to
        // paint afresh what it had lost.
        EXPECT_EQ(PixelAt(Windows().Find(top)->surface.get(), 5, 15), 0x0000FFu);
        EXPECT_EQ(PixelAt(hidden.get(), 5, 15), 0x0000FFu);
        DestroyWindow(top);
    }
}

TEST_F(WindowModelTest, AColourKeyedWindowIsTransparentExactlyWhereItShowsTheKey) {
    Recorder recorder;
    recorder.paint = [](HWND window) {
        PAINTSTRUCT paint;
        HDC dc = BeginPaint(window, &paint);
        HBRUSH yellow = CreateSolidBrush(RGB(255, 255, 0));
        // Differs from the key by one step of green, so a match that was merely close would make
        // this half transparent as well.
        HBRUSH almost = CreateSolidBrush(RGB(255, 254, 0));
        RECT left{0, 0, 5, 10};
        RECT right{5, 0, 10, 10};
        FillRect(dc, &left, yellow);
        FillRect(dc, &right, almost);
        DeleteObject(yellow);
        DeleteObject(almost);
        EndPaint(window, &paint);
    };
    HWND window = MakeWindow(recorder, {0, 0, 10, 10}, WS_POPUP | WS_VISIBLE);
    SetWindowLongW(window, GWL_EXSTYLE, WS_EX_LAYERED);
    // The two flags work together: the key decides which pixels vanish, and 150 is the alpha for
    // the rest.
    SetLayeredWindowAttributes(window, RGB(255, 255, 0), 150, LWA_COLORKEY | LWA_ALPHA);
    Settle();
    platform::CairoSurface composed = Windows().Compose(window);
    auto* pixels = reinterpret_cast<std::uint32_t*>(cairo_image_surface_get_data(composed.get()));
    // Both pixels lie in the first row, so the index is simply x: 0 falls in the yellow half, 7 in
    // the other. The shift by 24 leaves the alpha byte.
    EXPECT_EQ(pixels[0] >> 24, 0u) << "the key colour is fully transparent";
    EXPECT_EQ(pixels[7] >> 24, 150u) << "every other colour takes the constant alpha";
    ASSERT_TRUE(display.presented.count(window));
}

} // namespace
