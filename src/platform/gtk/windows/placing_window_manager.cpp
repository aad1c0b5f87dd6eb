/*
 * Follows the root window's property to the window manager's check window, reads the name there
 * and compares it with a single known one. A display that is not X11, or a root without the
 * property, counts as false.
 */
#include "platform/gtk/windows/placing_window_manager.h"

#include "platform/gtk/windows/x_property.h"

#include <X11/Xatom.h>
#include <gdk/gdkx.h>

#include <string>
#include <vector>

namespace platform::x11 {

bool WindowManagerPlacesWindows(GdkDisplay* display) {
    if (!GDK_IS_X11_DISPLAY(display))
        return false;
    ::Display* xDisplay = GDK_DISPLAY_XDISPLAY(display);
    const std::vector<long> check =
        LongProperty(xDisplay, DefaultRootWindow(xDisplay),
                     XInternAtom(xDisplay, "_NET_SUPPORTING_WM_CHECK", False), XA_WINDOW);
    if (check.empty())
        return false;
    // The check window of a window manager that has gone is gone too.
    gdk_x11_display_error_trap_push(display);
    const std::string name =
        TextProperty(xDisplay, ::Window(check.front()), XInternAtom(xDisplay, "_NET_WM_NAME", False),
                     XInternAtom(xDisplay, "UTF8_STRING", False));
    gdk_x11_display_error_trap_pop_ignored(display);
    // The match is exact, so an empty or differently spelled name gives false.
    return name == "Weston WM";
}

} // namespace platform::x11
