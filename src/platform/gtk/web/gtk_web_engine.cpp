#include "platform/gtk/web/gtk_web_engine.h"

#include "platform/gtk/web/web_view.h"
#include "platform/model/window_system.h"

namespace platform::x11 {

std::unique_ptr<NativeBrowser> GtkWebEngine::CreateBrowser(HWND control, BrowserEvents& events) {
    // Views belong to the model's windows, which all go before the display does.
    const HWND topLevel = Windows().TopLevelOf(control);
    return std::make_unique<WebView>(context, control, events,
                                     [this, topLevel] { return windows.Find(topLevel); });
}

} // namespace platform::x11
