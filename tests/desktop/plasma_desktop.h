// KDE Plasma on the test's X server, as a player's session runs it: KWin (window manager and compositor),
// the shortcut service (kglobalaccel5), kded5 with its status-notifier watcher, and plasmashell with its
// panel and tray, all on a session bus of their own whose address the launcher is given.
#pragma once

#include "harness.h"
#include "platform/support/glib_ptr.h"

#include <gio/gio.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace desktop {

class PlasmaDesktop {
public:
    PlasmaDesktop() = default;
    ~PlasmaDesktop();
    PlasmaDesktop(const PlasmaDesktop&) = delete;
    PlasmaDesktop& operator=(const PlasmaDesktop&) = delete;

    // On `display`, with its files in `folder`; false with the reason in error when a part did not come up.
    bool Start(const std::string& display, const std::filesystem::path& folder, std::string& error);
    std::string BusAddress() const { return "unix:path=" + (folder / "bus").string(); }
    GDBusConnection* Bus() const { return connection.get(); }
    bool HasOwner(const char* name) const;
    // The names on the bus that start with `prefix`.
    std::vector<std::string> NamesStartingWith(const std::string& prefix) const;
    // A call on the bus, null on any error.
    platform::GVariantPtr Call(const char* name, const char* path, const char* interface, const char* method,
                               GVariant* parameters) const;

private:
    std::vector<std::pair<std::string, std::string>> Environment() const;
    bool Spawn(std::vector<std::string> argv, const std::string& name, std::string& error);

    std::filesystem::path folder;
    std::string display;
    std::vector<Process> parts; // ended last started first
    platform::GObjectPtr<GDBusConnection> connection;
};

} // namespace desktop
