// Watches a view on the engine's GPU path for the paint of its first page: a page that finished loading and
// was not drawn within a few seconds while the view was on screen means that path fails on this machine.
#pragma once

#include "platform/support/timeout_source.h"

#include <webkit2/webkit2.h>

#include <functional>

namespace platform::x11 {

class PaintWatch {
public:
    // `missing` runs once, when the paint is overdue; after a paint the watch does nothing more.
    PaintWatch(WebKitWebView* view, std::function<void()> missing);
    ~PaintWatch();
    PaintWatch(const PaintWatch&) = delete;
    PaintWatch& operator=(const PaintWatch&) = delete;

private:
    static void OnLoadChanged(WebKitWebView*, WebKitLoadEvent event, gpointer self);
    static gboolean OnDraw(GtkWidget*, cairo_t*, gpointer self);
    static void OnMap(GtkWidget*, gpointer self);
    static void OnUnmap(GtkWidget*, gpointer self);
    static gboolean OnOverdue(gpointer self);

    void StartClockIfShown();
    void Stop();

    WebKitWebView* view; // not owned: the host holds the view and this together
    std::function<void()> missing;
    bool finished = false; // the page in the view has finished loading
    bool painted = false;  // the view has drawn since that page committed
    bool ignoresPaints;    // test switch: the GPU path's paints count as missing
    TimeoutSource overdue;
};

} // namespace platform::x11
