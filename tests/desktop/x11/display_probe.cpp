// A small program on the real display for the display's desktop tests: it builds one scene of model windows
// (named by its first argument), and prints what the model receives, one line each, for the test to read.
#include "platform/controls/browser_control.h"
#include "platform/controls/controls.h"
#include "platform/gtk/gtk_display.h"
#include "platform/model/input.h"
#include "platform/model/message_loop.h"
#include "platform/model/window_system.h"
#include "platform/platform.h"
#include "platform/support/text.h"
#include "platform/win32/default_procedure.h"
#include "platform/win32/gdi.h"
#include "platform/win32/layered.h"
#include "platform/win32/shell.h"
#include "platform/win32/win_api.h"

#include <cairo.h>

#include <cstdio>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

using namespace platform;

namespace {

// Flushes after the line because stdout on a pipe is buffered in blocks: without it a line could
// sit in the buffer while the test waits for it, as the program then stays in its message loop.
void Report(const std::string& line) {
    std::printf("%s\n", line.c_str());
    std::fflush(stdout);
}

std::string Utf8(const std::u16string& text) {
    return Utf16ToUtf8(text);
}

// Private messages start at WM_USER, so these two cannot be mistaken for a system message in the
// switch below. The tray scene hands the first to the notification icon as its callback message;
// the message scene posts the second.
constexpr UINT trayMessage = WM_USER + 7;
constexpr UINT showMessageBox = WM_USER + 8;

// A window that says what it receives; it paints one colour, or lets a test paint it.
class ProbeWindow final : public WindowProcedure {
public:
    std::string name;
    // May be left empty: WM_PAINT then goes to the default procedure, as it does for the windows
    // of the taskbar scene.
    std::function<void(cairo_t*, int width, int height)> paint;
    int captionHeight = 0;             // presses above this line drag the window
    std::function<void(HWND)> onPress; // what the model does when the window is pressed
    std::function<void(HWND)> onKey;   // ... and when a key goes down in it
    bool handCursor = false;

    // A case that returns has dealt with the message itself; one that breaks leaves it to the
    // default procedure at the end. The reported line is the only trace a test sees, so its
    // wording and the order of its fields are a format the tests parse.
    LRESULT WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) override {
        switch (message) {
        case WM_NCHITTEST:
            if (captionHeight) {
                const RECT rect = Windows().WindowRect(window);
                // WM_NCHITTEST carries screen coordinates, so the window's top is taken off first.
                // In the mover scene the top is 200 and the caption 40 high: a press at y 239
                // gives 39 and is caption, one at 240 gives 40 and falls through to the default
                // hit test.
                if (GET_Y_LPARAM(lParam) - rect.top < captionHeight) {
                    Report("caption " + name);
                    return HTCAPTION;
                }
            }
            break;
        case WM_LBUTTONDOWN:
            Report("press " + name + " " + std::to_string(GET_X_LPARAM(lParam)) + " " +
                   std::to_string(GET_Y_LPARAM(lParam)));
            if (onPress)
                onPress(window);
            return 0;
        case WM_SETCURSOR:
            // TRUE ends the handling of the message here, so the default procedure cannot put
            // another cursor in place of this one.
            if (handCursor) {
                SetCursor(LoadCursorW(nullptr, IDC_HAND));
                return TRUE;
            }
            SetCursor(LoadCursorW(nullptr, IDC_ARROW));
            return TRUE;
        case WM_TIMER:
            // A timer repeats until it is stopped, so it is stopped before the restore; otherwise
            // the window would be restored again at each interval. wParam is the timer's id.
            StopTimer(window, wParam);
            Windows().Show(window, SW_RESTORE);
            return 0;
        case WM_RBUTTONDOWN:
            Report("rpress " + name);
            return 0;
        case WM_KEYDOWN:
            Report("key " + name + " " + std::to_string(wParam));
            if (onKey)
                onKey(window);
            return 0;
        case WM_MOVE: {
            // Reads the position from the window system and not from lParam, so the line gives the
            // window's outer corner in screen coordinates.
            const RECT rect = Windows().WindowRect(window);
            Report("move " + name + " " + std::to_string(rect.left) + " " + std::to_string(rect.top));
            return 0;
        }
        case WM_SIZE:
            // A size that comes before the window is visible is not reported, which keeps creation
            // and first layout out of the output. While it is visible, a size other than minimised
            // prints "restored", a plain resize included. Find may give null, hence the test
            // before Visible.
            if (wParam == SIZE_MINIMIZED)
                Report("minimized " + name);
            else if (Windows().Find(window) && Windows().Find(window)->Visible())
                Report("restored " + name);
            return 0;
        case WM_HOTKEY:
            Report("hotkey " + std::to_string(wParam));
            return 0;
        case WM_CLOSE:
            // Only reported: returning 0 keeps the message from the default procedure, whose usual
            // answer to WM_CLOSE is to destroy the window.
            Report("close " + name);
            return 0;
        case trayMessage:
            OnTray(window, UINT(lParam));
            return 0;
        case showMessageBox:
            // MessageBoxW returns once the box is answered, so this line appears only after the
            // answer and carries the button's id.
            Report("messagebox " +
                   std::to_string(MessageBoxW(window, u"probe text", u"probe caption", MB_ICONERROR)));
            return 0;
        case WM_PAINT:
            if (paint) {
                PAINTSTRUCT ps{};
                HDC dc = BeginPaint(window, &ps);
                {
                    // The inner block ends the cairo context's life before DrawingDone and
                    // EndPaint run, so no drawing is still pending on the device context when it
                    // is handed back.
                    CairoContext context = ContextFor(dc);
                    const RECT rect = Windows().ClientRect(window);
                    paint(context.get(), rect.Width(), rect.Height());
                }
                DrawingDone(dc);
                EndPaint(window, &ps);
                return 0;
            }
            break;
        default:
            break;
        }
        return DefaultWindowProcedure(window, message, wParam, lParam);
    }

