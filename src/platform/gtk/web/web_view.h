// A real web view as a control's native child: a WebKitWebView in its top-level window's GtkFixed, its
// navigation, load, script-object and context-menu signals turned into the control's events.
#pragma once

#include "platform/contract/display.h"
#include "platform/gtk/web/new_window_policy.h"
#include "platform/gtk/web/paint_watch.h"
#include "platform/gtk/web/view_recovery.h"
#include "platform/model/window_system.h"
#include "platform/support/glib_handles.h"

#include <webkit2/webkit2.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace platform::x11 {

class TopLevelWindow;
class WebContext;

class WebView final : public NativeBrowser {
public:
    // `control` is the model's window the view shows for; `host` finds the top-level window that holds the
    // view, or null once it has gone.
    WebView(WebContext& context, HWND control, BrowserEvents& events, std::function<TopLevelWindow*()> host);
    ~WebView() override;

    void Navigate(const std::u16string& url) override;
    void Reload() override;
    void Place(const RECT& rect, bool visible) override;
    void Focus() override;
    void SetHostFlags(DWORD flags) override;
    void LeaveFullScreen() override;
    void SetAutoplay(Autoplay chosen) override { autoplay = chosen; }

private:
    static gboolean OnDecidePolicy(WebKitWebView*, WebKitPolicyDecision* decision,
                                   WebKitPolicyDecisionType type, gpointer self);
    static void OnLoadChanged(WebKitWebView* view, WebKitLoadEvent event, gpointer self);
    static gboolean OnUserMessage(WebKitWebView*, WebKitUserMessage* message, gpointer self);
    static gboolean OnContextMenu(WebKitWebView*, WebKitContextMenu*, GdkEvent*, WebKitHitTestResult*,
                                  gpointer self);
    static gboolean OnKeyPressAfter(GtkWidget*, GdkEventKey* event, gpointer self);
    static gboolean OnEnterFullScreen(WebKitWebView*, gpointer self);
    static gboolean OnLeaveFullScreen(WebKitWebView*, gpointer self);
    static gboolean OnPlayerPress(GtkWidget*, GdkEvent*, gpointer self);
    static GtkWidget* OnCreate(WebKitWebView*, WebKitNavigationAction* action, gpointer self);
    static void OnHostHidden(GtkWidget*, gpointer self);
    static void OnHostShown(GtkWidget*, gpointer self);
    static gboolean OnHostMapped(GtkWidget*, GdkEvent*, gpointer self);
    static gboolean OnKeyPress(GtkWidget*, GdkEventKey* event, gpointer self);

    void Load(const std::string& address);
    void PlaceView(const RECT& rect, bool visible);
    void LeaveNativeWindow();

    bool DecideNavigation(WebKitNavigationPolicyDecision* decision);
    // Lets a navigation go on, under the view's autoplay rule.
    void Use(WebKitPolicyDecision* decision);
    void OpenNewWindow(WebKitNavigationAction* action);

    // The engine's signals are the outermost dispatch of a view's events: each handler holds the control's
    // record, so a host that destroys its window meanwhile leaves this view alive until the handler returns.
    static bool ControlGone(const WindowSystem::Hold& hold);

    HWND control;
    BrowserEvents& events;
    std::function<TopLevelWindow*()> host;
    GObjectPtr<WebKitUserContentManager> content;
    WidgetPtr view;
    // The top-level window the view was put in: its hiding mutes the page (the boss key keeps it quiet).
    GObjectPtr<GtkWidget> hostWindow;
    NewWindowPolicy newWindows;
    DWORD hostFlags = 0;
    std::optional<RECT> placedRect; // where the host last put the view, and whether it showed it
    bool placedVisible = false;
    Autoplay autoplay = Autoplay::EngineDefault;
    std::unique_ptr<ViewRecovery> recovery;
    std::unique_ptr<PaintWatch> paintWatch; // only while the GPU path is on trial
};

} // namespace platform::x11
