// Owning holders for GLib memory and GObject references, for every part that talks to GLib (the display, the
// drawing code, the web-process extension, the tests and the bench).
#pragma once

#include <gio/gio.h>
#include <glib-object.h>

#include <memory>

namespace platform {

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

struct GFreeRelease {
    void operator()(gpointer memory) const { g_free(memory); }
};
using GCharPtr = std::unique_ptr<gchar, GFreeRelease>;

struct GErrorRelease {
    void operator()(GError* error) const { g_error_free(error); }
};
using GErrorPtr = std::unique_ptr<GError, GErrorRelease>;

struct GVariantRelease {
    void operator()(GVariant* value) const { g_variant_unref(value); }
};
// One reference to a GVariant; a floating one is sunk first (TakeVariant).
using GVariantPtr = std::unique_ptr<GVariant, GVariantRelease>;
inline GVariantPtr TakeVariant(GVariant* value) {
    return GVariantPtr(value ? g_variant_ref_sink(value) : nullptr);
}

struct GMainContextRelease {
    void operator()(GMainContext* context) const { g_main_context_unref(context); }
};
using GMainContextPtr = std::unique_ptr<GMainContext, GMainContextRelease>;

struct GDBusNodeInfoRelease {
    void operator()(GDBusNodeInfo* node) const { g_dbus_node_info_unref(node); }
};
// A parsed D-Bus introspection description.
using GDBusNodeInfoPtr = std::unique_ptr<GDBusNodeInfo, GDBusNodeInfoRelease>;

} // namespace platform
