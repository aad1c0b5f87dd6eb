// Owning holders for the GLib, GTK and GDK objects the display keeps.
#pragma once

#include "platform/support/glib_ptr.h"

#include <gtk/gtk.h>

#include <memory>

namespace platform::x11 {

// A widget we created and destroy: its toplevel (or its place in a container) goes with it, then our
// reference.
inline void DestroyWidget(GtkWidget* widget) {
    gtk_widget_destroy(widget);
    g_object_unref(widget);
}
using WidgetPtr = CHandle<GtkWidget, DestroyWidget>;

inline WidgetPtr AdoptWidget(GtkWidget* widget) {
    return WidgetPtr(GTK_WIDGET(g_object_ref_sink(widget)));
}

} // namespace platform::x11