    // Each mouse message from the icon is reported, but only the release of the right button opens
    // the menu. TPM_RETURNCMD makes the call return the chosen id, 101 or 102, or 0 if the menu is
    // dismissed, instead of sending a command to the window. The live count is read after
    // DestroyMenu, so a menu that was not released shows in the number.
    void OnTray(HWND window, UINT mouseMessage) {
        Report("tray " + std::to_string(mouseMessage));
        if (mouseMessage != WM_RBUTTONUP)
            return;
        HMENU menu = CreatePopupMenu();
        AppendMenuW(menu, MF_STRING, 101, u"first");
        AppendMenuW(menu, MF_STRING, 102, u"second");
        POINT at{};
        GetCursorPos(&at);
        const BOOL command = ::TrackPopupMenu(menu, TPM_RETURNCMD, at.x, at.y, 0, window, nullptr);
        DestroyMenu(menu);
        Report("menu " + std::to_string(command) + " live " + std::to_string(LiveMenuCount()));
    }
};

// Owns the procedures for the whole run, since the windows hold plain pointers to them. Each is
// allocated on its own, so the references NewProcedure returns stay valid when the vector grows.
std::vector<std::unique_ptr<ProbeWindow>> procedures;

ProbeWindow& NewProcedure(const std::string& name) {
    procedures.push_back(std::make_unique<ProbeWindow>());
    procedures.back()->name = name;
    return *procedures.back();
}

// The colour is captured by value because the painter runs long after this call has returned. The
// size is ignored: cairo_paint covers the whole surface within the clip.
auto Fill(double r, double g, double b) {
    return [r, g, b](cairo_t* context, int, int) {
        cairo_set_source_rgb(context, r, g, b);
        cairo_paint(context);
    };
}

// The rectangle holds edges, not a size: {100, 100, 500, 300} is 400 by 200. Pass false for `show`
// when the window must get its picture, colour key or browser before it first appears, or when it
// is to stay hidden.
HWND MakeWindow(ProbeWindow& procedure, RECT rect, DWORD exStyle = 0, HWND owner = nullptr,
                bool show = true) {
    CreateParams params;
    params.className = "ProbeWindow";
    // Widens the name one char at a time, which is right for ASCII names only.
    params.text = std::u16string(procedure.name.begin(), procedure.name.end());
    params.style = WS_POPUP;
    params.exStyle = exStyle;
    params.rect = rect;
    params.parentOrOwner = owner;
    params.subclass = &procedure;
    HWND window = Windows().Create(params);
    if (show)
        Windows().Show(window, SW_SHOWNORMAL);
    return window;
}

