/*
 * Sets up a D-Bus daemon for one test, connects to it and, if a mode is given, runs the test
 * portal on it as a second process. Start goes strictly in that order, because the connection and
 * the portal both need the address the daemon prints. Afterwards the test steers the portal
 * through Control, which Activate, Requests and OpenSessions share.
 */
#include "portal_bus.h"

namespace desktop {

using platform::GVariantPtr;

// Each failure returns null and fills `error`; the half-built object is then destroyed by its
// unique_ptr.
std::unique_ptr<PortalBus> PortalBus::Start(const std::string& mode, std::string& error) {
    std::unique_ptr<PortalBus> bus(new PortalBus);
    bus->daemon = Process::Start({.argv = {"dbus-daemon", "--session", "--nofork", "--print-address=1"},
                                  .logDir = bus->folder.Path(),
                                  .name = "dbus-daemon"},
                                 error);
    if (!bus->daemon)
        return nullptr;
    // Waits for the line break, not just for some output, so that a partly written address is
    // never used.
    auto printed = WaitUntil([&] { return bus->daemon->Stdout().find('\n') != std::string::npos; }, 10s,
                             "the session bus's address");
    if (!printed) {
        error = std::string(printed.message()) + bus->daemon->Stderr();
        return nullptr;
    }
    const std::string text = bus->daemon->Stdout();
    bus->address = text.substr(0, text.find('\n'));
    GError* connectError = nullptr;
    bus->connection.reset(g_dbus_connection_new_for_address_sync(
        bus->address.c_str(),
        GDBusConnectionFlags(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                             G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
        nullptr, nullptr, &connectError));
    if (!bus->connection) {
        error = std::string("cannot connect to the test's bus: ") + connectError->message;
        g_error_free(connectError);
        return nullptr;
    }
    // With no mode the bus stays without a portal, so the name Control calls has no owner there.
    if (mode.empty())
        return bus;
    bus->portal = Process::Start({.argv = {YUNZHAN_TEST_PORTAL, mode},
                                  .environment = {{"DBUS_SESSION_BUS_ADDRESS", bus->address}},
                                  .logDir = bus->folder.Path(),
                                  .name = "test-portal"},
                                 error);
    if (!bus->portal)
        return nullptr;
    // The portal prints "ready" once it owns its name, and its objects are registered before that,
    // so calls made after this wait find them.
    auto ready = WaitUntil([&] { return bus->portal->Stdout().find("ready") != std::string::npos; }, 10s,
                           "the test portal on the bus");
    if (!ready) {
        error = std::string(ready.message()) + bus->portal->Stderr();
        return nullptr;
    }
    return bus;
}

// Blocks for up to 5 seconds. The result is null when the call fails or the reply is not of
// `replyType`, so callers check it before unpacking. A floating `parameters` is consumed by the
// call.
GVariantPtr PortalBus::Control(const char* method, GVariant* parameters, const char* replyType) {
    return GVariantPtr(g_dbus_connection_call_sync(
        connection.get(), "org.freedesktop.portal.Desktop", "/org/freedesktop/portal/desktop",
        "org.yunzhan.test.PortalControl", method, parameters, G_VARIANT_TYPE(replyType),
        G_DBUS_CALL_FLAGS_NONE, 5000, nullptr, nullptr));
}

// A failed call reads as false, the same as a trigger nobody has bound.
bool PortalBus::Activate(const std::string& trigger) {
    GVariantPtr reply = Control("Activate", g_variant_new("(s)", trigger.c_str()), "(b)");
    gboolean pressed = FALSE;
    if (reply)
        g_variant_get(reply.get(), "(b)", &pressed);
    return pressed;
}

std::vector<std::string> PortalBus::Requests() {
    std::vector<std::string> requests;
    GVariantPtr reply = Control("Requests", nullptr, "(as)");
    if (!reply)
        return requests;
    // The reply is a tuple, "(as)", so the list itself is its child 0.
    GVariantPtr list(g_variant_get_child_value(reply.get(), 0));
    const gsize count = g_variant_n_children(list.get());
    for (gsize index = 0; index < count; ++index) {
        GVariantPtr request(g_variant_get_child_value(list.get(), index));
        requests.emplace_back(g_variant_get_string(request.get(), nullptr));
    }
    return requests;
}

// A failed call gives 0, which looks the same as all sessions closed.
unsigned PortalBus::OpenSessions() {
    GVariantPtr reply = Control("OpenSessions", nullptr, "(u)");
    guint32 count = 0;
    if (reply)
        g_variant_get(reply.get(), "(u)", &count);
    return count;
}

} // namespace desktop
