// The web engine role of the X11 display: WebKitGTK views placed in their top-level window, and the engine's
// stored data.
#pragma once

#include "platform/contract/display.h"
#include "platform/gtk/web/login_site.h"
#include "platform/gtk/web/web_context.h"
#include "platform/gtk/windows/gtk_windows.h"

namespace platform::x11 {

class GtkWebEngine final : public WebEngine {
public:
    GtkWebEngine(GtkWindows& shownWindows, const LoginSite& loginSite)
        : windows(shownWindows), context(loginSite) {}

    std::unique_ptr<NativeBrowser> CreateBrowser(HWND control, BrowserEvents& events) override;
    void FetchWebData(std::function<void(std::optional<std::vector<WebDataRecord>>)> done) override {
        context.Fetch(std::move(done));
    }
    void RemoveWebData(const std::string& origin, bool cookies, std::function<void(bool)> done) override {
        context.Remove(origin, cookies, std::move(done));
    }

private:
    GtkWindows& windows;
    WebContext context;
};

} // namespace platform::x11