// The rectangle is relative to the parent. The child is created visible, but it appears only once
// the parent is shown, so a scene can finish setting it up first.
HWND MakeBrowser(HWND parent, RECT rect) {
    CreateParams params;
    params.className = browserClass;
    params.style = WS_CHILD | WS_VISIBLE;
    params.rect = rect;
    params.parentOrOwner = parent;
    params.controlId = 1;
    return Windows().Create(params);
}

// Gives a layered window a picture painted by `paint`, with per-pixel alpha.
void SetPerPixelPicture(HWND window, int width, int height, const std::function<void(cairo_t*)>& paint) {
    HDC screen = GetDC(nullptr);
    HDC memory = CreateCompatibleDC(screen);
    HBITMAP bitmap = CreateCompatibleBitmap(screen, width, height);
    // The bitmap that was there before is kept so it can be selected back at the end: GDI does not
    // delete a bitmap that is still selected into a device context.
    HGDIOBJ old = SelectObject(memory, bitmap);
    {
        CairoContext context = ContextFor(memory);
        // SOURCE replaces the pixels, alpha included. With cairo's default operator, painting with
        // alpha 0 would change nothing and half-transparent red would blend with what the bitmap
        // already held.
        cairo_set_operator(context.get(), CAIRO_OPERATOR_SOURCE);
        paint(context.get());
    }
    DrawingDone(memory);
    const SIZE size{width, height};
    const POINT from{};
    // The constant alpha of 255 leaves the picture's own alpha as the only transparency. The null
    // destination point in the next call keeps the window where it is.
    BLENDFUNCTION blend{AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
    UpdateLayeredWindow(window, screen, nullptr, &size, memory, &from, 0, &blend, ULW_ALPHA);
    SelectObject(memory, old);
    DeleteObject(bitmap);
    DeleteDC(memory);
    ReleaseDC(nullptr, screen);
}

class Sink final : public BrowserEvents {
public:
    bool BeforeNavigate(const std::u16string& url) override {
        // Returning true cancels the navigation. The text is looked for anywhere in the address, a
        // query string included.
        const bool cancel = Utf8(url).find("/test/blocked") != std::string::npos;
        Report("before " + Utf8(url) + (cancel ? " cancelled" : ""));
        return cancel;
    }
    void NavigateComplete(const std::u16string& url) override { Report("complete " + Utf8(url)); }
    void DocumentComplete(const std::u16string& url) override { Report("document " + Utf8(url)); }
    void ExternalRequested() override { Report("external"); }
    bool ContextMenuRequested() override {
        Report("contextmenu");
        return true;
    }
    DWORD HostFlags() override { return 0x4 | 0x8; }
    bool FullScreenChanged(bool fullScreen) override {
        Report(fullScreen ? "fullscreen in" : "fullscreen out");
        return false;
    }
};

Sink sink;

std::vector<std::uint8_t> RedPng() {
    CairoSurface surface = MakeImageSurface(22, 22);
    {
        CairoContext context(cairo_create(surface.get()));
        cairo_set_source_rgb(context.get(), 0xcc / 255.0, 0x19 / 255.0, 0x19 / 255.0);
        cairo_paint(context.get());
    }
    std::vector<std::uint8_t> bytes;
    cairo_surface_write_to_png_stream(
        surface.get(),
        [](void* closure, const unsigned char* data, unsigned length) {
            // cairo hands the PNG over in several pieces, so each is appended to the vector passed
            // as the closure.
            auto* out = static_cast<std::vector<std::uint8_t>*>(closure);
            out->insert(out->end(), data, data + length);
            return CAIRO_STATUS_SUCCESS;
        },
        &bytes);
    return bytes;
}

// One line per record and none for an empty list, so the callers print a closing line of their own
// to tell the reader that the list is complete.
void ReportWebData(const std::vector<WebDataRecord>& records) {
    for (const WebDataRecord& record : records)
        Report("data " + record.origin + " cookies " + (record.cookies ? "1" : "0") + " other " +
               (record.caches ? "1" : "0"));
}

// Builds the named scene and returns without waiting for events; what follows is driven by the
// loop in main. False means no scene matched, which includes "web" without exactly one address.
bool Setup(const std::string& scene, const std::vector<std::string>& arguments) {
    // The blue windows lie under the left halves of the two layered ones: x 100 to 300 under 100
    // to 500, and 600 to 800 under 600 to 1000. A press that passes through a hole is therefore
    // reported as "press below" or "press belowkey".
    if (scene == "layers") {
        ProbeWindow& below = NewProcedure("below");
        below.paint = Fill(0, 0, 1);
        MakeWindow(below, {100, 100, 300, 300});
        ProbeWindow& belowKey = NewProcedure("belowkey");
        belowKey.paint = Fill(0, 0, 1);
        MakeWindow(belowKey, {600, 100, 800, 300});
        // Left half transparent (a web view sits in it), right half red at half alpha.
        HWND layered =
            MakeWindow(NewProcedure("layered"), {100, 100, 500, 300}, WS_EX_LAYERED, nullptr, false);
        SetPerPixelPicture(layered, 400, 200, [](cairo_t* context) {
            cairo_set_source_rgba(context, 0, 0, 0, 0);
            cairo_paint(context);
            cairo_rectangle(context, 200, 0, 200, 200);
            cairo_set_source_rgba(context, 1, 0, 0, 0.5);
            cairo_fill(context);
        });
        // A white page that says when it is clicked, by going to another address.
        HWND browser = MakeBrowser(layered, {40, 40, 160, 160});
        // The sink is set before the first Navigate, so that navigation's events are reported too.
        SetBrowserEventSink(browser, &sink);
        BrowserOf(browser)->Navigate(u"data:text/html,<body style='background:white'"
                                     u" onmousedown=\"location.href='data:text/html,clicked'\">");
        Windows().Show(layered, SW_SHOWNORMAL);
        // Magenta is the key: the left half is a hole, the right half green.
        ProbeWindow& keyed = NewProcedure("keyed");
        keyed.paint = [](cairo_t* context, int width, int height) {
            cairo_set_source_rgb(context, 1, 0, 1);
            cairo_paint(context);
            // Whole pixels: the key colour's half ends exactly where the other begins.
            const int half = width / 2;
            // Taking width - half, not half again, leaves no column unpainted at an odd width: 401
            // gives 200 and 201.
            cairo_rectangle(context, half, 0, width - half, height);
            cairo_set_source_rgb(context, 0, 1, 0);
            cairo_fill(context);
        };
        HWND keyedWindow = MakeWindow(keyed, {600, 100, 1000, 300}, WS_EX_LAYERED, nullptr, false);
        SetLayeredWindowAttributes(keyedWindow, RGB(255, 0, 255), 255, LWA_COLORKEY);
        Windows().Show(keyedWindow, SW_SHOWNORMAL);
        return true;
    }
    if (scene == "relayer") {
        ProbeWindow& below = NewProcedure("belowrelayer");
        below.paint = Fill(0, 0, 1);
        MakeWindow(below, {600, 400, 800, 600});
        // Opaque until a key goes down in it; then layered with magenta as its key, while it is on screen.
        ProbeWindow& relayer = NewProcedure("relayer");
        relayer.paint = [](cairo_t* context, int width, int height) {
            cairo_set_source_rgb(context, 1, 0, 1);
            cairo_paint(context);
            // The right half, from a whole pixel.
            const int half = width / 2;
            cairo_rectangle(context, half, 0, width - half, height);
            cairo_set_source_rgb(context, 0, 1, 0);
            cairo_fill(context);
        };
        relayer.onKey = [](HWND window) {
            // Adds the layered bit to the styles already there. It has to come before the colour
            // key, since SetLayeredWindowAttributes works only on a window that is layered.
            SetWindowLongW(window, GWL_EXSTYLE,
                           LONG(DWORD(GetWindowLongW(window, GWL_EXSTYLE)) | WS_EX_LAYERED));
            SetLayeredWindowAttributes(window, RGB(255, 0, 255), 255, LWA_COLORKEY);
        };
        MakeWindow(relayer, {600, 400, 1000, 600});
        return true;
    }
    // Covers the taskbar's cases: a plain window, a tool window, a window marked WS_EX_APPWINDOW
    // whose owner stays hidden, and a window owned by that one without the mark.
    if (scene == "taskbar") {
        MakeWindow(NewProcedure("plain"), {50, 50, 250, 150});
        MakeWindow(NewProcedure("tool"), {300, 50, 500, 150}, WS_EX_TOOLWINDOW);
        HWND owner = MakeWindow(NewProcedure("owner"), {50, 200, 250, 300}, 0, nullptr, false);
        HWND game = MakeWindow(NewProcedure("game"), {300, 200, 700, 500}, WS_EX_APPWINDOW, owner);
        MakeWindow(NewProcedure("owned"), {350, 250, 550, 400}, 0, game);
        HICON icon = IconFromPng(RedPng());
        Windows().Send(game, WM_SETICON, ICON_BIG, LPARAM(icon));
        return true;
    }
    if (scene == "mover") {
        ProbeWindow& mover = NewProcedure("mover");
        mover.paint = Fill(0.3, 0.5, 0.3);
        mover.captionHeight = 40;
        MakeWindow(mover, {200, 200, 500, 400});
        return true;
    }
    if (scene == "stepper") {
        // Each press is the model's next step: a move, then a minimise that a timer restores.
        ProbeWindow& stepper = NewProcedure("stepper");
        stepper.paint = Fill(0.6, 0.4, 0.2);
        // The counter lives in the mutable lambda stored in onPress, so it survives from one press
        // to the next. Presses after the second are only reported.
        stepper.onPress = [step = 0](HWND window) mutable {
            ++step;
            // SWP_NOSIZE means only the corner (300, 250) counts, and SWP_NOZORDER makes the null
            // insert-after argument ignored.
            if (step == 1)
                Windows().SetPosition(window, nullptr, {300, 250, 600, 450}, SWP_NOSIZE | SWP_NOZORDER);
            if (step == 2) {
                Windows().Show(window, SW_MINIMIZE);
                StartTimer(window, 1, 200);
            }
        };
        MakeWindow(stepper, {100, 100, 400, 300});
        return true;
    }
    if (scene == "cursor") {
        ProbeWindow& arrow = NewProcedure("arrow");
        arrow.paint = Fill(0.8, 0.8, 0.8);
        MakeWindow(arrow, {100, 100, 300, 300});
        ProbeWindow& hand = NewProcedure("hand");
        hand.paint = Fill(0.2, 0.6, 0.8);
        hand.handCursor = true;
        MakeWindow(hand, {400, 100, 600, 300});
        return true;
    }
    if (scene == "hotkeys") {
        // The window stays hidden: it is needed only to receive WM_HOTKEY, whose wParam is the id
        // given here, so F10 prints "hotkey 1" and F11 "hotkey 2".
        HWND window = MakeWindow(NewProcedure("keys"), {0, 0, 100, 100}, 0, nullptr, false);
        Report(std::string("grab 1 ") + (RegisterHotKeyFor(window, 1, 0, VK_F10) ? "ok" : "failed"));
        Report(std::string("grab 2 ") + (RegisterHotKeyFor(window, 2, 0, VK_F11) ? "ok" : "failed"));
        return true;
    }
    if (scene == "tray") {
        HWND window = MakeWindow(NewProcedure("trayowner"), {0, 0, 100, 100}, 0, nullptr, false);
        NOTIFYICONDATAW data{};
        data.cbSize = sizeof data;
        data.hWnd = window;
        data.uID = 7;
        data.uFlags = NIF_MESSAGE | NIF_ICON | NIF_TIP;
        data.uCallbackMessage = trayMessage;
        data.hIcon = IconFromPng(RedPng());
        std::u16string tip = u"probe tip";
        // copy writes no terminator; the zero after the nine characters comes from `data` having
        // been zeroed.
        tip.copy(data.szTip, tip.size());
        Report(std::string("tray added ") + (Shell_NotifyIconW(NIM_ADD, &data) ? "ok" : "failed"));
        return true;
    }
    if (scene == "web" && arguments.size() == 1) {
        ProbeWindow& host = NewProcedure("webhost");
        host.paint = Fill(0.2, 0.2, 0.2);
        HWND window = MakeWindow(host, {50, 50, 681, 494}, 0, nullptr, false);
        HWND browser = MakeBrowser(window, {0, 0, 631, 444});
        SetBrowserEventSink(browser, &sink);
        Windows().Show(window, SW_SHOWNORMAL);
        // Widened char by char like the window names, so the address must be plain ASCII, with
        // anything else percent-encoded.
        BrowserOf(browser)->Navigate(std::u16string(arguments[0].begin(), arguments[0].end()));
        BrowserOf(browser)->Focus();
        return true;
    }
    if (scene == "screen") {
        RECT area{};
        SystemParametersInfoW(SPI_GETWORKAREA, 0, &area, 0);
        const SIZE size = CurrentDisplay().TopLevels().ScreenSize();
        Report("workarea " + std::to_string(area.left) + " " + std::to_string(area.top) + " " +
               std::to_string(area.right) + " " + std::to_string(area.bottom));
        Report("screen " + std::to_string(size.cx) + " " + std::to_string(size.cy));
        return true;
    }
    // The message is posted, not sent, so Setup returns and "ready" is printed before the box
    // opens. Sent, it would hold Setup until somebody answered the box.
    if (scene == "message") {
        HWND window = MakeWindow(NewProcedure("asker"), {100, 100, 400, 300});
        // From the loop, as the launcher's own message boxes come.
        PostMessageToWindow(window, showMessageBox, 0, 0);
        return true;
    }
    if (scene == "tooltip") {
        HWND window = MakeWindow(NewProcedure("tipped"), {100, 100, 400, 300});
        CurrentDisplay().Shell().ShowToolTip(window, u"probe tip", {300, 200});
        return true;
    }
    // Must stand before the plain "webdata" scene, which does not look at its arguments and would
    // take this one too. The fetch starts inside the removal's callback, so the list shows what is
    // left afterwards, and "removed" closes it.
    if (scene == "webdata" && arguments.size() == 1 && arguments[0] == "remove-cookies") {
        CurrentDisplay().Web().RemoveWebData("localhost", true, [](bool removed) {
            if (!removed) {
                Report("removal failed");
                return;
            }
            CurrentDisplay().Web().FetchWebData([](std::optional<std::vector<WebDataRecord>> records) {
                if (!records) {
                    Report("fetch failed");
                    return;
                }
                ReportWebData(*records);
                Report("removed");
            });
        });
        return true;
    }
    if (scene == "webdata") {
        CurrentDisplay().Web().FetchWebData([](std::optional<std::vector<WebDataRecord>> records) {
            if (!records) {
                Report("fetch failed");
                return;
            }
            ReportWebData(*records);
            Report("data done");
        });
        return true;
    }
    return false;
}

} // namespace

// Exits with 1 when there is no display and 2 when the scene is unknown; otherwise the status
// comes from the message loop's quit code.
int main(int argc, char** argv) {
    if (!OpenGtk(argc, argv)) {
        std::fprintf(stderr, "display_probe: no X display\n");
        return 1;
    }
    // The test's pages come from the demo site on this machine, at a port of the test's choosing.
    Platform running([] { return MakeGtkDisplay({"localhost", YUNZHAN_TRUSTED_CERT}); });
    const std::string scene = argc > 1 ? argv[1] : "";
    // min keeps the start within argv when no scene is given: with argc 1 the range is empty, with
    // argc 3 it holds the one argument after the scene.
    const std::vector<std::string> arguments(argv + std::min(argc, 2), argv + argc);
    if (!Setup(scene, arguments)) {
        std::fprintf(stderr, "display_probe: unknown scene %s\n", scene.c_str());
        return 2;
    }
    // Tells the test that the scene is built and it may begin. Lines that Setup prints itself,
    // such as "grab 1 ok", come before it.
    Report("ready");
    // The condition stays true, so it is not what ends the loop.
    RunModalLoop([] { return true; });
    return QuitExitCode();
}
