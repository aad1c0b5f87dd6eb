#include "platform/gtk/windows/activation_request.h"

#include <gdk/gdkx.h>

namespace platform::x11 {

namespace {

constexpr long sourcePager = 2;

} // namespace

void AskToActivate(GdkWindow* window) {
    GdkDisplay* display = gdk_window_get_display(window);
    ::Display* x = GDK_DISPLAY_XDISPLAY(display);
    const guint32 now = gdk_x11_get_server_time(window);
    gdk_x11_window_set_user_time(window, now);
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.serial = 0;
    event.xclient.send_event = True;
    event.xclient.display = x;
    event.xclient.window = GDK_WINDOW_XID(window);
    event.xclient.message_type = gdk_x11_get_xatom_by_name_for_display(display, "_NET_ACTIVE_WINDOW");
    event.xclient.format = 32;
    event.xclient.data.l[0] = sourcePager;
    event.xclient.data.l[1] = long(now);
    event.xclient.data.l[2] = 0; // no window of ours is active
    XSendEvent(x, DefaultRootWindow(x), False, SubstructureRedirectMask | SubstructureNotifyMask, &event);
}

} // namespace platform::x11
