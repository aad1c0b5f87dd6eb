// Notices that never wait for the player: the desktop's notifications (org.freedesktop.Notifications), sent
// without waiting for the bus or the answer. Where no notification server runs, the notice is not seen.
#pragma once

#include "platform/support/glib_ptr.h"

#include <gio/gio.h>

#include <string>

namespace platform::x11 {

class DesktopNotices {
public:
    DesktopNotices() : cancellable(AdoptGObject(g_cancellable_new())) {}
    ~DesktopNotices() { g_cancellable_cancel(cancellable.get()); }
    DesktopNotices(const DesktopNotices&) = delete;
    DesktopNotices& operator=(const DesktopNotices&) = delete;

    void Show(const std::string& title, const std::string& text);

private:
    static void OnBus(GObject*, GAsyncResult* result, gpointer notice);

    GObjectPtr<GCancellable> cancellable;
};

} // namespace platform::x11
