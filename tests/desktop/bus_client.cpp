/*
 * Wraps GLib's blocking D-Bus calls so that a test gets an owned result or an empty one and need
 * not handle a GError. The two name queries go through BusCall with a five-second limit, and a
 * failed call becomes false or an empty list. A null connection from ConnectToBus can be handed on
 * to them, since BusCall answers it with null.
 */
#include "bus_client.h"

namespace desktop {

platform::GObjectPtr<GDBusConnection> ConnectToBus(const std::string& address) {
    // A connection made from an address is a plain peer link by default; these flags make it
    // authenticate as the client and register with the bus.
    const auto flags = GDBusConnectionFlags(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                            G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION);
    GError* rawError = nullptr;
    platform::GObjectPtr<GDBusConnection> bus = platform::AdoptGObject(
        g_dbus_connection_new_for_address_sync(address.c_str(), flags, nullptr, nullptr, &rawError));
    platform::GErrorPtr failure(rawError);
    if (bus)
        g_dbus_connection_set_exit_on_close(bus.get(), FALSE);
    return bus;
}

platform::GVariantPtr BusCall(GDBusConnection* bus, const char* name, const char* path, const char* interface,
                              const char* method, GVariant* parameters, std::chrono::milliseconds timeout,
                              std::string* failure) {
    if (!bus)
        return nullptr;
    GError* rawError = nullptr;
    platform::GVariantPtr reply(g_dbus_connection_call_sync(bus, name, path, interface, method, parameters,
                                                            nullptr, G_DBUS_CALL_FLAGS_NONE,
                                                            int(timeout.count()), nullptr, &rawError));
    platform::GErrorPtr error(rawError);
    // Written only on an error, so text from an earlier call survives a success.
    if (error && failure)
        *failure = error->message;
    return reply;
}

bool BusNameHasOwner(GDBusConnection* bus, const char* name) {
    platform::GVariantPtr reply =
        BusCall(bus, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "NameHasOwner",
                g_variant_new("(s)", name), std::chrono::seconds(5));
    gboolean owned = FALSE;
    if (reply)
        g_variant_get(reply.get(), "(b)", &owned);
    return owned;
}

std::vector<std::string> BusNamesStartingWith(GDBusConnection* bus, const std::string& prefix) {
    std::vector<std::string> names;
    platform::GVariantPtr reply =
        BusCall(bus, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "ListNames",
                nullptr, std::chrono::seconds(5));
    if (!reply)
        return names;
    GVariantIter* iter = nullptr;
    g_variant_get(reply.get(), "(as)", &iter);
    const gchar* name = nullptr;
    // "&s" lends a pointer into the reply, so each match is copied and nothing is freed per name.
    while (g_variant_iter_next(iter, "&s", &name))
        if (std::string_view(name).starts_with(prefix))
            names.emplace_back(name);
    g_variant_iter_free(iter);
    return names;
}

} // namespace desktop
