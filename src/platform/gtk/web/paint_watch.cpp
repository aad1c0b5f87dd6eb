#include "platform/gtk/web/paint_watch.h"

#include <cstdlib>
#include <string_view>

namespace platform::x11 {

namespace {

// Long enough for a slow machine to draw a page it has loaded, short enough that a player who sees an empty
// panel has not yet given up.
constexpr guint paintLimitSeconds = 5;

// A desktop test's way to make the GPU path fail on a machine where it works.
bool TestIgnoresPaints() {
    const char* value = std::getenv("YUNZHAN_TEST_MISS_GPU_PAINTS");
    return value && std::string_view(value) == "1";
}

} // namespace

PaintWatch::PaintWatch(WebKitWebView* webView, std::function<void()> onMissing)
    : view(webView), missing(std::move(onMissing)), ignoresPaints(TestIgnoresPaints()) {
    g_signal_connect(view, "load-changed", G_CALLBACK(&PaintWatch::OnLoadChanged), this);
    g_signal_connect(view, "draw", G_CALLBACK(&PaintWatch::OnDraw), this);
    g_signal_connect(view, "map", G_CALLBACK(&PaintWatch::OnMap), this);
    g_signal_connect(view, "unmap", G_CALLBACK(&PaintWatch::OnUnmap), this);
}

PaintWatch::~PaintWatch() {
    Stop();
}

void PaintWatch::Stop() {
    overdue.Stop();
    g_signal_handlers_disconnect_by_data(view, this);
}

// A view that is not mapped draws nothing on any path, so only time on screen counts.
void PaintWatch::StartClockIfShown() {
    if (finished && !painted && gtk_widget_get_mapped(GTK_WIDGET(view)))
        overdue.Start(paintLimitSeconds, &PaintWatch::OnOverdue, this);
}

void PaintWatch::OnLoadChanged(WebKitWebView*, WebKitLoadEvent event, gpointer data) {
    auto* self = static_cast<PaintWatch*>(data);
    // What the view drew before the page committed was the page before it.
    if (event == WEBKIT_LOAD_COMMITTED) {
        self->painted = false;
        self->finished = false;
        self->overdue.Stop();
    }
    if (event != WEBKIT_LOAD_FINISHED)
        return;
    self->finished = true;
    if (self->painted)
        self->Stop();
    else
        self->StartClockIfShown();
}

// A draw of the view is the one sign GTK gives of a frame of the page reaching the screen: the engine asks
// for one for each frame the web process hands over. The frame clock ticks for the whole window whatever the
// view holds, so it could not tell.
gboolean PaintWatch::OnDraw(GtkWidget*, cairo_t*, gpointer data) {
    auto* self = static_cast<PaintWatch*>(data);
    if (self->ignoresPaints)
        return FALSE;
    self->painted = true;
    self->overdue.Stop();
    if (self->finished)
        self->Stop();
    return FALSE;
}

void PaintWatch::OnMap(GtkWidget*, gpointer data) {
    static_cast<PaintWatch*>(data)->StartClockIfShown();
}

void PaintWatch::OnUnmap(GtkWidget*, gpointer data) {
    static_cast<PaintWatch*>(data)->overdue.Stop();
}

gboolean PaintWatch::OnOverdue(gpointer data) {
    auto* self = static_cast<PaintWatch*>(data);
    self->overdue.Fired();
    self->Stop();
    // May replace the view's web process, and with it this watch's purpose: nothing of `self` after it.
    self->missing();
    return G_SOURCE_REMOVE;
}

} // namespace platform::x11
