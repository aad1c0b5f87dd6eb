/*
 * Asks GDK for the default display's measures at each call and keeps nothing in between.
 * CurrentScreenFrame pairs a monitor's full rectangle and work area with its scale factor;
 * CurrentPointerPosition gives the pointer in root coordinates, or a zero point when there is no
 * pointer device.
 */
#include "platform/x11/screen.h"

#include <gdk/gdk.h>

namespace platform::x11 {

namespace {

// GDK gives an origin and a size, while RECT holds exclusive right and bottom edges: x 100 with
// width 50 gives right 150.
RECT RectOf(const GdkRectangle& area) {
    return {area.x, area.y, area.x + area.width, area.y + area.height};
}

} // namespace

ScreenFrame CurrentScreenFrame() {
    GdkDisplay* display = gdk_display_get_default();
    GdkMonitor* monitor = gdk_display_get_primary_monitor(display);
    // A desktop may mark no monitor as primary, so the first one stands in. With no monitor at
    // all, the whole screen serves as both the frame and the work area.
    if (!monitor)
        monitor = gdk_display_get_monitor(display, 0);
    if (!monitor) {
        GdkScreen* screen = gdk_display_get_default_screen(display);
        G_GNUC_BEGIN_IGNORE_DEPRECATIONS
        const RECT all{0, 0, gdk_screen_get_width(screen), gdk_screen_get_height(screen)};
        G_GNUC_END_IGNORE_DEPRECATIONS
        return {all, all, gdk_window_get_scale_factor(gdk_get_default_root_window())};
    }
    GdkRectangle geometry{};
    GdkRectangle workArea{};
    gdk_monitor_get_geometry(monitor, &geometry);
    gdk_monitor_get_workarea(monitor, &workArea);
    return {RectOf(geometry), RectOf(workArea), gdk_monitor_get_scale_factor(monitor)};
}

POINT CurrentPointerPosition() {
    GdkSeat* seat = gdk_display_get_default_seat(gdk_display_get_default());
    GdkDevice* pointer = seat ? gdk_seat_get_pointer(seat) : nullptr;
    if (!pointer)
        return {};
    int x = 0;
    int y = 0;
    gdk_device_get_position(pointer, nullptr, &x, &y);
    return {x, y};
}

} // namespace platform::x11
