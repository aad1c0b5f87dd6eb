// Owning holders for GLib memory and GObject references, for every part that talks to GLib (the display, the
// drawing code, the web-process extension, the tests and the bench).
#pragma once

#include "platform/support/c_handle.h"

#include <gio/gio.h>
#include <glib-object.h>

#include <memory>

namespace platform {

// One reference to a GObject (transfer full).
template <typename T> using GObjectPtr = CHandle<T, g_object_unref>;

template <typename T> GObjectPtr<T> AdoptGObject(T* object) {
    return GObjectPtr<T>(object);
}

// A reference of our own to an object someone else also holds (transfer none, or a floating reference).
template <typename T> GObjectPtr<T> RefGObject(T* object) {
    return GObjectPtr<T>(object ? static_cast<T*>(g_object_ref_sink(object)) : nullptr);
}

using GCharPtr = CHandle<gchar, g_free>;

using GErrorPtr = CHandle<GError, g_error_free>;

// One reference to a GVariant; a floating one is sunk first (TakeVariant).
using GVariantPtr = CHandle<GVariant, g_variant_unref>;
inline GVariantPtr TakeVariant(GVariant* value) {
    return GVariantPtr(value ? g_variant_ref_sink(value) : nullptr);
}

using GMainContextPtr = CHandle<GMainContext, g_main_context_unref>;

// A parsed D-Bus introspection description.
using GDBusNodeInfoPtr = CHandle<GDBusNodeInfo, g_dbus_node_info_unref>;

} // namespace platform
