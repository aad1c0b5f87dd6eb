#include "platform/gtk/shell/popup_menu.h"

#include <algorithm>

#include "platform/model/message_loop.h"
#include "platform/support/glib_handles.h"
#include "platform/support/text.h"
#include "platform/support/timeout_source.h"

namespace platform::x11 {

namespace {

struct MenuRun {
    UINT chosen = 0;
    bool open = true;
};

void OnItemActivate(GtkMenuItem* item, gpointer data) {
    static_cast<MenuRun*>(data)->chosen = GPOINTER_TO_UINT(g_object_get_data(G_OBJECT(item), "command"));
}

// An item's activation comes in the same dispatch as the menu's deactivation, so the loop sees both.
void OnDeactivate(GtkMenuShell*, gpointer data) {
    static_cast<MenuRun*>(data)->open = false;
}

// A short wait in a nested loop; its timeout goes with it if the loop ends first, for the program's end.
struct Pause {
    TimeoutSource timeout;
    bool waiting = true;
};

gboolean EndPause(gpointer data) {
    auto* pause = static_cast<Pause*>(data);
    pause->timeout.Fired();
    pause->waiting = false;
    return G_SOURCE_REMOVE;
}

// At the point, opening upwards or leftwards where it would not fit, as the system's menus do: a tray at the
// bottom of the screen gets its menu above the pointer, whole.
void PlaceAtPoint(GtkMenu* menu, gint* x, gint* y, gboolean* pushIn, gpointer data) {
    const auto* at = static_cast<const POINT*>(data);
    GtkRequisition size{};
    gtk_widget_get_preferred_size(GTK_WIDGET(menu), nullptr, &size);
    GdkRectangle area{at->x, at->y, 1, 1};
    if (GdkMonitor* monitor = gdk_display_get_monitor_at_point(gdk_display_get_default(), at->x, at->y))
        gdk_monitor_get_workarea(monitor, &area);
    *x = at->x + size.width <= area.x + area.width ? at->x : std::max(area.x, at->x - size.width);
    *y = at->y + size.height <= area.y + area.height ? at->y : std::max(area.y, at->y - size.height);
    *pushIn = FALSE;
}

} // namespace

UINT RunPopupMenu(const std::vector<MenuItemRecord>& items, POINT at) {
    if (QuitRequested())
        return 0;
    MenuRun run;
    WidgetPtr menu = AdoptWidget(gtk_menu_new());
    for (const MenuItemRecord& item : items) {
        GtkWidget* menuItem = gtk_menu_item_new_with_label(Utf16ToUtf8(item.text).c_str());
        g_object_set_data(G_OBJECT(menuItem), "command", GUINT_TO_POINTER(item.command));
        g_signal_connect(menuItem, "activate", G_CALLBACK(OnItemActivate), &run);
        gtk_menu_shell_append(GTK_MENU_SHELL(menu.get()), menuItem);
        gtk_widget_show(menuItem);
    }
    g_signal_connect(menu.get(), "deactivate", G_CALLBACK(OnDeactivate), &run);
    // Placed at a point of our own choosing and grabbed without a trigger event: the menu is opened from a
    // posted message, long after the click that asked for it.
    auto popUp = [&] {
        G_GNUC_BEGIN_IGNORE_DEPRECATIONS
        gtk_menu_popup(GTK_MENU(menu.get()), nullptr, nullptr, PlaceAtPoint, &at, 0,
                       gtk_get_current_event_time());
        G_GNUC_END_IGNORE_DEPRECATIONS
        return gtk_widget_get_visible(menu.get());
    };
    // GTK gives the menu up when it cannot grab the pointer and keyboard, as right after a click another
    // client (the panel that asked for the menu, or the window manager) may hold them for a moment: the menu
    // is asked for again a few times, for half a second at most.
    bool shown = popUp();
    for (int attempt = 0; !shown && attempt < 10 && !QuitRequested(); ++attempt) {
        Pause pause;
        pause.timeout.StartMilliseconds(50, EndPause, &pause);
        RunModalLoop([&pause] { return pause.waiting; });
        shown = popUp();
    }
    if (!shown)
        return 0;
    RunModalLoop([&run] { return run.open; });
    g_signal_handlers_disconnect_by_data(menu.get(), &run);
    const UINT chosen = run.chosen;
    return chosen;
}

} // namespace platform::x11
