#include "platform/controls/browser_control.h"

#include "platform/controls/controls.h"
#include "platform/default_procedure.h"
#include "platform/window_system.h"

namespace platform {

namespace {

class BrowserControl final : public WindowProcedure, public BrowserEvents {
public:
    LRESULT WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) override {
        switch (message) {
        case WM_CREATE:
            if (WindowRecord* record = Windows().Find(window)) {
                record->native = Windows().CurrentDisplay().CreateBrowser(window, *this);
                Windows().PlaceNative(window);
            }
            return 0;
        case WM_ERASEBKGND:
            return 1;
        case WM_SETFOCUS:
            if (NativeBrowser* native = BrowserOf(window))
                native->Focus();
            return 0;
        default:
            return DefaultWindowProcedure(window, message, wParam, lParam);
        }
    }

    bool BeforeNavigate(const std::u16string& url) override { return sink && sink->BeforeNavigate(url); }
    void NavigateComplete(const std::u16string& url) override {
        if (sink)
            sink->NavigateComplete(url);
    }
    void DocumentComplete(const std::u16string& url) override {
        if (sink)
            sink->DocumentComplete(url);
    }
    void ExternalRequested() override {
        if (sink)
            sink->ExternalRequested();
    }
    bool ContextMenuRequested() override { return sink && sink->ContextMenuRequested(); }
    DWORD HostFlags() override { return sink ? sink->HostFlags() : 0; }
    bool FullScreenChanged(bool fullScreen) override { return sink && sink->FullScreenChanged(fullScreen); }

    BrowserEvents* sink = nullptr;
};

} // namespace

std::unique_ptr<WindowProcedure> MakeBrowserControl() { return std::make_unique<BrowserControl>(); }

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

} // namespace platform
