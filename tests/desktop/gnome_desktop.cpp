/*
 * Brings up a private headless GNOME session as child processes and talks to it over D-Bus. Start
 * writes the settings, then runs two message buses, the media server, the shell and the portals,
 * waiting until a socket, log line or bus name shows that each stage is ready for the next. Stages
 * leave state behind: the bus connection used for later calls, and the display names that
 * Environment hands to processes started afterwards. A failed spawn or wait returns false with a
 * reason, and what had started stays in parts until the destructor stops it. Screenshot and
 * RemoteInput rely on what Start set up.
 */
#include "gnome_desktop.h"

#include "bus_client.h"

#include "mutter_remote_input.h"

#include <fstream>

namespace desktop {
namespace {

// GLib's key-file backend reads the desktop's settings from the session's own home: the tray extension on,
// and the shell's welcome tour, which would open over the screen, already shown.
constexpr char settings[] = R"([org/gnome/shell]
enabled-extensions=['ubuntu-appindicators@ubuntu.com']
welcome-dialog-last-shown-version='999'
)";

// Everything allowed, and no services to start: the shell's calls to the system's services fail as they
// do on a machine without them.
constexpr char systemBusConfig[] =
    R"(<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>system</type>
  <listen>unix:path=@PATH@</listen>
  <auth>EXTERNAL</auth>
  <policy context="default">
    <allow user="*"/>
    <allow own="*"/>
    <allow send_destination="*"/>
    <allow receive_sender="*"/>
  </policy>
</busconfig>
)";

constexpr char portalFolder[] = "/usr/share/xdg-desktop-portal/portals";

// The number after `announcement` in the text, once its line is complete.
std::optional<std::string> Announced(const std::string& text, const std::string& announcement) {
    const size_t at = text.find(announcement);
    if (at == std::string::npos)
        return std::nullopt;
    // The log may be read while a line is still being written, so a value without its terminator
    // counts as absent. "display :12" at the end of the text gives nothing, while "display :12, "
    // gives ":12", colon included.
    const size_t end = text.find_first_of(", \n", at + announcement.size());
    if (end == std::string::npos)
        return std::nullopt;
    return text.substr(at + announcement.size(), end - at - announcement.size());
}

} // namespace

GnomeDesktop::~GnomeDesktop() {
    // The connection is let go before the bus daemon behind it is stopped.
    connection.reset();
    while (!parts.empty()) {
        // Last started, first stopped: the portals and the shell end while the buses they use
        // still run. Each part is given up to three seconds.
        parts.back().Terminate(3s);
        parts.pop_back();
    }
}

// Built afresh for each Spawn, so a process gets the values known at that moment. The display
// entries are empty until StartShell has filled xDisplay and xAuthority, and a process already
// running does not see them change.
std::vector<std::pair<std::string, std::string>> GnomeDesktop::Environment() const {
    return {{"DBUS_SESSION_BUS_ADDRESS", BusAddress()},
            {"DBUS_SYSTEM_BUS_ADDRESS", "unix:path=" + (folder / "system-bus").string()},
            {"HOME", (folder / "home").string()},
            {"XDG_CONFIG_HOME", (folder / "home/.config").string()},
            {"XDG_DATA_HOME", (folder / "home/.local/share").string()},
            {"XDG_CACHE_HOME", (folder / "home/.cache").string()},
            {"XDG_RUNTIME_DIR", runtimeDir.string()},
            {"XDG_CURRENT_DESKTOP", "GNOME"},
            {"XDG_SESSION_TYPE", "wayland"},
            {"XDG_SESSION_DESKTOP", "gnome"},
            {"GSETTINGS_BACKEND", "keyfile"},
            // Only GNOME's portal backends, as a GNOME session finds them (KDE's is installed too).
            {"XDG_DESKTOP_PORTAL_DIR", (folder / "portals").string()},
            // The shell starts as a display server, not as a client of whatever desktop runs the test; parts
            // started after it are its clients.
            {"WAYLAND_DISPLAY", xDisplay.empty() ? "" : waylandDisplay},
            {"DISPLAY", xDisplay},
            {"XAUTHORITY", xAuthority.string()}};
}

// True means only that the process was started, not that it is ready to serve, so callers wait for
// a sign of readiness themselves. The new process goes to the back of parts, which StartShell and
// the destructor's order count on.
bool GnomeDesktop::Spawn(std::vector<std::string> argv, const std::string& name, std::string& error) {
    std::optional<Process> started = Process::Start(
        {.argv = std::move(argv), .environment = Environment(), .logDir = folder, .name = name}, error);
    if (!started)
        return false;
    parts.push_back(std::move(*started));
    return true;
}

bool GnomeDesktop::HasOwner(const char* name) const {
    return BusNameHasOwner(connection.get(), name);
}

platform::GVariantPtr GnomeDesktop::Call(const char* name, const char* path, const char* interface,
                                         const char* method, GVariant* parameters,
                                         std::string* failure) const {
    // The callers here take an empty reply as a failed call. Needs the connection that StartBuses
    // makes.
    return BusCall(connection.get(), name, path, interface, method, parameters, 10s, failure);
}

