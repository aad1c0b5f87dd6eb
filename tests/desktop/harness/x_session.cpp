/*
 * Runs a complete desktop for a test: an X server on a display number of its own, then either a
 * nested weston or a window manager, compositor and tray as the options ask. Start brings the
 * parts up in order of dependence and polls the display for the properties and selections that
 * show each one is ready. displayName and connection name the display that programs should use;
 * under weston they switch to XWayland, and the outer server's connection moves to screen. Any
 * failure returns an error text, and destroying the half-built session ends what was already
 * started.
 */
#include "x_session.h"

#include "wait.h"

#include "platform/support/unique_fd.h"

#include <cerrno>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <poll.h>
#include <sys/file.h>
#include <unistd.h>

namespace desktop {
namespace {

// Only what a player's plain desktop has: click to focus and raise, title bar drags, no key bindings (so
// nothing competes with the launcher's hot keys), no margins, one desktop.
constexpr const char* openboxConfig = R"(<?xml version="1.0" encoding="UTF-8"?>
<openbox_config xmlns="http://openbox.org/3.4/rc">
  <focus><focusNew>yes</focusNew><followMouse>no</followMouse></focus>
  <placement><policy>Smart</policy><center>yes</center></placement>
  <theme><name>Clearlooks</name><titleLayout>NLIMC</titleLayout></theme>
  <desktops><number>1</number></desktops>
  <margins><top>0</top><bottom>0</bottom><left>0</left><right>0</right></margins>
  <keyboard></keyboard>
  <mouse>
    <dragThreshold>1</dragThreshold>
    <context name="Client"><mousebind button="Left" action="Press"><action name="Focus"/><action name="Raise"/></mousebind></context>
    <context name="Titlebar">
      <mousebind button="Left" action="Press"><action name="Focus"/><action name="Raise"/></mousebind>
      <mousebind button="Left" action="Drag"><action name="Move"/></mousebind>
    </context>
    <context name="Close"><mousebind button="Left" action="Click"><action name="Close"/></mousebind></context>
  </mouse>
</openbox_config>
)";

// A dummy video device with room for every monitor; each mode a monitor can take is named WxH.
std::string DummyServerConfig(int width, int height, int monitors) {
    // A 60 Hz timing with short (reduced) blanking: the dummy driver only checks it against the monitor.
    const int horizontalTotal = width + 160;
    const int verticalTotal = height + 31;
    // For 1920x1080 the totals are 2080 and 1111, and 2080 * 1111 * 60 / 1e6 gives a clock of
    // 138.6528 MHz.
    const double clockMHz = horizontalTotal * verticalTotal * 60 / 1e6;
    const std::string mode = std::to_string(width) + "x" + std::to_string(height);
    // VideoRam is in KiB at 4 bytes per pixel, plus 4096 to spare: two 1920x1080 monitors need
    // 16200 + 4096 = 20296. Virtual spans all monitors side by side, here 3840 by 1080; without
    // that room xrandr could not place the later ones. The four numbers after the clock are the
    // horizontal timing, the next four the vertical one, each rising from the visible size to the
    // total.
    return "Section \"Device\"\n  Identifier \"dummy\"\n  Driver \"dummy\"\n  VideoRam " +
           std::to_string((width * monitors * height * 4) / 1024 + 4096) +
           "\nEndSection\n"
           "Section \"Monitor\"\n  Identifier \"monitor\"\n  HorizSync 5.0-1000.0\n  VertRefresh 5.0-200.0\n"
           "  Option \"ReducedBlanking\"\n"
           "  Modeline \"" +
           mode + "\" " + std::to_string(clockMHz) + " " + std::to_string(width) + " " +
           std::to_string(width + 48) + " " + std::to_string(width + 80) + " " +
           std::to_string(horizontalTotal) + " " + std::to_string(height) + " " + std::to_string(height + 3) +
           " " + std::to_string(height + 9) + " " + std::to_string(verticalTotal) +
           "\nEndSection\n"
           "Section \"Screen\"\n  Identifier \"screen\"\n  Device \"dummy\"\n  Monitor \"monitor\"\n"
           "  DefaultDepth 24\n  SubSection \"Display\"\n    Depth 24\n    Virtual " +
           std::to_string(width * monitors) + " " + std::to_string(height) +
           "\n  EndSubSection\nEndSection\n";
}

// A sandboxed web process reaches the server through its socket file in /tmp/.X11-unix, which the tour and
// the bench share with every desktop (test programs have one of their own), and Xvfb refuses a number whose
// lock file in /tmp another server holds. The number is therefore chosen here, under a lock file that every
// run of the harness holds while its server lives, among numbers no other server has a socket or lock file
// for.
std::optional<std::pair<int, platform::UniqueFd>> TakeDisplayNumber() {
    for (int number = 200; number < 1000; ++number) {
        const std::string name = std::to_string(number);
        std::error_code error;
        if (std::filesystem::exists("/tmp/.X11-unix/X" + name, error) ||
            std::filesystem::exists("/tmp/.X" + name + "-lock", error))
            continue;
        // The lock belongs to the open descriptor, not to the file's existence, so a file left
        // behind by an ended run blocks nobody. Close-on-exec keeps started programs from
        // inheriting the descriptor and holding the number longer than the session does.
        platform::UniqueFd lock(
            open(("/tmp/yunzhan-display-" + name + ".lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666));
        // LOCK_NB makes a number held by another run fail at once, and the loop goes on to the
        // next. The caller must keep the returned descriptor for as long as the number is in use.
        if (lock && flock(lock.Get(), LOCK_EX | LOCK_NB) == 0)
            return std::pair{number, std::move(lock)};
    }
    return std::nullopt;
}

// The server writes its display number, then a newline, once it accepts connections.
std::optional<int> ReadDisplayNumber(int fd, std::chrono::milliseconds timeout) {
    // One deadline covers all reads, so a number arriving in pieces does not extend the wait.
    auto deadline = std::chrono::steady_clock::now() + timeout;
    std::string text;
    while (text.find('\n') == std::string::npos) {
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline -
                                                                          std::chrono::steady_clock::now());
        if (left.count() <= 0) {
            return std::nullopt;
        }
        pollfd wait{fd, POLLIN, 0};
        int ready = poll(&wait, 1, static_cast<int>(left.count()));
        if (ready < 0 && errno == EINTR) {
            continue;
        }
        if (ready <= 0) {
            return std::nullopt;
        }
        char buffer[32];
        ssize_t got = read(fd, buffer, sizeof buffer);
        // End of file means that the server ended without reporting. It is seen only if the caller
        // has closed its own write end; otherwise a dead server would cost the whole timeout.
        if (got <= 0) {
            return std::nullopt;
        }
        text.append(buffer, static_cast<size_t>(got));
    }
    // stoi stops at the newline, so "200\n" gives 200.
    return std::stoi(text);
}

} // namespace

std::optional<XSession> XSession::Start(const XSessionOptions& options, std::string& error) {
    XSession session;
    session.options = options;
    if (session.folder.Path().empty()) {
        error = "cannot make a temporary folder";
        return std::nullopt;
    }
    auto start = std::chrono::steady_clock::now();
    // AwaitReady measures against this shared deadline, so the window manager, compositor and tray
    // divide one time budget between them.
    session.readyDeadline = start + options.readyTimeout;
    // Such a session has only its folder and options; Adopt gives it a display.
    if (!options.ownServer)
        return session;
    // weston manages the windows and composites by itself, so the options for a window manager,
    // compositor and tray are not looked at on this path.
    if (options.wayland) {
        if (!session.StartServer(error) || !session.StartWayland(error)) {
            return std::nullopt;
        }
        session.startupTime =
            std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
        return session;
    }
    if (!session.StartServer(error)) {
        return std::nullopt;
    }
    // The window manager and the compositor do not depend on each other and start together; the tray
    // starts once the window manager runs, so its dock window and strut are managed from the first.
    if (options.windowManager && !session.StartWindowManager(error)) {
        return std::nullopt;
    }
    if (options.compositor && !session.StartCompositor(error)) {
        return std::nullopt;
    }
    // Both waits return at once for a part that was not asked for, so no check of the options is
    // needed here.
    if (!session.AwaitReady(Part::WindowManager, error) || !session.AwaitReady(Part::Compositor, error)) {
        return std::nullopt;
    }
    if (options.tray && !session.StartTray(error)) {
        return std::nullopt;
    }
    if (!session.AwaitReady(Part::Tray, error)) {
        return std::nullopt;
    }
    session.startupTime =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
    return session;
}

// Attaches the session to a display that is already running. No process is started, so the
// destructor has only the connection to close.
bool XSession::Adopt(const std::string& display, const std::string& waylandDisplay, std::string& error) {
    displayName = display;
    waylandName = waylandDisplay;
    connection = OpenDisplay(displayName);
    if (!connection)
        error = "cannot connect to " + displayName;
    return connection != nullptr;
}

// Ends the parts in the reverse of their dependence: X clients first, then each connection before
// the server behind it. A connection must not outlive its server, because Xlib ends the whole
// program on a lost connection. displayLock is a member, so it is released only after this body,
// when the server is gone and its number is free for others.
XSession::~XSession() {
    tray.reset();
    compositor.reset();
    windowManager.reset();
    connection.reset();
    wayland.reset();
    screen.reset();
    server.reset();
}

// Needs displayName to be set, as the program finds its server through DISPLAY. The configuration
// and cache folders point into the session's temporary folder, so the user's own settings do not
// influence the test and are not changed by it.
std::optional<Process> XSession::Spawn(std::vector<std::string> argv, const std::string& name,
                                       std::string& error) {
    ProcessSpec spec;
    spec.argv = std::move(argv);
    spec.name = name;
    spec.logDir = folder.Path();
    spec.environment = {{"DISPLAY", displayName},
                        {"XDG_CONFIG_HOME", (folder.Path() / "config").string()},
                        {"XDG_CACHE_HOME", (folder.Path() / "cache").string()}};
    auto process = Process::Start(spec, error);
    if (!process) {
        error = name + ": " + error;
    }
    return process;
}

bool XSession::StartServer(std::string& error) {
    int pipeFds[2];
    if (pipe2(pipeFds, O_CLOEXEC) != 0) {
        error = "pipe failed";
        return false;
    }
    const platform::UniqueFd readEnd(pipeFds[0]);
    platform::UniqueFd writeEnd(pipeFds[1]);
    std::optional<std::pair<int, platform::UniqueFd>> taken = TakeDisplayNumber();
    if (!taken) {
        error = "no free display number";
        return false;
    }
    // Stored in the session before the server starts, so the number stays reserved for the
    // server's whole life and also while a failed start is cleaned up.
    displayLock = std::move(taken->second);
    ProcessSpec spec;
    spec.argv = ServerCommand(taken->first, writeEnd.Get());
    spec.name = spec.argv.front();
    spec.logDir = folder.Path();
    // The server receives the descriptor's number on its command line, so that descriptor must
    // stay open under the same number across exec.
    spec.inheritFds = {writeEnd.Get()};
    server = Process::Start(spec, error);
    if (!server) {
        error = spec.name + ": " + error;
        return false;
    }
    // From here only the server side holds the write end, so its death shows as end of file in
    // ReadDisplayNumber.
    writeEnd.Reset();
    auto number = ReadDisplayNumber(readEnd.Get(), options.readyTimeout);
    if (!number) {
        error = spec.name + " did not report a display: " + server->Stderr();
        return false;
    }
    displayName = ":" + std::to_string(*number);
    connection = OpenDisplay(displayName);
    if (!connection) {
        error = "cannot connect to " + displayName;
        return false;
    }
    // A single monitor already has its size from the server's command line; only two or more need
    // laying out.
    return options.monitors < 2 || ArrangeMonitors(error);
}

// One monitor runs on Xvfb, whose screen size is an argument. Several run on Xorg with the dummy
// driver, which offers separate outputs that xrandr can arrange.
std::vector<std::string> XSession::ServerCommand(int displayNumber, int displayFd) {
    const std::string display = ":" + std::to_string(displayNumber);
    if (options.monitors < 2)
        return {"Xvfb",
                display,
                "-displayfd",
                std::to_string(displayFd),
                "-screen",
                "0",
                std::to_string(options.width) + "x" + std::to_string(options.height) + "x" +
                    std::to_string(options.depth),
                "-nolisten",
                "tcp",
                "-noreset"};
    const std::filesystem::path config = folder.Path() / "xorg.conf";
    // The temporary stream closes at the end of this statement, so the file is complete before
    // Xorg reads it.
    std::ofstream(config) << DummyServerConfig(options.width, options.height, options.monitors);
    return {"Xorg",      display,         "-displayfd", std::to_string(displayFd),
            "-config",   config.string(), "-logfile",   (folder.Path() / "Xorg.log").string(),
            "-nolisten", "tcp",           "-noreset"};
}

bool XSession::ArrangeMonitors(std::string& error) {
    const std::string mode = std::to_string(options.width) + "x" + std::to_string(options.height);
    // The dummy driver names its outputs DUMMY0, DUMMY1, ...; only the first comes up connected with modes.
    std::vector<std::vector<std::string>> steps;
    // Starts at 1 because DUMMY0 already has the mode from the server's configuration.
    for (int index = 1; index < options.monitors; ++index)
        steps.push_back({"xrandr", "--addmode", "DUMMY" + std::to_string(index), mode});
    std::vector<std::string> layout{"xrandr"};
    for (int index = 0; index < options.monitors; ++index) {
        // Monitors stand in a row from left to right. With a width of 1920, index 1 gives
        // "--output DUMMY1 --mode 1920x1080 --pos 1920x0".
        for (const std::string& word :
             {std::string("--output"), "DUMMY" + std::to_string(index), std::string("--mode"), mode,
              std::string("--pos"), std::to_string(index * options.width) + "x0"})
            layout.push_back(word);
        if (index == 0)
            layout.push_back("--primary");
    }
    // The layout comes last, as an output can only be set to a mode that has been added to it. One
    // call sets all outputs together.
    steps.push_back(layout);
    for (std::vector<std::string>& step : steps) {
        std::optional<Process> xrandr = Spawn(step, "xrandr", error);
        if (!xrandr)
            return false;
        const std::optional<int> status = xrandr->WaitForExit(options.readyTimeout);
        // An empty status, meaning xrandr was still running at the timeout, also differs from 0
        // and counts as failure.
        if (status != 0) {
            error = "xrandr could not lay out the monitors: " + xrandr->Stderr();
            return false;
        }
    }
    // A connection keeps the screen size it was opened with; screenshots need the laid-out one.
    connection = OpenDisplay(displayName);
    if (!connection) {
        error = "cannot connect to " + displayName + " again";
        return false;
    }
    return true;
}

// Runs weston as a window on the session's own X server, so StartServer must have succeeded. It
// then waits in turn for the log to name the XWayland display, for a connection to it, and for
// weston's window manager.
bool XSession::StartWayland(std::string& error) {
    std::filesystem::create_directories(RuntimeDir());
    // The runtime folder holds the Wayland socket and by convention must be open to its owner
    // alone.
    std::filesystem::permissions(RuntimeDir(), std::filesystem::perms::owner_all);
    waylandName = "yunzhan-wayland";
    const std::filesystem::path log = folder.Path() / "weston.log";
    ProcessSpec spec;
    spec.argv = {"weston",
                 "--backend=x11-backend.so",
                 "--use-pixman",
                 "--xwayland",
                 "--no-config",
                 "--idle-time=0",
                 "--socket=" + waylandName,
                 "--width=" + std::to_string(options.width),
                 "--height=" + std::to_string(options.height),
                 "--log=" + log.string(),
                 "--logger-scopes=log,xwm-wm-x11"};
    // DISPLAY still names the outer server here; displayName changes only once XWayland is known.
    spec.environment = {{"DISPLAY", displayName}, {"XDG_RUNTIME_DIR", RuntimeDir().string()}};
    spec.name = "weston";
    spec.logDir = folder.Path();
    wayland = Process::Start(spec, error);
    if (!wayland) {
        error = "weston: " + error;
        return false;
    }
    // weston's XWayland takes the first free display number and says which in its log; the server itself
    // starts when the first X client connects.
    const std::string announcement = "xserver listening on display :";
    std::optional<int> number;
    auto announced = WaitUntil(
        [&] {
            const std::string text = ReadFile(log);
            const size_t at = text.find(announcement);
            // The line counts only once its newline is there. Otherwise a log caught in mid-write
            // could show display 1 where 12 was meant.
            if (at == std::string::npos || text.find('\n', at) == std::string::npos)
                return false;
            number = std::stoi(text.substr(at + announcement.size()));
            return true;
        },
        options.readyTimeout, "weston to announce its XWayland display");
    if (!announced) {
        // Both outputs go into the error, since the session's folder with the log is removed when
        // the start fails.
        error = std::string(announced.message()) + "; " + wayland->Stderr() + ReadFile(log);
        return false;
    }
    // The outer connection is kept, not closed, because the pointer step below still draws on it.
    screen = std::move(connection);
    displayName = ":" + std::to_string(*number);
    connection = OpenDisplay(displayName);
    if (!connection) {
        error = "cannot connect to " + displayName;
        return false;
    }
    // weston's X window manager announces itself once XWayland runs.
    ::Display* display = connection.get();
    auto managed = WaitUntil(
        [&] {
            // The property appears on the root window of XWayland, not of the outer server, as
            // display was taken from the new connection.
            std::vector<Window> check = WindowProperty(display, Root(display), "_NET_SUPPORTING_WM_CHECK");
            return !check.empty();
        },
        options.readyTimeout, "weston's X window manager to set _NET_SUPPORTING_WM_CHECK");
    if (!managed) {
        error = std::string(managed.message()) + "; " + ReadFile(log);
        return false;
    }
    // weston's X11 backend moves its pointer by the host pointer's motions since the pointer last entered
    // weston's window, and the pointer starts inside it: a window shown over it for a moment makes the
    // pointer leave and enter again, where weston then takes its place from.
    ::Display* host = screen.get();
    // An InputOnly window shows nothing on screen but still takes the pointer, which is enough for
    // the leave and enter events.
    const ::Window cover =
        XCreateWindow(host, DefaultRootWindow(host), 0, 0, unsigned(options.width), unsigned(options.height),
                      0, 0, InputOnly, CopyFromParent, 0, nullptr);
    XMapRaised(host, cover);
    // XSync waits until the server has handled the map request; the second one does the same for
    // the removal, so the cover is gone before the method returns.
    XSync(host, False);
    XDestroyWindow(host, cover);
    XSync(host, False);
    return true;
}

// Success means only that openbox was started. Whether it manages the display yet is for
// AwaitReady to find out, and the same holds for the compositor and the tray.
bool XSession::StartWindowManager(std::string& error) {
    std::filesystem::path config = folder.Path() / "openbox-rc.xml";
    std::ofstream(config) << openboxConfig;
    windowManager = Spawn({"openbox", "--config-file", config.string()}, "openbox", error);
    return windowManager.has_value();
}

bool XSession::StartCompositor(std::string& error) {
    compositor = Spawn({"xcompmgr"}, "xcompmgr", error);
    return compositor.has_value();
}

bool XSession::StartTray(std::string& error) {
    // The dock type and the partial strut make the window manager treat the tray as a panel and
    // take its height off the work area, which AwaitReady checks.
    tray = Spawn({"trayer", "--SetDockType", "true", "--SetPartialStrut", "true", "--edge", "bottom",
                  "--height", std::to_string(options.trayHeight), "--transparent", "false"},
                 "trayer", error);
    return tray.has_value();
}

// Picks a test for the given part and polls it for the time left before the shared deadline. A
// part the options leave out counts as ready.
bool XSession::AwaitReady(Part part, std::string& error) {
    ::Display* display = connection.get();
    Window root = Root(display);
    std::function<bool()> ready;
    const char* description = "";
    switch (part) {
    case Part::WindowManager:
        if (!options.windowManager) {
            return true;
        }
        // openbox sets the work area right after announcing itself; tests read both.
        ready = [&] {
            // The window named on the root must name itself in the same property. A value left
            // behind by an ended window manager fails this, as its window no longer exists.
            std::vector<Window> check = WindowProperty(display, root, "_NET_SUPPORTING_WM_CHECK");
            return !check.empty() &&
                   WindowProperty(display, check.front(), "_NET_SUPPORTING_WM_CHECK") == check &&
                   WorkArea(display).has_value();
        };
        description = "openbox to set _NET_SUPPORTING_WM_CHECK and _NET_WORKAREA";
        break;
    case Part::Compositor:
        if (!options.compositor) {
            return true;
        }
        // A compositing manager announces itself by owning this selection for screen 0.
        ready = [&] { return SelectionOwner(display, "_NET_WM_CM_S0").has_value(); };
        description = "xcompmgr to own _NET_WM_CM_S0";
        break;
    case Part::Tray:
        if (!options.tray) {
            return true;
        }
        // With a window manager the strut must have reached the work area.
        ready = [&] {
            // Owning the tray selection is not enough: with a screen height of 1080 and a tray of
            // 24, the work area must have shrunk to 1056 or less. Without a window manager nobody
            // computes a work area, so that half is skipped.
            auto area = WorkArea(display);
            return TrayManager(display).has_value() &&
                   (!options.windowManager || (area && area->height <= options.height - options.trayHeight));
        };
        description = "trayer to own _NET_SYSTEM_TRAY_S0 and reserve its strut";
        break;
    }
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(readyDeadline -
                                                                      std::chrono::steady_clock::now());
    // Earlier parts may have used up the budget, which makes the rest negative. It is raised to
    // zero, and WaitUntil still checks the condition, so a part that is ready passes.
    auto waited = WaitUntil(ready, std::max(left, std::chrono::milliseconds(0)), description);
    if (!waited) {
        error = waited.message();
        // A part that died is the likeliest reason for a timeout, so its exit status and error
        // output join the message.
        std::string ended = EndedParts();
        if (!ended.empty()) {
            error += "; ended: " + ended;
        }
        return false;
    }
    return true;
}

// Known only for a compositor this session started; under weston or on an adopted display the
// result is empty.
std::optional<pid_t> XSession::CompositorPid() const {
    if (!compositor) {
        return std::nullopt;
    }
    return compositor->Pid();
}

std::vector<pid_t> XSession::Pids() const {
    std::vector<pid_t> pids;
    // Pointers to the members let one loop cover all parts, since a Process cannot be copied.
    // Parts that were never started are empty and skipped.
    for (const std::optional<Process>* part : {&server, &wayland, &windowManager, &compositor, &tray}) {
        if (*part && (*part)->Pid() > 0) {
            pids.push_back((*part)->Pid());
        }
    }
    return pids;
}

std::string XSession::EndedParts() {
    std::string ended;
    for (std::optional<Process>* part : {&server, &wayland, &windowManager, &compositor, &tray}) {
        // IsRunning collects the exit status as a side effect, which is why this method is not
        // const.
        if (*part && !(*part)->IsRunning()) {
            // The zero timeout only fetches the status already stored. A part killed by SIGKILL is
            // reported as exit 137, and -1 stands for a status that could not be had.
            auto status = (*part)->WaitForExit(0ms);
            ended += (ended.empty() ? "" : ", ") + (*part)->Name() + " (exit " +
                     std::to_string(status.value_or(-1)) + "): " + (*part)->Stderr();
        }
    }
    return ended;
}

} // namespace desktop
