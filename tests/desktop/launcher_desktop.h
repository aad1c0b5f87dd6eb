// A desktop with the demo site and the real launcher on it, and the reads and moves that the journey tests
// and the scripted tour share.
#pragma once

#include <functional>

#include "harness.h"

#include <X11/Xatom.h>
#include <X11/Xutil.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace desktop {

inline constexpr char gameName[] = "云栈寒石录";

// The game window's title-bar buttons: left edge as distance from the right of the laid-out width, and width.
struct TitleButton {
    int fromRight;
    int width;
};
inline constexpr TitleButton closeButton{32, 30};
inline constexpr TitleButton restoreButton{61, 29}; // maximise shares its place
inline constexpr TitleButton minimizeButton{90, 29};
inline constexpr TitleButton fullScreenButton{194, 64};
inline constexpr TitleButton bossKeyButton{298, 104};
inline constexpr TitleButton cleanCacheButton{383, 85};
inline constexpr TitleButton refreshButton{463, 80};
inline constexpr TitleButton changeServerButton{526, 61};

// Percent-encoding for a query value; '/' stays as it is.
std::string UrlEncode(const std::string& text);

class LauncherDesktop {
public:
    // The demo site, a desktop session and the first launcher; false with the reason in error.
    bool Start(std::string& error);
    void Stop();

    // Starts one more copy of the launcher with the same home folders; the desktop owns and ends it.
    Process* Launch(const std::string& name, std::string& error);
    Process& Launcher() { return *launchers.front(); }
    ::Display* X() const { return session->Connection(); }

    // The launcher's windows that are mapped now.
    std::vector<Window> ViewableWindows(pid_t pid) const;
    // The login window: on the taskbar, named after the game, the artwork's size.
    std::optional<Window> LoginWindow(pid_t pid) const;
    // The login web panel: the login window's size, without a taskbar entry of its own.
    std::optional<Window> LoginPanel(pid_t pid) const;
    // The game window once it is mapped: named after the game, not the artwork's size.
    std::optional<Window> GameWindow(pid_t pid) const;
    // The confirmation dialog (256 x 110 without a name).
    std::optional<Window> ConfirmWindow(pid_t pid) const;
    // The cleaner's veil: the work area's size, not the game window.
    std::optional<Window> CleanerVeil(pid_t pid) const;

    // A pop-up menu on screen: a mapped override-redirect window of a menu's size.
    std::optional<Rect> PopupMenu() const;
    // Records of the demo site's request log for a path, as JSON object texts.
    std::vector<std::string> RequestRecords(const std::string& path) const;

    // Waits until the login screen is up and the login page has been served.
    ::testing::AssertionResult WaitForLoginScreen(pid_t pid);
    // Signs in on the demo login page (account field, Enter) and waits for the game window with its page.
    ::testing::AssertionResult SignIn(pid_t pid, const std::string& account, bool waitForGame = true);
    // Signs the first launcher in and returns its game window; 0, the failure recorded, when none opened.
    Window OpenGame();
    // Signs in with the game page replaced by `page` (a path on the demo site, "client=1" added) and waits
    // until the game window has asked for it.
    ::testing::AssertionResult OpenGameAt(const std::string& page, Window& game);
    // Leaves through the game window's close button and its question (status 16), forgets the site's probes,
    // then starts the launcher again with the same home folders and waits for its login screen.
    ::testing::AssertionResult LeaveAndStartAgain(Window game, Process*& second);
    // Waits until a page whose address holds `path` has run its script (it reports the external object).
    ::testing::AssertionResult WaitForPageScript(const std::string& path);
    // Where a window is on the screen; an empty rectangle once it is gone.
    Rect Geometry(Window window) const { return RootGeometry(X(), window).value_or(Rect{}); }
    // Waits up to 5 s for the window to be exactly at `expected`; a failure says where it was.
    ::testing::AssertionResult WaitForGeometry(Window window, const Rect& expected, const char* what) const;
    // The game window's modes on a desktop of one monitor: maximised at the screen's origin with the work
    // area's size, normal 1000 x 700 centred in the work area, full screen over the whole screen.
    Rect Maximised() const;
    // The window manager's own states of the game window's modes, as _NET_WM_STATE holds them.
    enum class ModeState { Normal, Maximized, FullScreen };
    // Waits up to 5 s for the window to hold exactly that state: full screen, maximised without full screen,
    // or neither.
    ::testing::AssertionResult WaitForModeState(Window window, ModeState state, const char* what) const;
    Rect Normal() const;
    Rect FullScreen() const;
    // The centre of a title-bar button of a game window whose title bar is `width` wide, in device pixels
    // at the desktop's scale.
    static Point TitleButtonCentre(const Rect& game, int width, TitleButton button, int scale = 1);
    // Points at an image button, waits for its hover slice, then clicks it, as a player's hand does.
    void ClickButton(Point at);
    // Confirmation dialog buttons.
    static Point ConfirmOk(const Rect& dialog) { return {dialog.x + 60, dialog.y + 85}; }
    static Point ConfirmCancel(const Rect& dialog) { return {dialog.x + 160, dialog.y + 85}; }

    // Drags a window by a point of its caption area and waits until the window manager has moved it by about
    // the same distance; false when it did not follow.
    ::testing::AssertionResult DragWindow(Window window, Point from, Point to);

    // Asks the window manager to close a window, as its close command does.
    void RequestClose(Window window);
    // Asks the window manager to show and activate a window, as a taskbar click does.
    void RequestActivate(Window window);
    int RequestsFor(const std::string& path) const;
    std::string Requests() const;

    static std::filesystem::path SourceFile(const std::string& relative);

    std::optional<DemoSite> site;
    std::optional<XSession> session;
    std::optional<ScreenshotRecorder> recorder;
    std::optional<Input> input;
    TempDir home{"yunzhan-home"};
    // The desktop to start: its size, scale and monitors; set before Start.
    XSessionOptions desktopOptions;
    int Scale() const { return desktopOptions.scale; }
    // Added to each launcher's environment (e.g. HOME), set before Start.
    std::vector<std::pair<std::string, std::string>> launcherEnvironment;
    // Runs once the X server is up and before the first launcher starts: a desktop's own parts.
    std::function<bool(std::string& error)> beforeLaunch;
    // What the screen shows, from a desktop whose X server does not show it all (GNOME's XWayland shows no
    // shell); unset, the session's screen. A desktop's beforeLaunch sets it, and `input` with its sink.
    ScreenshotRecorder::Grab screenGrab;
    std::optional<Image> Screen() const;

private:
    bool IsLoginSized(const Rect& rect) const;

    std::vector<std::unique_ptr<Process>> launchers; // the first is the fixture's own
};

} // namespace desktop
