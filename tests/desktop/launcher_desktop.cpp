/*
 * Runs a demo site, an X session and launcher processes, and drives the launcher from outside as a
 * player would. Windows are found by asking the X server for a process's mapped windows and
 * matching size, name and window-manager state, while page activity is read from the site's probe
 * addresses. Start must succeed before anything else is used, because the other methods
 * dereference the site, session and input it sets up. Steps that depend on another process poll
 * with WaitUntil, since windows, focus and requests change some time after the input that causes
 * them. Sizes and offsets multiplied by Scale() are in device pixels, as X reports them.
 */
#include "launcher_desktop.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>

namespace desktop {

namespace {

// False makes the server create an atom that does not exist yet, so the caller gets a usable atom
// even when no other program has named it.
Atom Intern(::Display* display, const char* name) {
    return XInternAtom(display, name, False);
}

} // namespace

// The match is exact, with no tolerance: at scale 2 only 1960 x 1336 counts.
bool LauncherDesktop::IsLoginSized(const Rect& rect) const {
    return rect.width == 980 * Scale() && rect.height == 668 * Scale();
}

// Each step needs the ones before it: the recorder and input use the session, and the launcher
// needs the session's display. A failure returns at once and leaves the parts already started in
// their members.
bool LauncherDesktop::Start(std::string& error) {
    site = DemoSite::Start({}, error);
    if (!site)
        return false;
    session = XSession::Start(desktopOptions, error);
    if (!session)
        return false;
    // The lambda asks Screen() at each grab, so a screenGrab that beforeLaunch sets later still
    // takes effect.
    recorder.emplace([this] { return Screen(); });
    input.emplace(session->ScreenConnection());
    // This has to follow the creation of input: a sink set on it earlier would be lost when
    // emplace builds a new object.
    if (beforeLaunch && !beforeLaunch(error))
        return false;
    return Launch("yunzhan", error) != nullptr;
}

std::optional<Image> LauncherDesktop::Screen() const {
    if (screenGrab)
        return screenGrab();
    if (!session || !session->ScreenConnection())
        return std::nullopt;
    return GrabScreen(session->ScreenConnection());
}

void LauncherDesktop::Stop() {
    // The recorder's last look (kept when a test failed) is of the desktop as the test left it.
    recorder.reset();
    // Launchers end here while the site and session still exist, as those members are not reset.
    // Launcher() must not be called afterwards, because the list it takes its first entry from is
    // empty.
    for (auto& launched : launchers)
        launched->Terminate(3s);
    launchers.clear();
}

// Null means failure with the reason in error. The session must be running, as its display and log
// folder are used here.
Process* LauncherDesktop::Launch(const std::string& name, std::string& error) {
    std::optional<std::filesystem::path> binary = YunzhanBinary();
    if (!binary) {
        error = "YUNZHAN_BINARY does not name the launcher";
        return nullptr;
    }
    std::vector<std::pair<std::string, std::string>> environment = {
        {"DISPLAY", session->Display()},
        {"XDG_DATA_HOME", (home.Path() / "data").string()},
        {"XDG_CACHE_HOME", (home.Path() / "cache").string()},
        {"XDG_CONFIG_HOME", (home.Path() / "config").string()}};
    if (Scale() != 1)
        environment.emplace_back("GDK_SCALE", std::to_string(Scale()));
    // Notes whether the test supplies its own WAYLAND_DISPLAY, so that the blank entry below is
    // not added beside it.
    const bool waylandAsked = std::any_of(launcherEnvironment.begin(), launcherEnvironment.end(),
                                          [](const auto& entry) { return entry.first == "WAYLAND_DISPLAY"; });
    if (!session->WaylandDisplay().empty()) {
        environment.emplace_back("WAYLAND_DISPLAY", session->WaylandDisplay());
        environment.emplace_back("XDG_RUNTIME_DIR", session->RuntimeDir().string());
    } else if (!waylandAsked) {
        // A test run from a Wayland desktop must not hand the launcher on Xvfb that desktop's session.
        environment.emplace_back("WAYLAND_DISPLAY", "");
    }
    environment.insert(environment.end(), launcherEnvironment.begin(), launcherEnvironment.end());
    std::optional<Process> started = Process::Start(
        {.argv = {binary->string()}, .environment = environment, .logDir = session->Folder(), .name = name},
        error);
    if (!started)
        return nullptr;
    // Each process is held through its own heap allocation, so pointers returned earlier stay
    // valid when the list grows. They end with Stop().
    launchers.push_back(std::make_unique<Process>(std::move(*started)));
    return launchers.back().get();
}

// Keeps the order of ClientsOfPid. The finders below return the first match in that order and give
// an empty result when nothing fits.
std::vector<Window> LauncherDesktop::ViewableWindows(pid_t pid) const {
    std::vector<Window> windows;
    for (Window window : ClientsOfPid(X(), pid))
        if (Viewable(X(), window))
            windows.push_back(window);
    return windows;
}

// The web panel has the same size, so the skip-taskbar state is what tells the two apart.
std::optional<Window> LauncherDesktop::LoginWindow(pid_t pid) const {
    for (Window window : ViewableWindows(pid)) {
        std::optional<Rect> rect = RootGeometry(X(), window);
        if (rect && IsLoginSized(*rect) && WindowName(X(), window) == gameName &&
            !HasNetWmState(X(), window, "_NET_WM_STATE_SKIP_TASKBAR"))
            return window;
    }
    return std::nullopt;
}

std::optional<Window> LauncherDesktop::LoginPanel(pid_t pid) const {
    for (Window window : ViewableWindows(pid)) {
        std::optional<Rect> rect = RootGeometry(X(), window);
        if (rect && IsLoginSized(*rect) && HasNetWmState(X(), window, "_NET_WM_STATE_SKIP_TASKBAR"))
            return window;
    }
    return std::nullopt;
}

// The login window carries the same name, so the size separates them. A game window of exactly the
// login size would not be found.
std::optional<Window> LauncherDesktop::GameWindow(pid_t pid) const {
    for (Window window : ViewableWindows(pid)) {
        std::optional<Rect> rect = RootGeometry(X(), window);
        if (rect && WindowName(X(), window) == gameName && !IsLoginSized(*rect))
            return window;
    }
    return std::nullopt;
}

// Size alone identifies the dialog, so another window of the launcher with these dimensions would
// match too. At scale 2 it is 512 x 220.
std::optional<Window> LauncherDesktop::ConfirmWindow(pid_t pid) const {
    for (Window window : ViewableWindows(pid)) {
        std::optional<Rect> rect = RootGeometry(X(), window);
        if (rect && rect->width == 256 * Scale() && rect->height == 110 * Scale())
            return window;
    }
    return std::nullopt;
}

// A maximised game window can have this same rectangle, which is why windows named after the game
// are excluded.
std::optional<Window> LauncherDesktop::CleanerVeil(pid_t pid) const {
    std::optional<Rect> area = WorkArea(X());
    if (!area)
        return std::nullopt;
    for (Window window : ViewableWindows(pid)) {
        std::optional<Rect> rect = RootGeometry(X(), window);
        if (rect && rect->x == 0 && rect->y == 0 && rect->width == area->width &&
            rect->height == area->height && WindowName(X(), window) != gameName)
            return window;
    }
    return std::nullopt;
}

::testing::AssertionResult LauncherDesktop::WaitForLoginScreen(pid_t pid) {
    // The count covers the site's whole log, so a wait for a restarted launcher means something
    // only if the log was reset first, as LeaveAndStartAgain does.
    return WaitUntil([&] { return LoginWindow(pid) && LoginPanel(pid) && RequestsFor("/hsr/index.php") > 0; },
                     20s, "the login window, its panel and the login page's request");
}

::testing::AssertionResult LauncherDesktop::SignIn(pid_t pid, const std::string& account, bool waitForGame) {
    std::optional<Window> login = LoginWindow(pid);
    if (!login)
        return ::testing::AssertionFailure() << "no login window to sign in on";
    std::optional<Rect> rect = RootGeometry(X(), *login);
    // The field takes typing once the page has loaded (its load event reaches the site).
    if (!WaitUntil([&] { return site->Get("/probe/load").body.find("/hsr/index.php") != std::string::npos; },
                   20s, "the login page's load event"))
        return ::testing::AssertionFailure() << "the login page did not load";
    // Only the offsets are scaled, since the window's origin is already in device pixels. With the
    // window at 100,50 and scale 1 the click lands at 840,381.
    input->Click({rect->x + (270 + 470) * Scale(), rect->y + (141 + 190) * Scale()});
    // Typing goes where the keyboard focus is: wait until the click has given it to the panel.
    std::optional<Window> panel = LoginPanel(pid);
    if (!panel || !WaitUntil([&] { return ActiveWindow(X()) == panel; }, 5s, "the panel to take the focus"))
        return ::testing::AssertionFailure() << "the login panel did not take the keyboard focus";
    input->TypeText(account);
    input->KeyTap(XK_Return);
    // OpenGameAt stops here because its replacement page is not requested as "/game/", which the
    // wait below looks for.
    if (!waitForGame)
        return ::testing::AssertionSuccess();
    return WaitUntil(
        [&] {
            std::optional<Window> game = GameWindow(pid);
            return game && !LoginWindow(pid) && Requests().find("\"path\":\"/game/\"") != std::string::npos;
        },
        20s, "the game window with the game page after signing in");
}

// The EXPECT checks record a failure but do not stop the test, so callers must check for 0 before
// using the window.
Window LauncherDesktop::OpenGame() {
    const pid_t pid = Launcher().Pid();
    EXPECT_TRUE(WaitForLoginScreen(pid));
    EXPECT_TRUE(SignIn(pid, "traveller"));
    std::optional<Window> game = GameWindow(pid);
    return game ? *game : 0;
}

std::string UrlEncode(const std::string& text) {
    static const char hex[] = "0123456789ABCDEF";
    std::string encoded;
    // Unsigned bytes keep the shift and the table index from going negative, and std::isalnum must
    // not be given a negative char. Text beyond ASCII is encoded byte by byte; '?' (0x3F) becomes
    // "%3F".
    for (unsigned char c : text) {
        if (std::isalnum(c) || c == '-' || c == '_' || c == '.' || c == '~' || c == '/') {
            encoded += char(c);
        } else {
            encoded += '%';
            encoded += hex[c >> 4];
            encoded += hex[c & 15];
        }
    }
    return encoded;
}

::testing::AssertionResult LauncherDesktop::OpenGameAt(const std::string& page, Window& game) {
    // "/a" becomes "/a?client=1" and "/a?x=2" becomes "/a?x=2&client=1". UrlEncode then hides the
    // '?', '&' and '=' so that the form body holds the address as one value.
    const std::string address = page + (page.find('?') == std::string::npos ? "?" : "&") + "client=1";
    if (site->Post("/bench/game-address", "address=" + UrlEncode(address),
                   "application/x-www-form-urlencoded")
            .status != 200)
        return ::testing::AssertionFailure() << "the site did not take the game address";
    const pid_t pid = Launcher().Pid();
    if (auto login = WaitForLoginScreen(pid); !login)
        return login;
    if (auto signedIn = SignIn(pid, "traveller", false); !signedIn)
        return signedIn;
    // The log is searched for the path with its closing quote, so a query string left on it would
    // keep the search from matching.
    const std::string path = page.substr(0, page.find('?'));
    auto opened = WaitUntil([&] { return GameWindow(pid) && RequestsFor(path) > 0; }, 20s,
                            "the test page in the game window");
    if (!opened)
        return opened;
    game = *GameWindow(pid);
    return ::testing::AssertionSuccess();
}

::testing::AssertionResult LauncherDesktop::LeaveAndStartAgain(Window game, Process*& second) {
    const pid_t pid = Launcher().Pid();
    input->Click(TitleButtonCentre(Geometry(game), WorkArea(X())->width, closeButton));
    if (auto asked = WaitUntil([&] { return ConfirmWindow(pid).has_value(); }, 5s, "the exit question");
        !asked)
        return asked;
    input->Click(ConfirmOk(Geometry(*ConfirmWindow(pid))));
    // An empty status, when the launcher has not exited in time, also differs from 16 and so fails
    // here.
    if (const std::optional<int> status = Launcher().WaitForExit(10s); status != 16)
        return ::testing::AssertionFailure() << "the launcher did not leave with status 16";
    // Reset between the old launcher's exit and the new one's start, so that the requests and load
    // events seen later belong to the second launcher.
    site->Post("/probe/reset", "");
    std::string error;
    // Launcher() still means the first, ended process, so callers must use second from here on.
    second = Launch("yunzhan-again", error);
    if (!second)
        return ::testing::AssertionFailure() << error;
    return WaitForLoginScreen(second->Pid());
}

::testing::AssertionResult LauncherDesktop::WaitForPageScript(const std::string& path) {
    return WaitUntil([&] { return site->Get("/probe/external").body.find(path) != std::string::npos; }, 10s,
                     "the page's script");
}

// The width is already in device pixels and only the button's offsets are scaled. For
// changeServerButton, a width of 1000 and scale 1, the centre is 1000 - (526 - 61 / 2) = 504 from
// the window's left edge, with 61 / 2 rounded down to 30.
Point LauncherDesktop::TitleButtonCentre(const Rect& game, int width, TitleButton button, int scale) {
    return {game.x + width - (button.fromRight - button.width / 2) * scale, game.y + 15 * scale};
}

::testing::AssertionResult LauncherDesktop::WaitForGeometry(Window window, const Rect& expected,
                                                            const char* what) const {
    ::testing::AssertionResult result = WaitUntil([&] { return Geometry(window) == expected; }, 5s, what);
    // The position is read again after the wait has ended, so the message shows where the window
    // is at that moment.
    if (!result)
        result << " (at " << Geometry(window) << ", expected " << expected << ")";
    return result;
}

::testing::AssertionResult LauncherDesktop::WaitForModeState(Window window, ModeState state,
                                                             const char* what) const {
    return WaitUntil(
        [&] {
            // Full screen takes precedence: a window that holds the maximised states as well
            // counts as full screen. Maximised needs both directions, so a window maximised in
            // only one counts as normal.
            const bool full = HasNetWmState(X(), window, "_NET_WM_STATE_FULLSCREEN");
            const bool maximised = HasNetWmState(X(), window, "_NET_WM_STATE_MAXIMIZED_VERT") &&
                                   HasNetWmState(X(), window, "_NET_WM_STATE_MAXIMIZED_HORZ");
            switch (state) {
            case ModeState::FullScreen:
                return full;
            case ModeState::Maximized:
                return maximised && !full;
            case ModeState::Normal:
                return !maximised && !full;
            }
            return false;
        },
        5s, what);
}

Rect LauncherDesktop::Maximised() const {
    const Rect area = *WorkArea(X());
    return {0, 0, area.width, area.height};
}

// The size is not scaled. A work area of 1280 x 800 at the origin gives a window at 140,50.
Rect LauncherDesktop::Normal() const {
    const Rect area = *WorkArea(X());
    return {area.x + (area.width - 1000) / 2, area.y + (area.height - 700) / 2, 1000, 700};
}

Rect LauncherDesktop::FullScreen() const {
    return {0, 0, DisplayWidth(X(), 0), DisplayHeight(X(), 0)};
}

::testing::AssertionResult LauncherDesktop::DragWindow(Window window, Point from, Point to) {
    const std::optional<Rect> start = RootGeometry(X(), window);
    if (!start)
        return ::testing::AssertionFailure() << "no window to drag";
    // The window should move by as much as the pointer: one at 100,100 dragged from 300,110 to
    // 400,160 is expected at 200,150.
    const Point target{start->x + to.x - from.x, start->y + to.y - from.y};
    // The window manager may hold a window back a little at other windows' edges.
    constexpr int resistance = 24;
    auto arrived = [&] {
        std::optional<Rect> now = RootGeometry(X(), window);
        return now && std::abs(now->x - target.x) <= resistance && std::abs(now->y - target.y) <= resistance;
    };
    // The window manager takes the pointer some time after the press: each step waits for the window to
    // follow, and the button is let go only once it has arrived (the pointer shakes until then).
    constexpr int steps = 10;
    ::testing::AssertionResult result = ::testing::AssertionSuccess();
    input->Drag(from, to, {.steps = steps, .afterStep = [&](int step) {
                               if (step < steps) {
                                   // This compares with the place before the drag, so it passes at
                                   // once after the first movement. Its result is dropped: a step
                                   // that times out does not fail the drag, only the last step
                                   // decides.
                                   WaitUntil([&] { return RootGeometry(X(), window) != start; }, 1s,
                                             "the window follows");
                                   return;
                               }
                               bool shaken = false;
                               result = WaitUntil(
                                   [&] {
                                       if (arrived())
                                           return true;
                                       // Moving between the target and one pixel beside it gives
                                       // the window manager a fresh motion event at each poll; a
                                       // pointer at rest would send none.
                                       input->MoveMouse(shaken ? to : Point{to.x + 1, to.y + 1});
                                       shaken = !shaken;
                                       return false;
                                   },
                                   5s, "the window manager moving the window");
                           }});
    if (!result) {
        const Rect now = RootGeometry(X(), window).value_or(Rect{});
        result << " (from " << start->x << "," << start->y << " to " << target.x << "," << target.y
               << ", now at " << now.x << "," << now.y << ")";
    }
    return result;
}

// The pixel under the pointer is compared with the one from before the move, so the pointer must
// not already rest on the button. The click follows even if no change is seen within the wait.
void LauncherDesktop::ClickButton(Point at) {
    std::optional<Image> before = GrabScreen(X());
    input->MoveMouse(at);
    WaitUntil(
        [&] {
            std::optional<Image> now = GrabScreen(X());
            return before && now && !Near(before->PixelAtRoot(at), now->PixelAtRoot(at), 8);
        },
        2s, "the button's hover slice");
    input->Click(at);
}

// The message goes straight to the window with an empty event mask, which delivers it to the
// client that created the window. The client decides what to do, so the window may stay open.
void LauncherDesktop::RequestClose(Window window) {
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = Intern(X(), "WM_PROTOCOLS");
    event.xclient.format = 32;
    event.xclient.data.l[0] = long(Intern(X(), "WM_DELETE_WINDOW"));
    event.xclient.data.l[1] = CurrentTime;
    XSendEvent(X(), window, False, NoEventMask, &event);
    // XSendEvent only queues the request; without a flush it could wait in the buffer until some
    // later call.
    XFlush(X());
}

void LauncherDesktop::RequestActivate(Window window) {
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = Intern(X(), "_NET_ACTIVE_WINDOW");
    event.xclient.format = 32;
    event.xclient.data.l[0] = 2; // from a pager or taskbar
    event.xclient.data.l[1] = CurrentTime;
    // Sent to the root window with the substructure masks so that it reaches the window manager;
    // the window field names the one to activate.
    XSendEvent(X(), Root(X()), False, SubstructureRedirectMask | SubstructureNotifyMask, &event);
    XFlush(X());
}

// Override-redirect windows are not managed by the window manager, so the root's children are
// searched directly. As children of the root, their positions are already screen coordinates.
std::optional<Rect> LauncherDesktop::PopupMenu() const {
    ::Display* x = X();
    Window root = 0, parent = 0;
    Window* children = nullptr;
    unsigned count = 0;
    if (!XQueryTree(x, Root(x), &root, &parent, &children, &count))
        return std::nullopt;
    std::optional<Rect> menu;
    for (unsigned i = 0; i < count && !menu; ++i) {
        XWindowAttributes attributes;
        // The limits are exclusive and not scaled: widths from 41 to 399 and heights from 21 to
        // 399 pass, which leaves out tiny helper windows and full-size ones.
        if (XGetWindowAttributes(x, children[i], &attributes) && attributes.override_redirect &&
            attributes.map_state == IsViewable && attributes.width > 40 && attributes.height > 20 &&
            attributes.width < 400 && attributes.height < 400)
            menu = Rect{attributes.x, attributes.y, attributes.width, attributes.height};
    }
    // Xlib hands over the child list for the caller to free, so the loop ends on a found menu
    // instead of returning from inside.
    if (children)
        XFree(children);
    return menu;
}

std::vector<std::string> LauncherDesktop::RequestRecords(const std::string& path) const {
    const std::string body = Requests();
    const std::string needle = "\"path\":\"" + path + "\"";
    std::vector<std::string> records;
    for (std::size_t at = body.find(needle); at != std::string::npos; at = body.find(needle, at + 1)) {
        // Takes the nearest braces on either side of the match, which gives the whole record only
        // while records hold no nested objects and no braces in their text.
        const std::size_t open = body.rfind('{', at);
        const std::size_t close = body.find('}', at);
        if (open != std::string::npos && close != std::string::npos)
            records.push_back(body.substr(open, close - open + 1));
    }
    return records;
}

// Fetches the log anew at each call, so two calls in a row may differ while a page is loading.
std::string LauncherDesktop::Requests() const {
    return site->Get("/probe/requests").body;
}

// The closing quote in the needle makes the match exact: a request for "/game/a" does not count
// for "/game/".
int LauncherDesktop::RequestsFor(const std::string& path) const {
    const std::string body = Requests();
    int count = 0;
    const std::string needle = "\"path\":\"" + path + "\"";
    for (std::size_t at = body.find(needle); at != std::string::npos; at = body.find(needle, at + 1))
        ++count;
    return count;
}

// An absolute argument replaces the source folder instead of being joined to it, as
// std::filesystem defines for the / operator.
std::filesystem::path LauncherDesktop::SourceFile(const std::string& relative) {
    return std::filesystem::path(YUNZHAN_SOURCE_DIR) / relative;
}

} // namespace desktop