// Has to run before any process is spawned, since the buses and the shell read these files as they
// start.
bool GnomeDesktop::WriteSettings() {
    std::filesystem::create_directories(folder / "home/.config/glib-2.0/settings");
    // The path follows from XDG_CONFIG_HOME in Environment, under which GLib's keyfile backend
    // looks for glib-2.0/settings/keyfile.
    std::ofstream keyfile(folder / "home/.config/glib-2.0/settings/keyfile");
    keyfile << settings;
    std::filesystem::create_directories(folder / "portals");
    // Backends that are not installed are skipped rather than left as dangling links. The session
    // folder must be new, because create_symlink throws when the link already exists.
    for (const char* portal : {"gnome.portal", "gnome-shell.portal", "gtk.portal"})
        if (std::filesystem::exists(std::filesystem::path(portalFolder) / portal))
            std::filesystem::create_symlink(std::filesystem::path(portalFolder) / portal,
                                            folder / "portals" / portal);
    std::string config = systemBusConfig;
    // The 6 is the length of "@PATH@". The socket path put in its place must stay the one that
    // Environment announces and StartBuses waits for.
    config.replace(config.find("@PATH@"), 6, (folder / "system-bus").string());
    std::ofstream(folder / "system-bus.conf") << config;
    std::filesystem::create_directories(runtimeDir);
    // A runtime directory must be open to its owner alone. The permissions are replaced, not added
    // to, because create_directories leaves whatever the umask allows.
    std::filesystem::permissions(runtimeDir, std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::replace);
    return keyfile.good();
}

bool GnomeDesktop::StartBuses(std::string& error) {
    if (!Spawn({"dbus-daemon", "--nofork", "--config-file=" + (folder / "system-bus.conf").string()},
               "gnome-system-bus", error) ||
        !Spawn({"dbus-daemon", "--session", "--nofork", "--address=" + BusAddress()}, "gnome-bus", error))
        return false;
    // The session bus starts the services the shell asks for with the environment it was given.
    ::testing::AssertionResult up = WaitUntil(
        [&] {
            // Connecting is tried only once both sockets exist. Until then the wait just polls
            // again.
            if (!std::filesystem::exists(folder / "system-bus") || !std::filesystem::exists(folder / "bus"))
                return false;
            // This connection is kept for later calls, while the one to the system bus only proves
            // that it answers and is dropped at once. If the system bus is not ready yet, the next
            // poll makes both anew.
            connection = ConnectToBus(BusAddress());
            return connection && ConnectToBus("unix:path=" + (folder / "system-bus").string());
        },
        10s, "the session's and the stand-in system bus");
    if (!up)
        error = std::string(up.message()) + "; " + EndedParts();
    return up;
}

bool GnomeDesktop::StartShell(std::string& error) {
    // mutter's remote-desktop sessions go with a screen cast, which needs the session's media server.
    if (!Spawn({"pipewire"}, "pipewire", error))
        return false;
    ::testing::AssertionResult media = WaitUntil(
        [&] { return std::filesystem::exists(runtimeDir / "pipewire-0"); }, 10s, "PipeWire's socket");
    if (!media) {
        error = std::string(media.message()) + "; " + EndedParts();
        return false;
    }
    if (!Spawn({"gnome-shell", "--wayland", "--headless", "--virtual-monitor", "1280x800",
                "--wayland-display=" + waylandDisplay},
               "gnome-shell", error))
        return false;
    // The reference holds only while parts is left alone, so nothing more may be spawned in this
    // function after this point.
    Process& shell = parts.back();
    // mutter names its XWayland display, and the shell says when its start (the overview's animation
    // included) is complete.
    ::testing::AssertionResult started = WaitUntil(
        [&] {
            const std::string log = shell.Stderr();
            std::optional<std::string> display = Announced(log, "Using public X11 display ");
            if (display)
                xDisplay = *display;
            // Both lines are required: the display is named before the shell has finished
            // starting. Setting xDisplay also makes Environment give out WAYLAND_DISPLAY from now
            // on.
            return display && log.find("GNOME Shell started at") != std::string::npos;
        },
        60s, "gnome-shell to start with its XWayland");
    if (!started) {
        error = std::string(started.message()) + "; " + EndedParts() + shell.Stderr().substr(0, 2000);
        return false;
    }
    // The authority file's name ends in a part that differs from run to run, so it is found by its
    // prefix. X clients need it to be let in to the display.
    for (const auto& entry : std::filesystem::directory_iterator(runtimeDir))
        if (entry.path().filename().string().starts_with(".mutter-Xwaylandauth."))
            xAuthority = entry.path();
    if (xAuthority.empty()) {
        error = "no XWayland authority file in " + runtimeDir.string();
        return false;
    }
    return true;
}

bool GnomeDesktop::OverviewActive() const {
    platform::GVariantPtr reply =
        Call("org.gnome.Shell", "/org/gnome/Shell", "org.freedesktop.DBus.Properties", "Get",
             g_variant_new("(ss)", "org.gnome.Shell", "OverviewActive"));
    if (!reply)
        return false;
    // Get answers with a tuple holding one variant, so the boolean is unwrapped in two steps: the
    // tuple's child, then the variant's content.
    platform::GVariantPtr value(g_variant_get_child_value(reply.get(), 0));
    platform::GVariantPtr active(g_variant_get_variant(value.get()));
    return g_variant_get_boolean(active.get());
}

