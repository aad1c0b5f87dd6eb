#include "platform/gtk/web/web_view.h"

#include "platform/gtk/web/download_saver.h"
#include "platform/gtk/web/web_context.h"
#include "platform/gtk/windows/top_level_window.h"
#include "platform/model/input.h"
#include "platform/support/text.h"
#include "protocol/external_messages.h"

namespace platform::x11 {

namespace {

constexpr DWORD noScrollBars = 0x8;
constexpr char fullScreenWorld[] = "yunzhan-full-screen";

// Scroll bars hidden, the page still scrollable by its script.
constexpr char noScrollBarsStyle[] = "html, body { scrollbar-width: none !important; }"
                                     "::-webkit-scrollbar { display: none !important; width: 0 !important;"
                                     " height: 0 !important; }";

} // namespace

WebView::WebView(WebContext& context, HWND shownFor, BrowserEvents& sink,
                 std::function<TopLevelWindow*()> findHost)
    : control(shownFor), events(sink), host(std::move(findHost)),
      content(AdoptGObject(webkit_user_content_manager_new())) {
    view = AdoptWidget(context.NewView(content.get()));
    WebKitWebView* webView = WEBKIT_WEB_VIEW(view.get());
    g_signal_connect(webView, "decide-policy", G_CALLBACK(&WebView::OnDecidePolicy), this);
    g_signal_connect(webView, "load-changed", G_CALLBACK(&WebView::OnLoadChanged), this);
    g_signal_connect(webView, "user-message-received", G_CALLBACK(&WebView::OnUserMessage), this);
    g_signal_connect(webView, "context-menu", G_CALLBACK(&WebView::OnContextMenu), this);
    g_signal_connect_after(webView, "key-press-event", G_CALLBACK(&WebView::OnKeyPressAfter), this);
    g_signal_connect(webView, "enter-fullscreen", G_CALLBACK(&WebView::OnEnterFullScreen), this);
    g_signal_connect(webView, "leave-fullscreen", G_CALLBACK(&WebView::OnLeaveFullScreen), this);
    g_signal_connect(webView, "button-press-event", G_CALLBACK(&WebView::OnPlayerPress), this);
    g_signal_connect(webView, "key-press-event", G_CALLBACK(&WebView::OnPlayerPress), this);
    g_signal_connect(webView, "create", G_CALLBACK(&WebView::OnCreate), this);
    g_signal_connect(webView, "key-press-event", G_CALLBACK(&WebView::OnKeyPress), this);
    recovery = std::make_unique<ViewRecovery>(
        webView, context.Trust(), [this](const std::string& address) { Load(address); },
        [this] {
            if (placedRect)
                PlaceView(*placedRect, placedVisible);
        });
    if (context.WatchesPaint())
        paintWatch = std::make_unique<PaintWatch>(webView, [&context] { context.FallBackToSoftware(); });
    if (TopLevelWindow* topLevel = host()) {
        gtk_fixed_put(topLevel->Children(), view.get(), 0, 0);
        hostWindow = RefGObject(GTK_WIDGET(topLevel->Window()));
        g_signal_connect(hostWindow.get(), "hide", G_CALLBACK(&WebView::OnHostHidden), this);
        g_signal_connect(hostWindow.get(), "show", G_CALLBACK(&WebView::OnHostShown), this);
        g_signal_connect(hostWindow.get(), "map-event", G_CALLBACK(&WebView::OnHostMapped), this);
    }
}

WebView::~WebView() {
    g_signal_handlers_disconnect_by_data(view.get(), this);
    if (hostWindow)
        g_signal_handlers_disconnect_by_data(hostWindow.get(), this);
    if (TopLevelWindow* topLevel = host())
        topLevel->NativeChildGone(this);
}

// The view's own mute, apart from what the page muted itself: unmuting gives the page back its own state.
void WebView::OnHostHidden(GtkWidget*, gpointer self) {
    webkit_web_view_set_is_muted(WEBKIT_WEB_VIEW(static_cast<WebView*>(self)->view.get()), TRUE);
}

void WebView::OnHostShown(GtkWidget*, gpointer self) {
    webkit_web_view_set_is_muted(WEBKIT_WEB_VIEW(static_cast<WebView*>(self)->view.get()), FALSE);
}

gboolean WebView::OnHostMapped(GtkWidget*, GdkEvent*, gpointer self) {
    static_cast<WebView*>(self)->LeaveNativeWindow();
    return FALSE;
}

// A pointer lock makes the view's window a native X window of its own (the engine asks for its X id), and on
// the software path such a view draws nothing more once its top-level window was unmapped and mapped again:
// a hide, a minimise, another workspace. Put back in its place, the view gets an ordinary window again and
// draws on; its page runs on untouched.
void WebView::LeaveNativeWindow() {
    GdkWindow* own = gtk_widget_get_window(view.get());
    TopLevelWindow* topLevel = host();
    if (!own || !gdk_window_has_native(own) || !topLevel || !placedRect ||
        gtk_widget_get_parent(view.get()) != GTK_WIDGET(topLevel->Children()))
        return;
    GtkWidget* focus = gtk_window_get_focus(topLevel->Window());
    const bool hadKeyboard = FocusWindow() == control ||
                             (focus && (focus == view.get() || gtk_widget_is_ancestor(focus, view.get())));
    // The view's own reference keeps it alive out of its container.
    gtk_container_remove(GTK_CONTAINER(topLevel->Children()), view.get());
    gtk_fixed_put(topLevel->Children(), view.get(), placedRect->left, placedRect->top);
    PlaceView(*placedRect, placedVisible);
    if (hadKeyboard && gtk_widget_get_visible(view.get()))
        gtk_widget_grab_focus(view.get());
}

void WebView::Navigate(const std::u16string& url) {
    const std::string address = Utf16ToUtf8(url);
    recovery->Navigating(address);
    Load(address);
}

void WebView::Load(const std::string& address) {
    webkit_web_view_load_uri(WEBKIT_WEB_VIEW(view.get()), address.c_str());
}

void WebView::Reload() {
    recovery->Reload();
}

void WebView::Place(const RECT& rect, bool visible) {
    placedRect = rect;
    placedVisible = visible;
    PlaceView(rect, visible);
}

void WebView::PlaceView(const RECT& rect, bool hostVisible) {
    // The error page is seen even where the host waits for a first page before it shows the view.
    const bool visible = hostVisible || recovery->ErrorPageShown();
    TopLevelWindow* topLevel = host();
    if (!topLevel)
        return;
    GtkWidget* fixed = GTK_WIDGET(topLevel->Children());
    const bool held = gtk_widget_get_parent(view.get()) == fixed;
    if (held)
        gtk_fixed_move(topLevel->Children(), view.get(), rect.left, rect.top);
    const int width = std::max<int>(rect.Width(), 1);
    const int height = std::max<int>(rect.Height(), 1);
    gtk_widget_set_size_request(view.get(), width, height);
    const bool wasVisible = gtk_widget_get_visible(view.get());
    gtk_widget_set_visible(view.get(), visible);
    // A hidden view loses the keyboard: shown again it takes it back if its control still has it.
    if (visible && !wasVisible && FocusWindow() == control)
        gtk_widget_grab_focus(view.get());
    // The window lays its children out only after the window manager has confirmed its own new size. Until
    // then the mouse would still find the view where it was, over what the model has put there now (the
    // title bar after full screen), so the view goes to its new place at once.
    if (held && visible && gtk_widget_get_realized(view.get())) {
        GtkAllocation origin;
        gtk_widget_get_allocation(fixed, &origin);
        gtk_widget_get_preferred_size(view.get(), nullptr, nullptr);
        GtkAllocation allocation{origin.x + rect.left, origin.y + rect.top, width, height};
        gtk_widget_size_allocate(view.get(), &allocation);
    }
    const GdkRectangle area{rect.left, rect.top, rect.Width(), rect.Height()};
    topLevel->NativeChildPlaced(this, area, visible && rect.Width() > 0 && rect.Height() > 0);
}

void WebView::Focus() {
    // A hidden view cannot hold the keyboard; it takes it as it is shown.
    if (gtk_widget_get_visible(view.get()))
        gtk_widget_grab_focus(view.get());
}

void WebView::SetHostFlags(DWORD flags) {
    if (flags == hostFlags)
        return;
    hostFlags = flags;
    // The view draws no border of its own, so only the scroll bars need a style.
    webkit_user_content_manager_remove_all_style_sheets(content.get());
    if (flags & noScrollBars) {
        WebKitUserStyleSheet* sheet =
            webkit_user_style_sheet_new(noScrollBarsStyle, WEBKIT_USER_CONTENT_INJECT_ALL_FRAMES,
                                        WEBKIT_USER_STYLE_LEVEL_USER, nullptr, nullptr);
        webkit_user_content_manager_add_style_sheet(content.get(), sheet);
        webkit_user_style_sheet_unref(sheet);
    }
}

void WebView::LeaveFullScreen() {
    // In a world of its own, so a page cannot replace what the call finds.
    webkit_web_view_evaluate_javascript(WEBKIT_WEB_VIEW(view.get()),
                                        "if (document.fullscreenElement) document.exitFullscreen();", -1,
                                        fullScreenWorld, nullptr, nullptr, nullptr, nullptr);
}

bool WebView::DecideNavigation(WebKitNavigationPolicyDecision* decision) {
    WebKitNavigationAction* action = webkit_navigation_policy_decision_get_navigation_action(decision);
    WebKitURIRequest* request = webkit_navigation_action_get_request(action);
    const char* uri = webkit_uri_request_get_uri(request);
    return events.BeforeNavigate(Utf8ToUtf16(uri ? uri : ""));
}

void WebView::OpenNewWindow(WebKitNavigationAction* action) {
    // The launcher opens no windows for pages: the player's own browser gets what they asked for, nothing
    // else goes anywhere, and the host never sees it as one of this view's navigations.
    const char* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
    const std::string address = uri ? uri : "";
    if (newWindows.Allow(address, webkit_navigation_action_is_user_gesture(action)))
        OpenInPlayersBrowser(address);
}

gboolean WebView::OnDecidePolicy(WebKitWebView* webView, WebKitPolicyDecision* decision,
                                 WebKitPolicyDecisionType type, gpointer data) {
    auto* self = static_cast<WebView*>(data);
    if (type == WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION) {
        webkit_policy_decision_ignore(decision);
        self->OpenNewWindow(webkit_navigation_policy_decision_get_navigation_action(
            WEBKIT_NAVIGATION_POLICY_DECISION(decision)));
        return TRUE;
    }
    if (type == WEBKIT_POLICY_DECISION_TYPE_RESPONSE)
        return DownloadWhatTheViewCannotShow(WEBKIT_RESPONSE_POLICY_DECISION(decision)) ? TRUE : FALSE;
    if (type != WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION)
        return FALSE;
    auto* navigation = WEBKIT_NAVIGATION_POLICY_DECISION(decision);
    WebKitNavigationAction* navigationAction =
        webkit_navigation_policy_decision_get_navigation_action(navigation);
    if (self->recovery->IsErrorPageNavigation(
            webkit_uri_request_get_uri(webkit_navigation_action_get_request(navigationAction)))) {
        webkit_policy_decision_use(decision);
        return TRUE;
    }
    // Keep the decision alive: the host may run a nested loop or destroy its window before it answers.
    GObjectPtr<WebKitPolicyDecision> held(WEBKIT_POLICY_DECISION(g_object_ref(decision)));
    GObjectPtr<WebKitWebView> heldView(WEBKIT_WEB_VIEW(g_object_ref(webView)));
    WindowSystem::Hold hold(Windows(), self->control);
    const bool cancel = self->DecideNavigation(navigation);
    if (cancel || ControlGone(hold)) {
        webkit_policy_decision_ignore(held.get());
        return TRUE;
    }
    self->Use(held.get());
    return TRUE;
}

void WebView::Use(WebKitPolicyDecision* decision) {
    if (autoplay == Autoplay::EngineDefault) {
        webkit_policy_decision_use(decision);
        return;
    }
    // The policies go with each navigation, so a view made before its host chose still gets them.
    GObjectPtr<WebKitWebsitePolicies> policies =
        AdoptGObject(webkit_website_policies_new_with_policies("autoplay", WEBKIT_AUTOPLAY_ALLOW, nullptr));
    webkit_policy_decision_use_with_policies(decision, policies.get());
}

void WebView::OnLoadChanged(WebKitWebView* webView, WebKitLoadEvent event, gpointer data) {
    auto* self = static_cast<WebView*>(data);
    if (!self->recovery->Reports(event))
        return;
    WindowSystem::Hold hold(Windows(), self->control);
    const char* address = webkit_web_view_get_uri(webView);
    const std::u16string uri = Utf8ToUtf16(address ? address : "");
    switch (event) {
    case WEBKIT_LOAD_COMMITTED:
        self->events.NavigateComplete(uri);
        break;
    case WEBKIT_LOAD_FINISHED:
        self->events.DocumentComplete(uri);
        break;
    default:
        break;
    }
}

gboolean WebView::OnUserMessage(WebKitWebView*, WebKitUserMessage* message, gpointer data) {
    if (g_strcmp0(webkit_user_message_get_name(message), getExternalMessageName) != 0)
        return FALSE;
    auto* self = static_cast<WebView*>(data);
    WindowSystem::Hold hold(Windows(), self->control);
    self->events.ExternalRequested();
    return TRUE;
}

gboolean WebView::OnContextMenu(WebKitWebView*, WebKitContextMenu*, GdkEvent*, WebKitHitTestResult*,
                                gpointer data) {
    auto* self = static_cast<WebView*>(data);
    WindowSystem::Hold hold(Windows(), self->control);
    return self->events.ContextMenuRequested() ? TRUE : FALSE;
}

gboolean WebView::OnEnterFullScreen(WebKitWebView*, gpointer data) {
    // The host makes its window full screen itself; the engine then marks the window full screen too, so
    // the window manager and the host agree. A host that does not take it refuses the page.
    auto* self = static_cast<WebView*>(data);
    WindowSystem::Hold hold(Windows(), self->control);
    const bool taken = self->events.FullScreenChanged(true);
    return taken && !ControlGone(hold) ? FALSE : TRUE;
}

gboolean WebView::OnLeaveFullScreen(WebKitWebView*, gpointer data) {
    auto* self = static_cast<WebView*>(data);
    WindowSystem::Hold hold(Windows(), self->control);
    self->events.FullScreenChanged(false);
    return FALSE; // the engine takes the window out of full screen
}

bool WebView::ControlGone(const WindowSystem::Hold& hold) {
    return !hold.Record() || hold.Record()->destroyed;
}

gboolean WebView::OnKeyPressAfter(GtkWidget*, GdkEventKey* event, gpointer data) {
    // Runs only for keys the page did not take: the view hands those back.
    if (event->keyval != GDK_KEY_F5)
        return FALSE;
    static_cast<WebView*>(data)->Reload();
    return TRUE;
}

GtkWidget* WebView::OnCreate(WebKitWebView*, WebKitNavigationAction* action, gpointer data) {
    // A script's window.open asks for the new view itself, without a new-window decision first.
    static_cast<WebView*>(data)->OpenNewWindow(action);
    return nullptr;
}

gboolean WebView::OnPlayerPress(GtkWidget*, GdkEvent* event, gpointer data) {
    // A double or triple click comes as one more press event of the same press.
    if (event->type == GDK_BUTTON_PRESS || event->type == GDK_KEY_PRESS)
        static_cast<WebView*>(data)->newWindows.PlayerPressed();
    return FALSE;
}

gboolean WebView::OnKeyPress(GtkWidget*, GdkEventKey* event, gpointer data) {
    // With its web process gone the view has no page to hand F5 back: it reloads at once.
    auto* self = static_cast<WebView*>(data);
    if (event->keyval != GDK_KEY_F5 || !self->recovery->ProcessGone())
        return FALSE;
    self->Reload();
    return TRUE;
}

} // namespace platform::x11
