#include "platform/x11/gtk_web_engine.h"

#include "platform/window_system.h"
#include "platform/x11/web_view.h"

namespace platform::x11 {

std::unique_ptr<NativeBrowser> GtkWebEngine::CreateBrowser(HWND control, BrowserEvents& events) {
    // Views belong to the model's windows, which all go before the display does.
    const HWND topLevel = Windows().TopLevelOf(control);
    return std::make_unique<WebView>(context, control, events,
                                     [this, topLevel] { return windows.Find(topLevel); });
}

} // namespace platform::x11
