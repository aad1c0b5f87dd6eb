/*
 * Sends a desktop notification in two asynchronous steps: Show asks for the session bus, and OnBus
 * makes the Notify call on it.
 */
#include "platform/gtk/shell/desktop_notices.h"

#include <memory>

namespace platform::x11 {

namespace {

struct Notice {
    std::string title;
    std::string text;
};

} // namespace

void DesktopNotices::Show(const std::string& title, const std::string& text) {
    // The Notice passes to OnBus, which GIO calls even after a failure or a cancellation, so it is
    // freed there in each case.
    g_bus_get(G_BUS_TYPE_SESSION, cancellable.get(), &DesktopNotices::OnBus, new Notice{title, text});
}

void DesktopNotices::OnBus(GObject*, GAsyncResult* result, gpointer data) {
    std::unique_ptr<Notice> notice(static_cast<Notice*>(data));
    GError* rawError = nullptr;
    GObjectPtr<GDBusConnection> bus = AdoptGObject(g_bus_get_finish(result, &rawError));
    GErrorPtr error(rawError);
    if (!bus)
        return;
    // A shared bus connection ends the process by default when the bus closes.
    g_dbus_connection_set_exit_on_close(bus.get(), FALSE);
    GVariantBuilder hints;
    g_variant_builder_init(&hints, G_VARIANT_TYPE_VARDICT);
    // No callback is given, so the server's answer and any error are dropped.
    g_dbus_connection_call(bus.get(), "org.freedesktop.Notifications", "/org/freedesktop/Notifications",
                           "org.freedesktop.Notifications", "Notify",
                           g_variant_new("(susss@asa{sv}i)", "yunzhan", 0u, "", notice->title.c_str(),
                                         notice->text.c_str(), g_variant_new_strv(nullptr, 0), &hints, -1),
                           nullptr, G_DBUS_CALL_FLAGS_NONE, -1, nullptr, nullptr, nullptr);
}

} // namespace platform::x11
