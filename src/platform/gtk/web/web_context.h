// The one WebKit context and website data manager every web view shares: the extension that gives pages
// window.external, persistent cookies, the disk cache, TLS rules. Made on first use, so start-up never waits
// for it.
#pragma once

#include "platform/contract/display.h"
#include "platform/gtk/web/login_site.h"
#include "platform/gtk/web/login_trust.h"
#include "platform/gtk/web/render_path.h"
#include "platform/support/glib_handles.h"

#include <webkit2/webkit2.h>

#include <functional>
#include <future>
#include <optional>
#include <string>
#include <vector>

namespace platform::x11 {

class WebContext {
public:
    // `loginSite` is the application's: its certificate is read and trusted when the context is made.
    explicit WebContext(LoginSite loginSite);
    ~WebContext();
    WebContext(const WebContext&) = delete;
    WebContext& operator=(const WebContext&) = delete;

    WebKitWebContext* Context();

    // A new view (a floating reference) with its own content rules. It joins the web process of a view that
    // is open already, so a second window starts no process and takes no memory of its own for one.
    GtkWidget* NewView(WebKitUserContentManager* content);

    // The login host's certificate, read with the context.
    const LoginTrust& Trust();

    // Whether a new view is to be watched for its first paint: the engine's GPU path is in use and has not
    // failed yet.
    bool WatchesPaint();
    // The GPU path failed: this machine is marked for the software path, every view draws without the GPU
    // from now on, and the pages are loaded again in a new web process.
    void FallBackToSoftware();

    // The engine's stored data, one record per origin name; `done` runs later on this thread, with nothing
    // (fetch) or false (removal) when the engine failed, and not at all once the context is gone.
    void Fetch(std::function<void(std::optional<std::vector<WebDataRecord>>)> done);
    void Remove(const std::string& origin, bool cookies, std::function<void(bool removed)> done);

private:
    void Create();
    WebKitWebsiteDataManager* Manager();
    static void OnViewGone(gpointer self, GObject* view);
    static void DrawWithoutGpu(GObject* view);

    GObjectPtr<WebKitWebsiteDataManager> manager;
    GObjectPtr<WebKitWebContext> context;
    GObjectPtr<GCancellable> cancellable;
    LoginSite site;
    std::optional<LoginTrust> loginTrust;
    std::vector<GObject*> views;       // the views alive, oldest first; not owned
    std::future<bool> sandboxCanStart; // asked at once, so the answer is there when the first view needs it
    platform::RenderPath renderPath = platform::RenderPath::PlayerChosen; // chosen with the context
    bool fellBack = false; // the GPU path failed during this run
};

} // namespace platform::x11
