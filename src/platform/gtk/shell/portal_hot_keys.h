// System-wide hot keys on a Wayland session: each key is a global shortcut the desktop portal binds for us
// in a session of its own, and its Activated signal is the key press. X grabs there fire only while one of
// our windows has the focus. The portal's answers come back on the main loop; nothing waits for them.
#pragma once

#include "platform/contract/display.h"
#include "platform/contract/display_reports.h"
#include "platform/contract/win_types.h"
#include "platform/support/glib_ptr.h"

#include <gio/gio.h>

#include <chrono>
#include <map>
#include <memory>
#include <string>
#include <utility>

namespace platform::x11 {

class PortalHotKeys {
public:
    PortalHotKeys() = default;
    ~PortalHotKeys();
    PortalHotKeys(const PortalHotKeys&) = delete;
    PortalHotKeys& operator=(const PortalHotKeys&) = delete;

    // Asked when the portal was asked (its answer comes as DisplayReports::HotKeyAnswered, OnlyInOwnWindows
    // from a desktop without the portal's global shortcuts); OnlyInOwnWindows without a bus; Refused when
    // there is no bus or the key has no name the portal knows.
    HotKeyGrab Grab(UINT modifiers, UINT virtualKey);
    // Also ends a grab still waiting for its answer; that grab is then never answered.
    bool Ungrab(UINT modifiers, UINT virtualKey);
    void Connect(DisplayReports* to) { reports = to; }

    // How long a grab may wait for the desktop's answers, both requests together.
    static constexpr std::chrono::milliseconds answerTimeout{4000};

private:
    using Key = std::pair<UINT, UINT>;
    struct Binding {
        std::string sessionHandle;
        std::string shortcutId;
    };
    enum class Step { CreateSession, BindShortcuts };
    // A grab on its way: two portal requests, one after the other, within one deadline.
    struct Pending {
        unsigned serial = 0;
        Step step = Step::CreateSession;
        std::string trigger;
        std::string sessionHandle;    // the predicted one until CreateSession answers
        std::string requestPath;      // where the request in flight answers
        std::string otherRequestPath; // where an older portal said it answers instead
        guint timeout = 0;
        guint responses = 0;
        guint otherResponses = 0;
    };

    bool ConnectBus();
    std::string NextToken();
    void Call(Pending& pending, const char* method, GVariant* parameters, const std::string& token);
    void BindShortcuts(Pending& pending);
    void Answered(unsigned serial, guint32 code, GVariant* results);
    void Finish(unsigned serial, HotKeyGrab answer);
    void StopWaiting(Pending& pending);
    Pending* FindPending(unsigned serial, Key* key = nullptr);

    static void OnCallReply(GObject* bus, GAsyncResult* result, gpointer tag);
    static void OnResponse(GDBusConnection*, const gchar*, const gchar* path, const gchar*, const gchar*,
                           GVariant* parameters, gpointer self);
    static gboolean OnTimeout(gpointer tag);
    static void OnActivated(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar*,
                            GVariant* parameters, gpointer self);
    void Activated(const std::string& sessionHandle, const std::string& shortcutId);

    GObjectPtr<GDBusConnection> bus;
    guint activatedSubscription = 0;
    unsigned tokens = 0;
    unsigned serials = 0;
    std::map<Key, Binding> bound;
    std::map<Key, Pending> pending;
    DisplayReports* reports = nullptr;
};

} // namespace platform::x11
