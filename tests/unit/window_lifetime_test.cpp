// A handler may destroy the window it runs in, or one whose dispatch runs further out: the window leaves the
// model at once, and its record, class behaviour and native view stay until the outermost dispatch returns.
#include "headless_fixture.h"

#include "platform/controls/browser_control.h"
#include "platform/win32/default_procedure.h"
#include "platform/win32/win_api.h"
#include "unit/user_reports.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

using platform::Windows;

// Belongs to the test, not to the procedure, so it can still be read after the procedure is gone.
// It must outlive the window, because the procedure's destructor writes to it.
struct Probe {
    int inside = 0; // the probe's WindowProc frames on the stack
    bool died = false;
    bool diedInside = false;
};

// A class behaviour that destroys its window when a chosen message arrives, and goes on using itself after.
class ProbeProcedure final : public platform::WindowProcedure {
public:
    ProbeProcedure(Probe& watched, std::function<void(HWND, UINT)> onMessage)
        : probe(watched), act(std::move(onMessage)) {}
    ~ProbeProcedure() override {
        probe.died = true;
        // Decided at the moment of destruction: a count above 0 means a WindowProc call of this
        // very object was still running.
        probe.diedInside = probe.inside > 0;
    }
    LRESULT WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) override {
        // A count and not a flag, because destroying the window inside act sends further messages
        // through here before the outer call returns.
        ++probe.inside;
        act(window, message);
        ++handled; // touches itself after the handler may have destroyed its window
        // Runs even when act has destroyed the window, so the default handling also meets a handle
        // that no longer names a window.
        const LRESULT result = platform::DefaultWindowProcedure(window, message, wParam, lParam);
        --probe.inside;
        return result;
    }

private:
    Probe& probe;
    std::function<void(HWND, UINT)> act;
    int handled = 0;
};

class WindowLifetimeTest : public HeadlessTest {
protected:
    // Each call registers the same class name again with a factory bound to its own probe, then
    // creates the window straight away, before another call can register the name anew. The
    // handler is copied into the factory, since callers pass temporaries; the probe is only
    // referred to.
    HWND MakeProbe(Probe& probe, const std::function<void(HWND, UINT)>& onMessage,
                   DWORD style = WS_POPUP | WS_VISIBLE) {
        Windows().RegisterClass("LifetimeProbe", [&probe, onMessage] {
            return std::make_unique<ProbeProcedure>(probe, onMessage);
        });
        platform::CreateParams params;
        params.className = "LifetimeProbe";
        params.style = style;
        // The window is 100 by 80 at (10, 10), so the later move to (40, 50) and the resize to 60
        // by 70 are real changes and send their messages.
        params.rect = {10, 10, 110, 90};
        return Windows().Create(params);
    }
};

