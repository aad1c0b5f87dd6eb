// The tray icon's menu on the item's own bus connection (com.canonical.dbusmenu), for hosts that draw an
// item's menu themselves (GNOME's tray extension, Plasma): they read it from the item's Menu property instead
// of asking the item to open its own. The launcher builds its menu only when asked, so a host about to show
// it asks for it again, and a host's click comes back as the menu's command.
#pragma once

#include "platform/contract/display.h"

#include <gio/gio.h>

#include <functional>
#include <vector>

namespace platform::x11 {

class DbusMenu {
public:
    struct Handlers {
        std::function<void()> wanted;             // a host is about to show the menu
        std::function<void(UINT command)> chosen; // the player clicked an item in a host's menu
    };
    static constexpr const char* path = "/MenuBar";

    explicit DbusMenu(Handlers menuHandlers) : handlers(std::move(menuHandlers)) {}
    ~DbusMenu();
    DbusMenu(const DbusMenu&) = delete;
    DbusMenu& operator=(const DbusMenu&) = delete;

    // On the item's connection, which outlives it; false with `error` set when the path is taken.
    bool Export(GDBusConnection* connection, std::string& error);
    // The menu as the launcher last built it; hosts hear of a change.
    void SetItems(std::vector<MenuItemRecord> menuItems);

private:
    static void OnMethodCall(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar* method,
                             GVariant* parameters, GDBusMethodInvocation* invocation, gpointer menu);
    static GVariant* OnGetProperty(GDBusConnection*, const gchar*, const gchar*, const gchar*,
                                   const gchar* name, GError** error, gpointer menu);
    void Call(std::string_view method, GVariant* parameters, GDBusMethodInvocation* invocation);
    void Clicked(int id);

    Handlers handlers;
    std::vector<MenuItemRecord> items;
    guint revision = 1;
    GDBusConnection* connection = nullptr; // the item's, which outlives the menu
    guint objectId = 0;
};

} // namespace platform::x11
