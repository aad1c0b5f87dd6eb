// System-wide hot keys on KDE Plasma, X11 and Wayland alike: each key is an action of the launcher's own
// component in KDE's shortcut service (org.kde.kglobalaccel), which grabs it, shows it in Plasma's shortcut
// settings, and signals its presses. Used while the service is on the session bus; its answers come back on
// the main loop, nothing waits for them.
#pragma once

#include "platform/contract/display.h"
#include "platform/contract/display_reports.h"
#include "platform/contract/win_types.h"
#include "platform/support/glib_ptr.h"

#include <gio/gio.h>

#include <map>
#include <string>
#include <utility>

namespace platform::x11 {

class KdeHotKeys {
public:
    KdeHotKeys();
    ~KdeHotKeys();
    KdeHotKeys(const KdeHotKeys&) = delete;
    KdeHotKeys& operator=(const KdeHotKeys&) = delete;

    // Whether the shortcut service is on the session bus as far as the launcher has heard.
    bool Present() const { return present; }
    // Asked when the service was asked (its answer comes as DisplayReports::HotKeyAnswered); Refused for a
    // key the service has no number for.
    HotKeyGrab Grab(UINT modifiers, UINT virtualKey);
    // The action stays in the player's settings, inactive until the key is grabbed again.
    bool Ungrab(UINT modifiers, UINT virtualKey);
    bool Holds(UINT modifiers, UINT virtualKey) const { return actions.count({modifiers, virtualKey}) != 0; }
    void Connect(DisplayReports* to) { reports = to; }

private:
    using Key = std::pair<UINT, UINT>;
    struct Action {
        std::string name;
        unsigned serial = 0; // of the grab whose answer is awaited; 0 once answered
    };
    struct Answer {
        KdeHotKeys* keys;
        Key key;
        unsigned serial;
    };

    void Call(const char* method, GVariant* parameters, Answer* answer);
    static void OnBus(GObject*, GAsyncResult* result, gpointer self);
    static void OnAppeared(GDBusConnection*, const gchar*, const gchar*, gpointer self);
    static void OnVanished(GDBusConnection*, const gchar*, gpointer self);
    static void OnReply(GObject* bus, GAsyncResult* result, gpointer answer);
    static void OnPressed(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar*,
                          GVariant* parameters, gpointer self);

    GObjectPtr<GCancellable> cancellable;
    GObjectPtr<GDBusConnection> bus;
    guint watch = 0;
    guint pressedSubscription = 0;
    bool present = false;
    unsigned serials = 0;
    std::map<Key, Action> actions;
    DisplayReports* reports = nullptr;
};

} // namespace platform::x11