bool GnomeDesktop::CloseOverview(std::string& error) {
    // GNOME 43 opens the overview at start and has no setting against it; the shell's own property closes it.
    std::string failure;
    // The reply says that the property was set, not that the overview has gone, so its state is
    // polled afterwards.
    if (!Call("org.gnome.Shell", "/org/gnome/Shell", "org.freedesktop.DBus.Properties", "Set",
              g_variant_new("(ssv)", "org.gnome.Shell", "OverviewActive", g_variant_new_boolean(FALSE)),
              &failure)) {
        error = "the overview did not close: " + failure;
        return false;
    }
    ::testing::AssertionResult closed =
        WaitUntil([&] { return !OverviewActive(); }, 10s, "the overview to close");
    if (!closed)
        error = closed.message();
    return closed;
}

bool GnomeDesktop::StartPortal(std::string& error) {
    // The backend must own its name before the portal that calls on it starts. Both are spawned
    // here, after the shell, so that they get the display names, which were still empty when the
    // session bus was given its environment.
    if (!Spawn({"/usr/libexec/xdg-desktop-portal-gnome"}, "xdg-desktop-portal-gnome", error))
        return false;
    ::testing::AssertionResult backend = WaitUntil(
        [&] { return HasOwner("org.freedesktop.impl.portal.desktop.gnome"); }, 20s, "GNOME's portal backend");
    if (!backend) {
        error = std::string(backend.message()) + "; " + EndedParts();
        return false;
    }
    if (!Spawn({"/usr/libexec/xdg-desktop-portal"}, "xdg-desktop-portal", error))
        return false;
    ::testing::AssertionResult portal =
        WaitUntil([&] { return HasOwner("org.freedesktop.portal.Desktop"); }, 20s, "the desktop portal");
    if (!portal)
        error = std::string(portal.message()) + "; " + EndedParts();
    return portal;
}

bool GnomeDesktop::Start(const std::filesystem::path& sessionFolder, const std::filesystem::path& runtime,
                         std::string& error) {
    // Set before anything else, as the other steps derive their paths from these two.
    folder = sessionFolder;
    runtimeDir = runtime;
    if (!WriteSettings()) {
        error = "cannot write the desktop's settings in " + folder.string();
        return false;
    }
    if (!StartBuses(error) || !StartShell(error) || !CloseOverview(error) || !StartPortal(error))
        return false;
    // The tray extension's watcher; screenshots are the screenshot tool's, whose name the shell serves.
    ::testing::AssertionResult tray = WaitUntil([&] { return HasOwner("org.kde.StatusNotifierWatcher"); },
                                                10s, "the tray extension's watcher");
    if (!tray) {
        error = tray.message();
        return false;
    }
    // Flag 4 asks not to be queued behind another owner, and reply 1 means that the name is now
    // ours. The name belongs to this connection, so screenshot calls must go out over the same
    // one.
    platform::GVariantPtr named =
        Call("org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "RequestName",
             g_variant_new("(su)", "org.gnome.Screenshot", 4u));
    // Stays 0 when the call itself failed, so the one test below covers both a failed call and a
    // refused name.
    guint32 owner = 0;
    if (named)
        g_variant_get(named.get(), "(u)", &owner);
    if (owner != 1) {
        error = "cannot take the screenshot tool's name";
        return false;
    }
    return true;
}

std::optional<Image> GnomeDesktop::Screenshot() {
    // Shots alternate between screen-0.png and screen-1.png: the folder does not grow, and the
    // previous picture stays on disk beside the newest.
    const std::filesystem::path file = folder / ("screen-" + std::to_string(++screenshots % 2) + ".png");
    std::string failure;
    platform::GVariantPtr reply =
        Call("org.gnome.Shell.Screenshot", "/org/gnome/Shell/Screenshot", "org.gnome.Shell.Screenshot",
             "Screenshot", g_variant_new("(bbs)", FALSE, FALSE, file.c_str()), &failure);
    // The reply's first value tells whether the picture was taken. Without a reply it stays FALSE,
    // and both cases give no image.
    gboolean taken = FALSE;
    if (reply)
        g_variant_get_child(reply.get(), 0, "b", &taken);
    if (!taken)
        return std::nullopt;
    return Image::LoadPng(file);
}

std::unique_ptr<InputSink> GnomeDesktop::RemoteInput(std::string& error) {
    // Uses the session bus connection, so the buses must be up before this is called.
    return MutterRemoteInput::Start(connection.get(), error);
}

// Gives the name and the first 400 characters of error output of each part that has exited. An
// empty result beside a timeout means that the processes still run but were not ready in time.
std::string GnomeDesktop::EndedParts() {
    std::string ended;
    for (Process& part : parts)
        if (!part.IsRunning())
            ended += part.Name() + " ended: " + part.Stderr().substr(0, 400) + "; ";
    return ended;
}

} // namespace desktop
