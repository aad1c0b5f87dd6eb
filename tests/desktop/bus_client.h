// A test's own client of a session bus it started: connecting, calls that wait, and the names on the bus.
#pragma once

#include "platform/support/glib_ptr.h"

#include <gio/gio.h>

#include <chrono>
#include <string>
#include <vector>

namespace desktop {

// Null when the bus does not answer at that address. The connection's end never ends the test program.
platform::GObjectPtr<GDBusConnection> ConnectToBus(const std::string& address);
// The reply, or null with the error's text in `failure` (when given).
platform::GVariantPtr BusCall(GDBusConnection* bus, const char* name, const char* path, const char* interface,
                              const char* method, GVariant* parameters, std::chrono::milliseconds timeout,
                              std::string* failure = nullptr);
bool BusNameHasOwner(GDBusConnection* bus, const char* name);
std::vector<std::string> BusNamesStartingWith(GDBusConnection* bus, const std::string& prefix);

} // namespace desktop
