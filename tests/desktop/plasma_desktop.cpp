/*
 * Runs a private KDE session for the tests as child processes kept in one list. Start records the
 * display and folder first, because the bus address, the environment and the log location all
 * derive from them. It then starts the bus, connects to it, launches the desktop's programs and
 * polls until they answer. The bus queries share that single connection, so they belong after a
 * successful Start.
 */
#include "plasma_desktop.h"

#include "bus_client.h"

#include <algorithm>
#include <fstream>

namespace desktop {

// The connection goes before the daemon it talks to. Popping from the back ends plasmashell first
// and the bus, started first, last; after a failed Start the same loop ends whatever had come up.
PlasmaDesktop::~PlasmaDesktop() {
    connection.reset();
    while (!parts.empty()) {
        parts.back().Terminate(3s);
        parts.pop_back();
    }
}

std::vector<std::pair<std::string, std::string>> PlasmaDesktop::Environment() const {
    // Home and the XDG folders lie under the session folder, so settings and caches stay apart
    // from those of whoever runs the tests. The xcb platform and the empty Wayland display keep Qt
    // programs on the X server.
    return {{"DISPLAY", display},
            {"DBUS_SESSION_BUS_ADDRESS", BusAddress()},
            {"HOME", (folder / "home").string()},
            {"XDG_CONFIG_HOME", (folder / "home/.config").string()},
            {"XDG_DATA_HOME", (folder / "home/.local/share").string()},
            {"XDG_CACHE_HOME", (folder / "home/.cache").string()},
            {"XDG_RUNTIME_DIR", (folder / "plasma-runtime").string()},
            {"XDG_CURRENT_DESKTOP", "KDE"},
            {"XDG_SESSION_TYPE", "x11"},
            {"KDE_FULL_SESSION", "true"},
            {"KDE_SESSION_VERSION", "5"},
            {"QT_QPA_PLATFORM", "xcb"},
            {"WAYLAND_DISPLAY", ""}};
}

// True means only that the process was started, not that it is ready; Start does the waiting. A
// failed start adds nothing, so the list stays in start order.
bool PlasmaDesktop::Spawn(std::vector<std::string> argv, const std::string& name, std::string& error) {
    std::optional<Process> started = Process::Start(
        {.argv = std::move(argv), .environment = Environment(), .logDir = folder, .name = name}, error);
    if (!started)
        return false;
    parts.push_back(std::move(*started));
    return true;
}

bool PlasmaDesktop::HasOwner(const char* name) const {
    return BusNameHasOwner(connection.get(), name);
}

std::vector<std::string> PlasmaDesktop::NamesStartingWith(const std::string& prefix) const {
    return BusNamesStartingWith(connection.get(), prefix);
}

platform::GVariantPtr PlasmaDesktop::Call(const char* name, const char* path, const char* interface,
                                          const char* method, GVariant* parameters) const {
    return BusCall(connection.get(), name, path, interface, method, parameters, 5s);
}

bool PlasmaDesktop::Start(const std::string& displayName, const std::filesystem::path& sessionFolder,
                          std::string& error) {
    display = displayName;
    folder = sessionFolder;
    std::filesystem::create_directories(folder / "home/.config");
    // KWin composites with OpenGL, which here is the CPU's: the screen it shows lags seconds behind the
    // windows, and the tests read the screen. Without compositing KWin manages the windows the same way.
    std::ofstream(folder / "home/.config/kwinrc") << "[Compositing]\nEnabled=false\n";
    std::filesystem::create_directories(folder / "plasma-runtime");
    // Replacing the mode drops the group and other bits the umask may have left: a runtime
    // directory must be its owner's alone.
    std::filesystem::permissions(folder / "plasma-runtime", std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::replace);
    // Without forking, the daemon stays the very process held in the list, so the destructor can
    // end it.
    if (!Spawn({"dbus-daemon", "--session", "--nofork", "--address=" + BusAddress()}, "plasma-bus", error))
        return false;
    ::testing::AssertionResult bus = WaitUntil(
        [&] {
            if (!std::filesystem::exists(folder / "bus"))
                return false;
            connection = ConnectToBus(BusAddress());
            return connection != nullptr;
        },
        10s, "the Plasma session's bus");
    if (!bus) {
        error = bus.message();
        return false;
    }
    for (const char* part : {"kwin_x11", "kglobalaccel5", "kded5", "plasmashell"})
        if (!Spawn({part}, part, error))
            return false;
    // Up once KWin manages the screen, the shortcut service and the tray's watcher answer, and the panel has
    // taken its strip of the work area and hosts the tray.
    ::Display* x = XOpenDisplay(display.c_str());
    if (!x) {
        error = "no connection to " + display;
        return false;
    }
    const int height = DisplayHeight(x, DefaultScreen(x));
    ::testing::AssertionResult up = WaitUntil(
        [&] {
            const std::optional<Rect> area = WorkArea(x);
            // On a screen 1080 high, a work area of 1036 passes and one of 1080 does not.
            return area && area->height < height && HasOwner("org.kde.kglobalaccel") &&
                   HasOwner("org.kde.StatusNotifierWatcher") &&
                   !NamesStartingWith("org.kde.StatusNotifierHost-").empty();
        },
        60s, "KWin, the shortcut service, the tray's watcher and the panel's host");
    XCloseDisplay(x);
    if (!up) {
        error = up.message();
        // Names the parts that died, the bus included, which tells a crash from a slow start.
        for (Process& part : parts)
            if (!part.IsRunning())
                error += "; " + part.Name() + " ended: " + part.Stderr().substr(0, 400);
        return false;
    }
    return true;
}

} // namespace desktop
