#include "platform/gtk/shell/desktop_settings.h"

#include <gtk/gtk.h>

namespace platform::x11 {

DoubleClickLimits DesktopDoubleClick() {
    // GTK's own defaults, for a process without a screen's settings.
    gint time = 400;
    gint distance = 5;
    if (GtkSettings* settings = gtk_settings_get_default())
        g_object_get(settings, "gtk-double-click-time", &time, "gtk-double-click-distance", &distance,
                     nullptr);
    return {std::uint32_t(time), distance};
}

} // namespace platform::x11
