/*
 * Builds client messages by hand and sends them to the root window, with the event mask through
 * which a window manager receives such requests. Both requests name the pager as their source.
 * Nothing here waits for an answer, so a caller cannot tell from the return whether the window
 * manager complied.
 */
#include "platform/gtk/windows/activation_request.h"

#include <gdk/gdkx.h>

namespace platform::x11 {

namespace {

constexpr long sourcePager = 2;

} // namespace

void AskToActivate(GdkWindow* window) {
    GdkDisplay* display = gdk_window_get_display(window);
    ::Display* x = GDK_DISPLAY_XDISPLAY(display);
    // A round trip to the X server, which needs GDK_PROPERTY_CHANGE_MASK in the window's event
    // mask or it hangs. The same time goes into the window's user time and the message, so the two
    // agree.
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

void AskToPlace(GdkWindow* window, int x, int y, int width, int height) {
    GdkDisplay* display = gdk_window_get_display(window);
    ::Display* x11 = GDK_DISPLAY_XDISPLAY(display);
    const int scale = gdk_window_get_scale_factor(window);
    constexpr long staticGravity = 10;
    constexpr long allFour = 0xF << 8; // x, y, width and height given
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.send_event = True;
    event.xclient.display = x11;
    event.xclient.window = GDK_WINDOW_XID(window);
    event.xclient.message_type = gdk_x11_get_xatom_by_name_for_display(display, "_NET_MOVERESIZE_WINDOW");
    event.xclient.format = 32;
    // Gravity sits in the low byte, the given-fields flags in bits 8 to 11 and the source from bit
    // 12: 10 | 0xF00 | 0x2000 = 0x2F0A.
    event.xclient.data.l[0] = staticGravity | allFour | (sourcePager << 12);
    // The message carries device pixels: at scale 2 a logical x of 100 is sent as 200.
    event.xclient.data.l[1] = long(x) * scale;
    event.xclient.data.l[2] = long(y) * scale;
    event.xclient.data.l[3] = long(width) * scale;
    event.xclient.data.l[4] = long(height) * scale;
    XSendEvent(x11, DefaultRootWindow(x11), False, SubstructureRedirectMask | SubstructureNotifyMask, &event);
}

} // namespace platform::x11
