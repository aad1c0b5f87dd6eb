#include "platform/x11/screen.h"

#include "platform/x11/x_property.h"

#include <gdk/gdkx.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <optional>
#include <vector>

namespace platform::x11 {

namespace {

std::vector<long> CardinalsOfRoot(const char* name) {
    ::Display* display = GDK_DISPLAY_XDISPLAY(gdk_display_get_default());
    return LongProperty(display, DefaultRootWindow(display), XInternAtom(display, name, False), XA_CARDINAL);
}

std::optional<RECT> NetWorkArea() {
    const std::vector<long> areas = CardinalsOfRoot("_NET_WORKAREA");
    const std::vector<long> current = CardinalsOfRoot("_NET_CURRENT_DESKTOP");
    const std::size_t desktop = current.empty() ? 0 : std::size_t(current.front());
    if (areas.size() < (desktop + 1) * 4)
        return std::nullopt;
    const long* area = areas.data() + desktop * 4;
    if (area[2] <= 0 || area[3] <= 0)
        return std::nullopt;
    return RECT{LONG(area[0]), LONG(area[1]), LONG(area[0] + area[2]), LONG(area[1] + area[3])};
}

} // namespace

RECT CurrentWorkArea() {
    if (std::optional<RECT> area = NetWorkArea())
        return *area;
    GdkDisplay* display = gdk_display_get_default();
    GdkMonitor* monitor = gdk_display_get_primary_monitor(display);
    if (!monitor)
        monitor = gdk_display_get_monitor(display, 0);
    if (!monitor) {
        const SIZE size = CurrentScreenSize();
        return {0, 0, size.cx, size.cy};
    }
    GdkRectangle area{};
    gdk_monitor_get_workarea(monitor, &area);
    return {area.x, area.y, area.x + area.width, area.y + area.height};
}

SIZE CurrentScreenSize() {
    ::Display* display = GDK_DISPLAY_XDISPLAY(gdk_display_get_default());
    Screen* screen = DefaultScreenOfDisplay(display);
    return {WidthOfScreen(screen), HeightOfScreen(screen)};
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
