// Notification-area icons: a GtkStatusIcon per model icon (XEmbed tray), its mouse events reported as the
// window messages the icon's window asked for.
#pragma once

#include "platform/display.h"
#include "platform/display_reports.h"
#include "platform/x11/glib_handles.h"

#include <map>
#include <memory>
#include <optional>
#include <utility>

namespace platform::x11 {

class TrayIcons {
public:
    TrayIcons() = default;
    ~TrayIcons();
    TrayIcons(const TrayIcons&) = delete;
    TrayIcons& operator=(const TrayIcons&) = delete;

    bool Add(const TrayIconRecord& icon);
    bool Remove(HWND window, UINT id);
    // Where mouse events over the icons are reported; none while no platform runs.
    void Connect(DisplayReports* to) { reports = to; }

private:
    struct Icon {
        TrayIcons* owner = nullptr;
        HWND window = nullptr;
        UINT id = 0;
        GObjectPtr<GObject> statusIcon;
        struct Press {
            guint32 time;
            double x;
            double y;
        };
        std::optional<Press> singlePress; // a left press still waiting for its pair
        UINT MessageFor(const GdkEventButton& event);
    };
    static gboolean OnButton(GObject*, GdkEventButton* event, gpointer icon);

    std::map<std::pair<HWND, UINT>, std::unique_ptr<Icon>> icons;
    DisplayReports* reports = nullptr;
};

} // namespace platform::x11