TEST_F(WindowLifetimeTest, AHandlerThatDestroysItsOwnWindowKeepsItsBehaviourUntilItsDispatchReturns) {
    // Pairs the message on which the probe destroys its window with an action that makes that
    // message arrive. The showing case starts hidden, because showing a visible window sends no
    // WM_SHOWWINDOW.
    struct Case {
        const char* name;
        UINT destroyOn;
        std::function<void(HWND)> trigger;
        DWORD style = WS_POPUP | WS_VISIBLE;
    };
    const Case cases[] = {
        {"a sent message", WM_USER, [](HWND window) { SendMessageW(window, WM_USER, 0, 0); }},
        {"a posted message", WM_USER + 1,
         [](HWND window) {
             // Posting only queues the message; DispatchPending delivers it before the trigger
             // returns, so the checks below can follow at once.
             PostMessageW(window, WM_USER + 1, 0, 0);
             platform::DispatchPending();
         }},
        {"showing", WM_SHOWWINDOW, [](HWND window) { ShowWindow(window, SW_SHOW); }, WS_POPUP},
        {"moving", WM_MOVE,
         [](HWND window) { SetWindowPos(window, nullptr, 40, 50, 0, 0, SWP_NOSIZE | SWP_NOZORDER); }},
        {"sizing", WM_SIZE,
         [](HWND window) { SetWindowPos(window, nullptr, 0, 0, 60, 70, SWP_NOMOVE | SWP_NOZORDER); }},
        {"the window manager's minimise", WM_SIZE,
         [](HWND window) { usertest::User().WindowMinimized(window, true); }},
        {"a key", WM_KEYDOWN, [](HWND window) { usertest::User().KeyPressed(window, VK_RETURN); }},
        {"destroying it again from its own destruction", WM_DESTROY,
         [](HWND window) { DestroyWindow(window); }},
        {"a timer", WM_TIMER,
         [](HWND window) {
             // The timer fires from the main loop, so the loop has to run until the handler has
             // destroyed the window.
             SetTimer(window, 7, 1, nullptr);
             looptest::RunLoopUntil([&] { return !IsWindow(window); });
         }},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        Probe probe;
        HWND window = MakeProbe(
            probe,
            [&](HWND self, UINT message) {
                // In the WM_DESTROY case this call comes while the window is already going. It
                // must not begin a second destruction, which would send WM_DESTROY again without
                // end.
                if (message == test.destroyOn)
                    DestroyWindow(self);
            },
            test.style);
        ASSERT_NE(window, nullptr);
        test.trigger(window);
        EXPECT_FALSE(IsWindow(window));
        // The trigger has returned, so no dispatch is left to keep the record: by now it must be
        // gone, but not a moment earlier than its last frame.
        EXPECT_TRUE(probe.died) << "the record outlived every dispatch";
        EXPECT_FALSE(probe.diedInside) << "the class behaviour died while it still answered";
    }
}

TEST_F(WindowLifetimeTest, AWindowDestroyedByAnotherWindowsHandlerLivesUntilItsOwnDispatchReturns) {
    Probe outerProbe;
    Probe innerProbe;
    HWND outer = nullptr;
    // The handler refers to outer, which is still null here. That is enough, because it reads the
    // variable only when WM_USER + 2 arrives, after outer has been filled in.
    HWND inner = MakeProbe(innerProbe, [&](HWND, UINT message) {
        if (message == WM_USER + 2)
            DestroyWindow(outer);
    });
    outer = MakeProbe(outerProbe, [&](HWND, UINT message) {
        if (message == WM_USER)
            SendMessageW(inner, WM_USER + 2, 0, 0);
    });
    // WM_USER reaches outer, whose handler sends WM_USER + 2 to inner, whose handler destroys
    // outer. At that point outer's own WindowProc is still on the stack, further out than inner's.
    SendMessageW(outer, WM_USER, 0, 0);
    EXPECT_FALSE(IsWindow(outer));
    EXPECT_TRUE(IsWindow(inner));
    EXPECT_TRUE(outerProbe.died);
    EXPECT_FALSE(outerProbe.diedInside);
    DestroyWindow(inner); // before its probe goes out of scope
}

// The host of a browser control destroys its window from a page's event, as the return to login does.
class DestroyingHost final : public platform::BrowserEvents {
public:
    bool BeforeNavigate(const std::u16string&) override {
        // Destroying the top-level window takes the browser control, its child, with it. The
        // display is asked for the view right after, while this event is still being handled.
        DestroyWindow(topLevel);
        viewDuringEvent = display->BrowserFor(control) != nullptr;
        return false;
    }
    void NavigateComplete(const std::u16string&) override {}
    void DocumentComplete(const std::u16string&) override {}
    void ExternalRequested() override {}
    bool ContextMenuRequested() override { return false; }
    DWORD HostFlags() override { return 0; }
    bool FullScreenChanged(bool) override { return false; }

    // The test fills in these three before it raises the event; BeforeNavigate uses them
    // unchecked.
    platform::HeadlessDisplay* display = nullptr;
    HWND topLevel = nullptr;
    HWND control = nullptr;
    bool viewDuringEvent = false;
};

