// A session bus of the test's own, with the test portal on it in a given mode, and the calls that drive it.
#pragma once

#include "harness.h"

#include "platform/support/glib_ptr.h"

#include <gio/gio.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace desktop {

class PortalBus {
public:
    // `mode` is the test portal's ("approve", "refuse", "unbind", "silent", "bare"), or empty for a bus with
    // no portal.
    static std::unique_ptr<PortalBus> Start(const std::string& mode, std::string& error);

    // DBUS_SESSION_BUS_ADDRESS for the programs under test.
    const std::string& Address() const { return address; }
    // The player presses the shortcut bound with this trigger; false when no session has it bound.
    bool Activate(const std::string& trigger);
    // What the portal was asked: "CreateSession", "BindShortcuts <id> <trigger> <description>".
    std::vector<std::string> Requests();
    // Sessions not closed yet.
    unsigned OpenSessions();

private:
    PortalBus() = default;
    platform::GVariantPtr Control(const char* method, GVariant* parameters, const char* replyType);

    TempDir folder{"yunzhan-portal"};
    std::optional<Process> daemon;
    std::optional<Process> portal;
    platform::GObjectPtr<GDBusConnection> connection;
    std::string address;
};

} // namespace desktop
