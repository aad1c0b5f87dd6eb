// Notification-area icons: a StatusNotifierItem per model icon while a status notifier watcher is on the
// session bus, a GtkStatusIcon (XEmbed tray) otherwise, moved between the two as the watcher comes and goes.
// Either way their mouse events are reported as the window messages the icon's window asked for.
#pragma once

#include "platform/contract/display.h"
#include "platform/contract/display_reports.h"
#include "platform/gtk/shell/status_item_calls.h"
#include "platform/gtk/shell/status_notifier_item.h"
#include "platform/model/click_pairing.h"
#include "platform/support/glib_handles.h"

#include <map>
#include <memory>
#include <optional>
#include <utility>

namespace platform::x11 {

class TrayIcons {
public:
    TrayIcons();
    ~TrayIcons();
    TrayIcons(const TrayIcons&) = delete;
    TrayIcons& operator=(const TrayIcons&) = delete;

    bool Add(const TrayIconRecord& icon);
    // Whether a tray shows the icon now: an XEmbed tray holds it, or a status-notifier host is on the bus.
    bool Shown(HWND window, UINT id) const;
    bool Remove(HWND window, UINT id);
    // Where mouse events over the icons are reported; none while no platform runs.
    void Connect(DisplayReports* to) { reports = to; }
    // The screen point of a host's ContextMenu, until a menu opens: the system reads the pointer to place its
    // menu, and the host's point is where the player clicked.
    std::optional<POINT> MenuPoint() const { return menuPoint; }
    void ForgetMenuPoint() { menuPoint.reset(); }
    // A menu the launcher built for a host that shows it itself rather than on the screen; false when no host
    // asked for the owner's menu.
    bool TakeMenu(HWND owner, const std::vector<MenuItemRecord>& items);

private:
    struct Icon {
        TrayIcons* owner = nullptr;
        TrayIconRecord record;
        GObjectPtr<GObject> statusIcon;
        std::unique_ptr<StatusNotifierItem> item;
        ClickPairing clicks; // left presses
        ActivatePairing activations;
        bool menuWanted = false; // a host is waiting for the menu the icon's window builds next
        HWND menuOwner = nullptr;
        UINT MessageFor(const GdkEventButton& event);
    };
    // The session bus, asked for without waiting, and the watch on the watcher's name there.
    struct WatcherWatch {
        GObjectPtr<GCancellable> cancellable;
        GObjectPtr<GDBusConnection> bus;
        guint id = 0;
        guint hostSignals = 0;
        ~WatcherWatch();
    };

    void Show(Icon& icon);
    void ShowInXEmbedTray(Icon& icon);
    bool ShowAsStatusItem(Icon& icon);
    static void HideFromXEmbedTray(Icon& icon);
    // Icons are status-notifier items while a watcher is there, unless it has no host to show them and an
    // XEmbed tray would: each icon moves when that changes.
    void Place();
    void Report(const Icon& icon, UINT message);
    void OnItemCall(Icon& icon, std::string_view method, int x, int y);
    void OnItemRefused(Icon& icon);
    // The icon's window builds its menu as on a right click; it goes to the hosts instead of the screen.
    void AskForMenu(Icon& icon);
    void OnMenuChosen(const Icon& icon, UINT command);
    static gboolean OnButton(GObject*, GdkEventButton* event, gpointer icon);
    static void OnBus(GObject*, GAsyncResult* result, gpointer icons);
    static void OnWatcherAppeared(GDBusConnection*, const gchar*, const gchar*, gpointer icons);
    static void OnWatcherVanished(GDBusConnection*, const gchar*, gpointer icons);
    // The watcher says whether a host has registered, now and whenever hosts come and go.
    void AskForHosts();
    static void OnHostsChanged(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar*,
                               GVariant*, gpointer icons);
    static void OnHostsAnswer(GObject* bus, GAsyncResult* result, gpointer icons);

    std::map<std::pair<HWND, UINT>, std::unique_ptr<Icon>> icons;
    DisplayReports* reports = nullptr;
    bool watcherPresent = false;
    std::optional<bool> hostPresent; // as the watcher last said; none until it has
    bool usingStatusItems = false;
    std::optional<POINT> menuPoint;
    WatcherWatch watcher; // last: its callbacks see the rest
};

} // namespace platform::x11