TEST_F(WindowLifetimeTest, AHostThatDestroysItsWindowFromAPageEventKeepsTheViewUntilTheEventReturns) {
    platform::CreateParams top;
    top.style = WS_POPUP | WS_VISIBLE;
    top.rect = {0, 0, 400, 300};
    DestroyingHost host;
    host.display = &display;
    host.topLevel = Windows().Create(top);
    platform::CreateParams child;
    child.className = platform::browserClass;
    child.style = WS_CHILD | WS_VISIBLE;
    child.rect = {0, 0, 400, 300};
    child.parentOrOwner = host.topLevel;
    host.control = Windows().Create(child);
    ASSERT_NE(host.control, nullptr);
    platform::SetBrowserEventSink(host.control, &host);
    platform::FakeBrowser* page = display.BrowserFor(host.control);
    ASSERT_NE(page, nullptr);

    // The handler runs inside this call, so the windows and the view are gone when it returns. The
    // page pointer must not be used after this line.
    page->PageNavigates(u"https://example.test/next");

    EXPECT_TRUE(host.viewDuringEvent) << "the view went while its event was still being handled";
    EXPECT_FALSE(IsWindow(host.topLevel));
    EXPECT_FALSE(IsWindow(host.control));
    EXPECT_EQ(display.BrowserFor(host.control), nullptr) << "the view outlived the event";
}

// An object the platform keeps for a layer above it, one type per name, noting when it goes.
template <char Name> struct Noted {
    // Null until a test sets it, so an object made merely by asking for it goes without a note.
    std::vector<std::string>* log = nullptr;
    ~Noted() {
        if (log)
            log->push_back(std::string(1, Name) + " gone");
    }
};

// One that asks for another as it goes.
struct AsksAsItGoes {
    std::vector<std::string>* log = nullptr;
    ~AsksAsItGoes() {
        if (!log)
            return;
        log->push_back("asker gone");
        // Asks for a type not kept so far, in the middle of the platform's teardown. The platform
        // must still be the current one and able to take in a new object, and must then destroy
        // that one too.
        platform::Platform::Current().State<Noted<'d'>>().log = log;
    }
};

// A window whose last message reads what the layer above keeps, as the framework's window objects do.
class LastMessageReader final : public platform::WindowProcedure {
public:
    explicit LastMessageReader(std::vector<std::string>& written) : log(written) {}
    LRESULT WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) override {
        // State makes a new object where none is kept, and a new one has a null log. The pointer
        // therefore tells whether the window still found the original.
        if (message == WM_NCDESTROY)
            log.push_back(platform::Platform::Current().State<Noted<'a'>>().log
                              ? "last message found a"
                              : "last message found a new a");
        return platform::DefaultWindowProcedure(window, message, wParam, lParam);
    }

private:
    std::vector<std::string>& log;
};

TEST(KeptForLayersAbove, OneOfEachTypeOutlivesEveryWindowGoesNewestFirstAndNoneReachesTheNextPlatform) {
    // Declared before the desktop, because the kept objects and the window's procedure write to it
    // while the desktop goes.
    std::vector<std::string> log;
    auto desktop = std::make_unique<headlesstest::HeadlessDesktop>();
    platform::Platform& running = desktop->platform;
    running.State<Noted<'a'>>().log = &log;
    running.State<Noted<'b'>>().log = &log;
    running.State<AsksAsItGoes>().log = &log;
    EXPECT_EQ(&running.State<Noted<'a'>>(), &running.State<Noted<'a'>>());
    Windows().RegisterClass("LastMessageReader", [&log] { return std::make_unique<LastMessageReader>(log); });
    platform::CreateParams params;
    params.className = "LastMessageReader";
    params.style = WS_POPUP | WS_VISIBLE;
    params.rect = {0, 0, 10, 10};
    // The window is left alive on purpose, so that tearing down the desktop destroys it and sends
    // its last message.
    ASSERT_NE(Windows().Create(params), nullptr);

    // The window goes first and still finds a. Then the kept objects go, newest first: the asker,
    // made last, creates d as it goes, which makes d the newest; b and a follow.
    desktop.reset();
    EXPECT_EQ(log,
              (std::vector<std::string>{"last message found a", "asker gone", "d gone", "b gone", "a gone"}));

    // The new platform makes its own object for the same type, so the log pointer set on the old
    // one must not show up here.
    headlesstest::HeadlessDesktop next;
    EXPECT_EQ(next.platform.State<Noted<'a'>>().log, nullptr);
}

} // namespace
