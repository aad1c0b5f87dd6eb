// GNOME Shell on Wayland as a player's session runs it, started by the test: gnome-shell headless on one
// virtual monitor with its XWayland, the tray extension, and the desktop portal with GNOME's backends, all on
// a session bus of their own; a bus of the test's own stands in for the system bus the shell needs.
#pragma once

#include "harness.h"
#include "platform/support/glib_ptr.h"

#include <gio/gio.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace desktop {

class GnomeDesktop {
public:
    GnomeDesktop() = default;
    ~GnomeDesktop();
    GnomeDesktop(const GnomeDesktop&) = delete;
    GnomeDesktop& operator=(const GnomeDesktop&) = delete;

    // With its files in `folder` and `runtimeDir` as XDG_RUNTIME_DIR; false with the reason in error when a
    // part did not come up. Up means started, the overview closed, the tray's watcher and the portal on the
    // bus.
    bool Start(const std::filesystem::path& folder, const std::filesystem::path& runtimeDir,
               std::string& error);

    std::string BusAddress() const { return "unix:path=" + (folder / "bus").string(); }
    const std::string& WaylandDisplay() const { return waylandDisplay; }
    // XWayland's display, ":N", and the authority file the clients of it need.
    const std::string& XDisplay() const { return xDisplay; }
    const std::filesystem::path& XAuthority() const { return xAuthority; }

    // The whole screen as the shell composes it, top bar included.
    std::optional<Image> Screenshot();
    // Real input through mutter's remote-desktop service; null with the reason in error.
    std::unique_ptr<InputSink> RemoteInput(std::string& error);
    bool OverviewActive() const;

    // A call on the session bus, null on any error (its message in `failure` when given).
    platform::GVariantPtr Call(const char* name, const char* path, const char* interface, const char* method,
                               GVariant* parameters, std::string* failure = nullptr) const;
    bool HasOwner(const char* name) const;

private:
    std::vector<std::pair<std::string, std::string>> Environment() const;
    bool Spawn(std::vector<std::string> argv, const std::string& name, std::string& error);
    bool WriteSettings();
    bool StartBuses(std::string& error);
    bool StartShell(std::string& error);
    bool CloseOverview(std::string& error);
    bool StartPortal(std::string& error);
    std::string EndedParts();

    std::filesystem::path folder;
    std::filesystem::path runtimeDir;
    std::string waylandDisplay = "yunzhan-gnome";
    std::string xDisplay;
    std::filesystem::path xAuthority;
    std::vector<Process> parts; // ended last started first
    platform::GObjectPtr<GDBusConnection> connection;
    int screenshots = 0;
};

} // namespace desktop
