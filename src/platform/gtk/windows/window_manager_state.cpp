/*
 * Reads a window's state from its X properties and map state, and judges an event against such a
 * reading to tell whether the window is minimised. The reading is taken at the time of the call,
 * so it may be newer than the event.
 */
#include "platform/gtk/windows/window_manager_state.h"

#include "platform/gtk/windows/x_property.h"

#include <gdk/gdkx.h>

#include <X11/Xatom.h>
#include <X11/Xutil.h>

#include <algorithm>

namespace platform::x11 {

std::optional<bool> IconicAfter(WindowManagerEvent event, const WindowManagerState& now) {
    switch (event) {
    case WindowManagerEvent::Unmapped:
        if (now.iconic || now.mapped)
            return true;
        return std::nullopt;
    case WindowManagerEvent::Mapped:
        return false;
    case WindowManagerEvent::StateChanged:
        return now.iconic;
    }
    return std::nullopt;
}

WindowManagerState ReadWindowManagerState(GdkWindow* window) {
    GdkDisplay* display = gdk_window_get_display(window);
    ::Display* x = GDK_DISPLAY_XDISPLAY(display);
    const ::Window id = GDK_WINDOW_XID(window);
    WindowManagerState state;
    // The X window may vanish between these requests; untrapped, the resulting X error would by
    // default end the program.
    gdk_x11_display_error_trap_push(display);
    const Atom wmState = gdk_x11_get_xatom_by_name_for_display(display, "WM_STATE");
    const std::vector<long> icccm = LongProperty(x, id, wmState, wmState);
    const Atom netWmState = gdk_x11_get_xatom_by_name_for_display(display, "_NET_WM_STATE");
    const std::vector<long> net = LongProperty(x, id, netWmState, XA_ATOM);
    const long hidden = long(gdk_x11_get_xatom_by_name_for_display(display, "_NET_WM_STATE_HIDDEN"));
    // Either property is enough.
    state.iconic = (!icccm.empty() && icccm.front() == IconicState) ||
                   std::find(net.begin(), net.end(), hidden) != net.end();
    // A window that is mapped under an unmapped ancestor is IsUnviewable, which counts as mapped
    // here.
    XWindowAttributes attributes{};
    state.mapped = XGetWindowAttributes(x, id, &attributes) && attributes.map_state != IsUnmapped;
    gdk_x11_display_error_trap_pop_ignored(display);
    return state;
}

} // namespace platform::x11
