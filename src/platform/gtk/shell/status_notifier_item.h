// One notification-area icon as a StatusNotifierItem: the item object on a session-bus connection of its own,
// registered with the watcher. Closing the connection takes the item off every host at once.
#pragma once

#include "platform/gtk/shell/dbus_menu.h"
#include "platform/support/glib_ptr.h"

#include <gio/gio.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace platform::x11 {

struct StatusItemLook {
    std::string title;
    std::string tip;
    int iconWidth = 0;
    int iconHeight = 0;
    std::vector<std::uint8_t> iconPixels; // IconPixmap's bytes: ARGB32, network order, not premultiplied
};

class StatusNotifierItem {
public:
    struct Handlers {
        // A host's Activate, SecondaryActivate or ContextMenu with its screen point, or a Scroll.
        std::function<void(std::string_view method, int x, int y)> call;
        // The watcher did not take the item, or the bus is gone; the item may be destroyed from here.
        std::function<void()> refused;
        // The menu hosts show themselves.
        DbusMenu::Handlers menu;
    };

    // Null when no session bus can be reached.
    static std::unique_ptr<StatusNotifierItem> Start(StatusItemLook look, Handlers handlers);
    ~StatusNotifierItem();
    // The menu as the launcher built it last, for hosts that show it themselves.
    void SetMenu(std::vector<MenuItemRecord> items) { menu.SetItems(std::move(items)); }
    StatusNotifierItem(const StatusNotifierItem&) = delete;
    StatusNotifierItem& operator=(const StatusNotifierItem&) = delete;

private:
    StatusNotifierItem(StatusItemLook itemLook, Handlers itemHandlers)
        : look(std::move(itemLook)), handlers(std::move(itemHandlers)), menu(handlers.menu) {}
    bool Export(std::string& error);
    void Register();
    void Refused();
    GVariant* Property(std::string_view name) const;

    static void OnMethodCall(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar* method,
                             GVariant* parameters, GDBusMethodInvocation* invocation, gpointer item);
    static GVariant* OnGetProperty(GDBusConnection*, const gchar*, const gchar*, const gchar*,
                                   const gchar* name, GError** error, gpointer item);
    static void OnRegistered(GObject* source, GAsyncResult* result, gpointer item);
    static void OnClosed(GDBusConnection*, gboolean, GError*, gpointer item);

    StatusItemLook look;
    Handlers handlers;
    GObjectPtr<GDBusConnection> connection;
    DbusMenu menu; // on the connection: goes before it
    GObjectPtr<GCancellable> cancellable;
    guint objectId = 0;
    gulong closedHandler = 0;
};

} // namespace platform::x11
