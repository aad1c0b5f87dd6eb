#pragma once

#include "process.h"
#include "temp_dir.h"
#include "x_display.h"
#include "x_windows.h"

#include "platform/support/unique_fd.h"

#include <chrono>
#include <optional>
#include <string>

namespace desktop {

struct XSessionOptions {
    int width = 1280;
    int height = 800;
    int depth = 24;
    bool windowManager = true; // openbox
    bool compositor = true;    // xcompmgr, client-side mode (blends per-pixel alpha)
    bool tray = true;          // trayer docked at the bottom, reserving a strut
    int trayHeight = 32;
    // The scale the desktop asks of its programs (GDK_SCALE), as a HiDPI desktop at 200 % does; the
    // launcher's environment carries it.
    int scale = 1;
    // Monitors of width x height side by side, the first primary. Xvfb has one RandR output, which GDK takes
    // for one monitor, so two or more run on Xorg's dummy driver, one output each.
    int monitors = 1;
    std::chrono::milliseconds readyTimeout = 15s;
    // A Wayland desktop instead: weston with XWayland as the programs' X display. weston shows its output in
    // a window on Xvfb (its x11 backend), which is where input comes from, as from a player's hands, and
    // where screenshots show what weston composed. weston manages and composites every window itself, so the
    // window manager, compositor and tray above are not started.
    bool wayland = false;
    // No server of the session's own: the test starts a desktop that brings its X server (GNOME Shell's
    // XWayland), and hands it over with XSession::Adopt once it runs. None of the parts above start.
    bool ownServer = true;
};

// A desktop of its own for one test: Xvfb (Xorg's dummy driver for two monitors or more) on a display number
// of its own, then openbox, xcompmgr and trayer as asked, each awaited until it has announced itself. All of
// them end, last started first, with the session.
class XSession {
public:
    static std::optional<XSession> Start(const XSessionOptions& options, std::string& error);
    // Takes the X display (and Wayland display, with its XDG_RUNTIME_DIR at RuntimeDir()) of a desktop the
    // test started, for a session without a server of its own; false when it cannot connect.
    bool Adopt(const std::string& display, const std::string& waylandDisplay, std::string& error);

    ~XSession();
    XSession(XSession&&) noexcept = default;
    XSession& operator=(XSession&&) noexcept = default;

    // ":N", for DISPLAY of the programs under test.
    const std::string& Display() const { return displayName; }
    // On a Wayland desktop: WAYLAND_DISPLAY and XDG_RUNTIME_DIR of the programs under test; empty otherwise.
    const std::string& WaylandDisplay() const { return waylandName; }
    std::filesystem::path RuntimeDir() const { return folder.Path() / "runtime"; }
    // A connection of the test's own, for queries, screenshots and input.
    ::Display* Connection() const { return connection.get(); }
    // Where input goes and screenshots come from: the same connection, or on a Wayland desktop the X server
    // that shows weston's output.
    ::Display* ScreenConnection() const { return screen ? screen.get() : connection.get(); }
    const XSessionOptions& Options() const { return options; }
    // Folder for the session's logs and files; programs under test may put theirs here too.
    const std::filesystem::path& Folder() const { return folder.Path(); }
    // Time from the start of the server until every part was ready.
    std::chrono::milliseconds StartupTime() const { return startupTime; }

    std::optional<pid_t> CompositorPid() const;
    // Every process of the session, the server first.
    std::vector<pid_t> Pids() const;
    // The session's processes that have ended, by name, e.g. "xcompmgr (exit 1)"; empty when all run.
    std::string EndedParts();

private:
    XSession() = default;
    bool StartServer(std::string& error);
    bool StartWayland(std::string& error);
    // The server's command line: Xvfb, or Xorg with the dummy driver for more than one monitor.
    std::vector<std::string> ServerCommand(int displayNumber, int displayFd);
    // Lays the monitors out side by side, the first primary, with xrandr.
    bool ArrangeMonitors(std::string& error);
    bool StartWindowManager(std::string& error);
    bool StartCompositor(std::string& error);
    bool StartTray(std::string& error);
    enum class Part { WindowManager, Compositor, Tray };
    bool AwaitReady(Part part, std::string& error);
    std::optional<Process> Spawn(std::vector<std::string> argv, const std::string& name, std::string& error);

    XSessionOptions options;
    TempDir folder{"yunzhan-xsession"};
    std::string displayName;
    // Held while the server runs, so no other run of the harness takes its display number.
    platform::UniqueFd displayLock;
    std::string waylandName;
    // Declared in start order; the destructor ends them in reverse, the server last.
    std::optional<Process> server;
    DisplayConnection screen;
    std::optional<Process> wayland;
    DisplayConnection connection;
    std::optional<Process> windowManager;
    std::optional<Process> compositor;
    std::optional<Process> tray;
    std::chrono::milliseconds startupTime{0};
    std::chrono::steady_clock::time_point readyDeadline;
};

} // namespace desktop
