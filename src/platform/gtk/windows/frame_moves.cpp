/*
 * Finds the X parent of a mapped window, subscribes to that parent's structure events and calls
 * back when one arrives that reconfigures it. The set of watched ids links the two halves:
 * watching adds to it, and the event filter matches against it and drops destroyed windows.
 */
#include "platform/gtk/windows/frame_moves.h"

#include "platform/gtk/windows/x_property.h"

#include <gdk/gdkx.h>

#include <memory>

namespace platform::x11 {

FrameMoves::FrameMoves(std::function<void()> whenMoved) : moved(std::move(whenMoved)) {
    // Frames are not the toolkit's windows: their events reach only the filters for all windows.
    gdk_window_add_filter(nullptr, &FrameMoves::Filter, this);
}

// Removal matches on function and data together, so both must be the pair given when the filter
// was added; otherwise events would reach a destroyed object.
FrameMoves::~FrameMoves() {
    gdk_window_remove_filter(nullptr, &FrameMoves::Filter, this);
}

void FrameMoves::Watch(GdkWindow* window) {
    if (!window || !GDK_IS_X11_WINDOW(window))
        return;
    GdkDisplay* display = gdk_window_get_display(window);
    ::Display* xDisplay = GDK_DISPLAY_XDISPLAY(display);
    ::Window root = None;
    ::Window parent = None;
    ::Window* rawChildren = nullptr;
    unsigned count = 0;
    // The window manager may take its frame away at any time.
    gdk_x11_display_error_trap_push(display);
    XQueryTree(xDisplay, GDK_WINDOW_XID(window), &root, &parent, &rawChildren, &count);
    const XMemory<::Window> children(rawChildren);
    // A parent equal to the root means no frame, and a failed query leaves it None. A frame
    // already known is not subscribed again.
    if (parent != None && parent != root && !frames.contains(parent)) {
        XSelectInput(xDisplay, parent, StructureNotifyMask);
        frames.insert(parent);
    }
    gdk_x11_display_error_trap_pop_ignored(display);
}

GdkFilterReturn FrameMoves::Filter(GdkXEvent* event, GdkEvent*, gpointer data) {
    auto* self = static_cast<FrameMoves*>(data);
    const XEvent* xEvent = static_cast<const XEvent*>(event);
    // X may reuse a destroyed window's id, so it must not stay in the set.
    if (xEvent->type == DestroyNotify)
        self->frames.erase(xEvent->xdestroywindow.window);
    else if (xEvent->type == ConfigureNotify && self->frames.contains(xEvent->xconfigure.window))
        self->moved();
    // Events are only observed here; GDK and other filters still need them.
    return GDK_FILTER_CONTINUE;
}

} // namespace platform::x11
