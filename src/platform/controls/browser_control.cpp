#include "platform/controls/browser_control.h"

#include "platform/controls/controls.h"
#include "platform/model/input.h"
#include "platform/model/model.h"
#include "platform/model/window_system.h"
#include "platform/win32/default_procedure.h"
#include "platform/win32/win32_state.h"

namespace platform {

namespace {

// The control takes the keyboard as its page comes into sight, so a game has its keys without a click: at
// once in the active window, else when its window is active again.
void TakeKeyboardWhenShown(HWND control) {
    WindowSystem& windows = Windows();
    HWND topLevel = windows.TopLevelOf(control);
    if (windows.Active() == topLevel) {
        SetFocusWindow(control);
    } else if (WindowRecord* record = windows.Find(topLevel)) {
        record->lastFocus = control;
    }
}

class BrowserControl final : public WindowProcedure, public BrowserEvents {
public:
    LRESULT WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) override {
        switch (message) {
        case WM_CREATE:
            control = window;
            if (WindowRecord* record = Windows().Find(window)) {
                record->native = CurrentDisplay().Web().CreateBrowser(window, *this);
                if (record->native)
                    record->surface.reset(); // the view covers it; its picture would never be seen
                Windows().PlaceNative(window);
            }
            return 0;
        case WM_ERASEBKGND:
            return 1;
        case WM_SETFOCUS:
            if (NativeBrowser* native = BrowserOf(window))
                native->Focus();
            return 0;
        case WM_SHOWWINDOW:
            if (wParam)
                TakeKeyboardWhenShown(window);
            return 0;
        default:
            return DefaultWindowProcedure(window, message, wParam, lParam);
        }
    }

    // Each event holds the control's record while the host handles it: a host that destroys its window from
    // an event (the return to login does) leaves this control and its view alive until the event returns.
    bool BeforeNavigate(const std::u16string& url) override {
        return Forward([&](BrowserEvents& to) { return to.BeforeNavigate(url); });
    }
    void NavigateComplete(const std::u16string& url) override {
        Forward([&](BrowserEvents& to) { return (to.NavigateComplete(url), true); });
    }
    void DocumentComplete(const std::u16string& url) override {
        Forward([&](BrowserEvents& to) { return (to.DocumentComplete(url), true); });
    }
    void ExternalRequested() override {
        Forward([&](BrowserEvents& to) { return (to.ExternalRequested(), true); });
    }
    bool ContextMenuRequested() override {
        return Forward([&](BrowserEvents& to) { return to.ContextMenuRequested(); });
    }
    DWORD HostFlags() override { return sink ? sink->HostFlags() : 0; }
    bool FullScreenChanged(bool fullScreen) override {
        return Forward([&](BrowserEvents& to) { return to.FullScreenChanged(fullScreen); });
    }

    BrowserEvents* sink = nullptr;
    HWND control = nullptr;

private:
    template <class Handler> bool Forward(Handler handler) {
        if (!sink)
            return false;
        WindowSystem::Hold hold(Windows(), control);
        return handler(*sink);
    }
};

} // namespace

std::unique_ptr<WindowProcedure> MakeBrowserControl() {
    return std::make_unique<BrowserControl>();
}

void SetBrowserEventSink(HWND window, BrowserEvents* sink) {
    WindowRecord* record = Windows().Find(window);
    if (!record || record->className != browserClass)
        return;
    auto& control = static_cast<BrowserControl&>(*record->classProcedure);
    control.sink = sink;
    if (sink && record->native)
        record->native->SetHostFlags(sink->HostFlags());
}

NativeBrowser* BrowserOf(HWND control) {
    WindowRecord* record = Windows().Find(control);
    return record ? record->native.get() : nullptr;
}

void SetBrowserAutoplay(HWND control, Autoplay autoplay) {
    if (NativeBrowser* native = BrowserOf(control))
        native->SetAutoplay(autoplay);
}

} // namespace platform
