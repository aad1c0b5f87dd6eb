/*
 * Measures the desktop afresh on each call, keeping nothing between calls. The monitor's bounds
 * and work area come from GDK first; the window manager's own root-window properties then replace
 * the work area where they are usable. Missing monitors or pointers lead to fallback values rather
 * than errors.
 */
#include "platform/gtk/windows/screen.h"

#include "platform/gtk/windows/x_property.h"

#include <X11/Xatom.h>
#include <gdk/gdk.h>
#include <gdk/gdkx.h>

#include <optional>
#include <string>

namespace platform::x11 {

namespace {

// Right and bottom are exclusive: x 100 with width 50 ends at 150.
RECT RectOf(const GdkRectangle& area) {
    return {area.x, area.y, area.x + area.width, area.y + area.height};
}

// The window manager's work area of the current desktop, in logical pixels. GDK's monitor work area leaves
// it out while any window is full screen on the monitor, the game window included, which would make
// leaving full screen maximise over the panels; only a desktop that lists each monitor's work area
// (_GTK_WORKAREAS) is taken from GDK as it is.
std::optional<GdkRectangle> WindowManagerWorkArea(GdkDisplay* display, int scale) {
    if (!GDK_IS_X11_DISPLAY(display))
        return std::nullopt;
    ::Display* xDisplay = GDK_DISPLAY_XDISPLAY(display);
    const ::Window root = DefaultRootWindow(xDisplay);
    const std::vector<long> current =
        LongProperty(xDisplay, root, XInternAtom(xDisplay, "_NET_CURRENT_DESKTOP", False), XA_CARDINAL);
    // Without a current-desktop property, the first desktop is assumed.
    const long desktop = current.empty() ? 0 : current.front();
    const std::string perMonitor = "_GTK_WORKAREAS_D" + std::to_string(desktop);
    if (!LongProperty(xDisplay, root, XInternAtom(xDisplay, perMonitor.c_str(), False), XA_CARDINAL).empty())
        return std::nullopt;
    const std::vector<long> areas =
        LongProperty(xDisplay, root, XInternAtom(xDisplay, "_NET_WORKAREA", False), XA_CARDINAL);
    // The property holds x, y, width and height for each desktop in turn, so desktop 1 starts at
    // index 4 and needs at least 8 values.
    const std::size_t at = std::size_t(desktop) * 4;
    // A negative desktop would have wrapped to a huge index above, and a scale of 0 would divide
    // by zero below.
    if (desktop < 0 || areas.size() < at + 4 || scale < 1)
        return std::nullopt;
    // The property is in device pixels: a width of 3840 at scale 2 becomes 1920.
    return GdkRectangle{int(areas[at] / scale), int(areas[at + 1] / scale), int(areas[at + 2] / scale),
                        int(areas[at + 3] / scale)};
}

} // namespace

ScreenFrame CurrentScreenFrame() {
    GdkDisplay* display = gdk_display_get_default();
    GdkMonitor* monitor = gdk_display_get_primary_monitor(display);
    if (!monitor)
        monitor = gdk_display_get_monitor(display, 0);
    // With no monitor at all, the whole screen serves as both bounds and work area.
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
    if (std::optional<GdkRectangle> desktop =
            WindowManagerWorkArea(display, gdk_monitor_get_scale_factor(monitor))) {
        // The desktop's area may span several monitors, so it is cut to this one: 3840x1050 at the
        // origin against a 1920x1080 monitor there leaves 1920x1050. Without an overlap, GDK's
        // work area stays.
        GdkRectangle free{};
        if (gdk_rectangle_intersect(&geometry, &*desktop, &free))
            workArea = free;
    }
    return {RectOf(geometry), RectOf(workArea), gdk_monitor_get_scale_factor(monitor)};
}

int PrimaryMonitorIndex() {
    GdkDisplay* display = gdk_display_get_default();
    GdkMonitor* primary = gdk_display_get_primary_monitor(display);
    // A null primary skips the loop and gives 0, the same monitor the screen frame falls back to.
    for (int index = 0; primary && index < gdk_display_get_n_monitors(display); ++index)
        if (gdk_display_get_monitor(display, index) == primary)
            return index;
    return 0;
}

POINT CurrentPointerPosition() {
    GdkSeat* seat = gdk_display_get_default_seat(gdk_display_get_default());
    GdkDevice* pointer = seat ? gdk_seat_get_pointer(seat) : nullptr;
    // A display without a seat or pointer reports the origin.
    if (!pointer)
        return {};
    int x = 0;
    int y = 0;
    gdk_device_get_position(pointer, nullptr, &x, &y);
    return {x, y};
}

} // namespace platform::x11
