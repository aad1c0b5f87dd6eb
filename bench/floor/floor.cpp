// yunzhan-bench-floor URL [--views 1|2] [--game-size WxH] [--cert FILE]: the least a launcher can be,
// GTK windows with WebKit views and nothing else, for the benchmarks to measure the launcher against.
//
// With two views the first shows URL in a login-sized window, and a page going to a "client=1" address
// opens in a second, game-sized window, as the launcher hands off. With one view URL opens game-sized.
// SIGUSR1 signs in on the demo login page through its own form; SIGTERM ends the program.
// BENCH_FLOOR_SANDBOX=1 runs its web processes in the engine's bubblewrap sandbox, as the launcher does.

#include "platform/support/glib_ptr.h"

#include <glib-unix.h>
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

namespace {

constexpr int loginWidth = 631;
constexpr int loginHeight = 444;

using platform::GObjectPtr;

struct Floor {
    WebKitWebContext* context = nullptr;
    WebKitWebView* first = nullptr;
    WebKitWebView* game = nullptr;
    bool twoViews = true;
    int gameWidth = 1000;
    int gameHeight = 670;
};

WebKitWebView* OpenWindow(Floor& floor, int width, int height, const char* title) {
    GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_title(GTK_WINDOW(window), title);
    gtk_window_set_default_size(GTK_WINDOW(window), width, height);
    g_signal_connect(window, "destroy", G_CALLBACK(gtk_main_quit), nullptr);
    GtkWidget* view = webkit_web_view_new_with_context(floor.context);
    gtk_container_add(GTK_CONTAINER(window), view);
    gtk_widget_show_all(window);
    return WEBKIT_WEB_VIEW(view);
}

gboolean OnDecidePolicy(WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type,
                        gpointer data) {
    auto& floor = *static_cast<Floor*>(data);
    if (type != WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION)
        return FALSE;
    WebKitNavigationAction* action =
        webkit_navigation_policy_decision_get_navigation_action(WEBKIT_NAVIGATION_POLICY_DECISION(decision));
    const char* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
    if (uri == nullptr || std::strstr(uri, "client=1") == nullptr)
        return FALSE;
    webkit_policy_decision_ignore(decision);
    if (floor.game == nullptr)
        floor.game = OpenWindow(floor, floor.gameWidth, floor.gameHeight, "floor game");
    webkit_web_view_load_uri(floor.game, uri);
    return TRUE;
}

gboolean OnSignInSignal(gpointer data) {
    auto& floor = *static_cast<Floor*>(data);
    static const char script[] = "document.getElementById('account').value = 'bench';"
                                 "document.getElementById('login').requestSubmit();";
    webkit_web_view_evaluate_javascript(floor.first, script, -1, nullptr, nullptr, nullptr, nullptr, nullptr);
    return G_SOURCE_CONTINUE;
}

gboolean OnTerminate(gpointer) {
    gtk_main_quit();
    return G_SOURCE_REMOVE;
}

bool TrustCertificate(WebKitWebContext* context, const char* path) {
    GError* error = nullptr;
    GObjectPtr<GTlsCertificate> certificate(g_tls_certificate_new_from_file(path, &error));
    if (!certificate) {
        std::fprintf(stderr, "yunzhan-bench-floor: %s\n", error->message);
        g_error_free(error);
        return false;
    }
    // Trusted for the demo host only, as the launcher's demo build does.
    webkit_web_context_allow_tls_certificate_for_host(context, certificate.get(), "localhost");
    return true;
}

int Usage() {
    std::fprintf(stderr, "usage: yunzhan-bench-floor URL [--views 1|2] [--game-size WxH] [--cert FILE]\n");
    return 2;
}

} // namespace

int main(int argc, char** argv) {
    const char* url = nullptr;
    const char* cert = nullptr;
    Floor floor;
    for (int i = 1; i < argc; ++i) {
        std::string name = argv[i];
        const char* value = i + 1 < argc ? argv[i + 1] : nullptr;
        if (!name.starts_with("--")) {
            if (url != nullptr)
                return Usage();
            url = argv[i];
            continue;
        }
        if (value == nullptr)
            return Usage();
        ++i;
        if (name == "--views")
            floor.twoViews = std::string(value) == "2";
        else if (name == "--cert")
            cert = value;
        else if (name != "--game-size" ||
                 std::sscanf(value, "%dx%d", &floor.gameWidth, &floor.gameHeight) != 2)
            return Usage();
    }
    if (url == nullptr) {
        return Usage();
    }
    gtk_init(&argc, &argv);
    floor.context = webkit_web_context_get_default();
    // The launcher confines its pages with bubblewrap; this floor pays for the same, to show what it costs.
    if (const char* sandbox = std::getenv("BENCH_FLOOR_SANDBOX"); sandbox && std::string(sandbox) == "1")
        webkit_web_context_set_sandbox_enabled(floor.context, TRUE);
    if (cert != nullptr && !TrustCertificate(floor.context, cert))
        return 1;

    if (floor.twoViews) {
        floor.first = OpenWindow(floor, loginWidth, loginHeight, "floor login");
        g_signal_connect(floor.first, "decide-policy", G_CALLBACK(OnDecidePolicy), &floor);
    } else {
        floor.first = OpenWindow(floor, floor.gameWidth, floor.gameHeight, "floor");
    }
    g_unix_signal_add(SIGUSR1, OnSignInSignal, &floor);
    g_unix_signal_add(SIGTERM, OnTerminate, nullptr);
    g_unix_signal_add(SIGINT, OnTerminate, nullptr);
    webkit_web_view_load_uri(floor.first, url);
    gtk_main();
    return 0;
}
