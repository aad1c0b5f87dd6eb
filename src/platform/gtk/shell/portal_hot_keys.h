// System-wide hot keys on a Wayland session: each key is a global shortcut the desktop portal binds for us
// in a session of its own, and its Activated signal is the key press. X grabs there fire only while one of
// our windows has the focus.
#pragma once

#include "platform/contract/display_reports.h"
#include "platform/contract/win_types.h"
#include "platform/support/glib_ptr.h"

#include <gio/gio.h>

#include <chrono>
#include <map>
#include <string>
#include <utility>

namespace platform::x11 {

class PortalHotKeys {
public:
    PortalHotKeys() = default;
    ~PortalHotKeys();
    PortalHotKeys(const PortalHotKeys&) = delete;
    PortalHotKeys& operator=(const PortalHotKeys&) = delete;

    // Waits (a few seconds at most) for the portal's answers; false when there is no portal with global
    // shortcuts, or the desktop refused the key or bound it not.
    bool Grab(UINT modifiers, UINT virtualKey);
    bool Ungrab(UINT modifiers, UINT virtualKey);
    void Connect(DisplayReports* to) { reports = to; }

    // How long a grab may wait for the desktop's answers, both requests together.
    static constexpr std::chrono::milliseconds answerTimeout{4000};

private:
    struct Binding {
        std::string sessionHandle;
        std::string shortcutId;
    };
    bool ConnectBus();
    std::string NextToken();
    static void OnActivated(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar*,
                            GVariant* parameters, gpointer self);
    void Activated(const std::string& sessionHandle, const std::string& shortcutId);

    GObjectPtr<GDBusConnection> bus;
    guint activatedSubscription = 0;
    unsigned tokens = 0;
    std::map<std::pair<UINT, UINT>, Binding> bound;
    DisplayReports* reports = nullptr;
};

} // namespace platform::x11
