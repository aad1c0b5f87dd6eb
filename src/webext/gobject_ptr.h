// Owns one reference to a GObject (a JSC value, context or message) and drops it when it goes.
#pragma once

#include <glib-object.h>

#include <memory>

struct GObjectUnref {
    void operator()(gpointer object) const { g_object_unref(object); }
};

template <typename T> using GObjectPtr = std::unique_ptr<T, GObjectUnref>;

// Adopts a reference the caller was given (transfer full).
template <typename T> GObjectPtr<T> AdoptGObject(T* object) {
    return GObjectPtr<T>(object);
}
