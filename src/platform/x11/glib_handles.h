// Owning holders for the GLib, GTK and GDK objects the display keeps.
#pragma once

#include <gtk/gtk.h>

#include <memory>

namespace platform::x11 {

struct GObjectUnref {
    void operator()(gpointer object) const { g_object_unref(object); }
};

// One reference to a GObject (transfer full).
template <typename T> using GObjectPtr = std::unique_ptr<T, GObjectUnref>;

template <typename T> GObjectPtr<T> AdoptGObject(T* object) {
    return GObjectPtr<T>(object);
}

// A reference of our own to an object someone else also holds (transfer none, or a floating reference).
template <typename T> GObjectPtr<T> RefGObject(T* object) {
    return GObjectPtr<T>(object ? static_cast<T*>(g_object_ref_sink(object)) : nullptr);
}

// A widget we created and destroy: its toplevel (or its place in a container) goes with it, then our
// reference.
struct WidgetDestroy {
    void operator()(GtkWidget* widget) const {
        gtk_widget_destroy(widget);
        g_object_unref(widget);
    }
};
using WidgetPtr = std::unique_ptr<GtkWidget, WidgetDestroy>;

inline WidgetPtr AdoptWidget(GtkWidget* widget) {
    return WidgetPtr(GTK_WIDGET(g_object_ref_sink(widget)));
}

struct GFreeRelease {
    void operator()(gpointer memory) const { g_free(memory); }
};
using GCharPtr = std::unique_ptr<gchar, GFreeRelease>;

struct GErrorRelease {
    void operator()(GError* error) const { g_error_free(error); }
};
using GErrorPtr = std::unique_ptr<GError, GErrorRelease>;

} // namespace platform::x11
