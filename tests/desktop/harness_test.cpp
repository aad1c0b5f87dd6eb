// Self-tests of the desktop harness: the desktop it builds, and that its reads, input and screenshots
// see what a real client window does.
#include "harness.h"

#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>

#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <unistd.h>

namespace desktop {
namespace {

// Checks the desktop harness against itself: sessions are started on private X displays, windows
// are created through client connections separate from the observing one, and the harness's reads,
// input and screenshots are compared with what those windows did. Most desktop tests go the same
// way: build a client window, map it, wait until the window manager lists it and it is viewable,
// then read it back over the session's connection. Effects that pass through another process
// arrive late, so they are polled for, up to this limit, before exact assertions follow. The tests
// at the end need no shared desktop and cover session parts, child processes, polling and the demo
// site on their own.
constexpr auto waitLimit = 5s;

// A window of a client connection of its own, as the program under test would have one.
class ClientWindow {
public:
    // Tests fill this with designated initializers, which C++ accepts only in declaration order,
    // so moving a field can stop callers from compiling. The defaults give an opaque red window
    // that selects only exposure events.
    struct Options {
        Rect rect{0, 0, 300, 200};
        std::string name = "harness window";
        unsigned long background = 0xff0000; // on a 24-bit TrueColor visual: red
        bool argb = false;                   // 32-bit visual, background from `paint`
        std::function<void(::Display*, Pixmap, int width, int height)> paint;
        long eventMask = ExposureMask;
        std::vector<std::string> initialStates;
        std::optional<Window> transientFor;
        std::optional<std::string> windowType;
    };

    // Creates the window and sets its properties but leaves it unmapped, so a test can add more
    // properties before calling Map. If no 32-bit visual exists the test is marked failed and
    // `window` stays None, which the destructor allows for.
    ClientWindow(const std::string& displayName, const Options& options)
        : connection(OpenDisplay(displayName)), display(connection.get()) {
        int screen = DefaultScreen(display);
        Window root = RootWindow(display, screen);
        XSetWindowAttributes attributes{};
        // The border pixel is set even though the border is 0 wide: by default a window copies its
        // parent's border pixmap, and with a depth other than the parent's the server refuses that
        // with BadMatch.
        unsigned long mask = CWEventMask | CWBorderPixel;
        attributes.event_mask = options.eventMask;
        attributes.border_pixel = 0;
        int depth = CopyFromParent;
        Visual* visual = CopyFromParent;
        if (options.argb) {
            XVisualInfo info;
            if (XMatchVisualInfo(display, screen, 32, TrueColor, &info) == 0) {
                ADD_FAILURE() << "no 32-bit visual";
                return;
            }
            depth = 32;
            visual = info.visual;
            // A window whose visual differs from the root's can't inherit the root's colormap, so
            // it needs one made for that visual. It is kept in a member because it must be freed
            // separately from the window.
            colormap = XCreateColormap(display, root, visual, AllocNone);
            attributes.colormap = colormap;
            mask |= CWColormap;
        } else {
            attributes.background_pixel = options.background;
            mask |= CWBackPixel;
        }
        window = XCreateWindow(display, root, options.rect.x, options.rect.y, options.rect.width,
                               options.rect.height, 0, depth, InputOutput, visual, mask, &attributes);
        // The painted pixmap becomes the window's background, so the server redraws it on exposure
        // and no client code has to handle Expose events. Its depth must equal the window's: 32
        // for argb, otherwise the screen's default depth that CopyFromParent gave the window.
        if (options.paint) {
            Pixmap pixmap = XCreatePixmap(display, window, options.rect.width, options.rect.height,
                                          options.argb ? 32 : DefaultDepth(display, screen));
            options.paint(display, pixmap, options.rect.width, options.rect.height);
            XSetWindowBackgroundPixmap(display, window, pixmap);
            // The server keeps its own reference to a background pixmap, so the client's handle
            // can be released at once.
            XFreePixmap(display, pixmap);
        }
        // WM_NAME deliberately differs from _NET_WM_NAME: a test that reads back `options.name`
        // thereby shows that the UTF-8 property took precedence.
        XStoreName(display, window, "ascii fallback");
        SetProperty("_NET_WM_NAME", "UTF8_STRING", 8, options.name.data(),
                    static_cast<int>(options.name.size()));
        // Xlib takes format-32 property data as an array of long, even where long has 64 bits, so
        // a pid_t or uint32_t array can't be passed here. The pid is that of the test process,
        // which is what ClientsOfPid is later asked for.
        long pid = getpid();
        SetProperty("_NET_WM_PID", "CARDINAL", 32, &pid, 1);
        // Before the first mapping a client may write its wanted states straight into the
        // property, and the window manager reads them when it takes the window over. Once the
        // window is managed, changes are requested by message instead.
        if (!options.initialStates.empty()) {
            std::vector<Atom> atoms;
            for (const auto& state : options.initialStates) {
                atoms.push_back(InternAtom(display, state.c_str()));
            }
            SetProperty("_NET_WM_STATE", "ATOM", 32, atoms.data(), static_cast<int>(atoms.size()));
        }
        if (options.windowType) {
            Atom type = InternAtom(display, options.windowType->c_str());
            SetProperty("_NET_WM_WINDOW_TYPE", "ATOM", 32, &type, 1);
        }
        if (options.transientFor) {
            XSetTransientForHint(display, window, *options.transientFor);
        }
        // Ask the window manager to keep the asked position, as the launcher does with its own windows.
        XSizeHints hints{};
        hints.flags = USPosition | PPosition;
        hints.x = options.rect.x;
        hints.y = options.rect.y;
        XSetWMNormalHints(display, window, &hints);
        // Waits until the server has processed the requests above. Tests look at the window
        // through another connection, and requests on separate connections have no order between
        // them.
        XSync(display, False);
    }

    // Runs while `connection` is still open, since members are destroyed after this body. The None
    // checks cover a constructor that returned early and windows that use the inherited colormap.
    ~ClientWindow() {
        if (window != None) {
            XDestroyWindow(display, window);
        }
        if (colormap != None) {
            XFreeColormap(display, colormap);
        }
        XSync(display, False);
    }

    // Replaces the whole property. `count` is in elements of `format` bits, not bytes: for format
    // 32 pass longs and the number of longs, for format 8 the number of bytes.
    void SetProperty(const char* name, const char* type, int format, const void* data, int count) {
        XChangeProperty(display, window, InternAtom(display, name), InternAtom(display, type), format,
                        PropModeReplace, static_cast<const unsigned char*>(data), count);
    }

    // Returns once the server has the request, not once the window is visible. With a window
    // manager running the mapping is redirected to it, so callers go on to wait with
    // WaitUntilManaged.
    void Map() {
        XMapWindow(display, window);
        XSync(display, False);
    }

    // Events that have arrived on this client's connection since the last call.
    std::vector<XEvent> TakeEvents() {
        std::vector<XEvent> events;
        // XPending flushes pending output and reads what has arrived without blocking, whereas
        // XNextEvent would block on an empty queue. Testing it before each read makes an empty
        // queue return an empty vector.
        while (XPending(display) > 0) {
            XEvent event;
            XNextEvent(display, &event);
            events.push_back(event);
        }
        return events;
    }

    // Owns the connection; `display` is a plain pointer into it. It must stay declared first,
    // because members are initialised in declaration order and `display` is taken from it.
    DisplayConnection connection;
    ::Display* display;
    Window window = None;
    Colormap colormap = None;
};

// Gives each test a desktop of its own with the default session options. `display` is the
// session's connection, used for observing, while test windows open theirs by display name, so a
// read can't be answered from the client's own Xlib state.
class HarnessTest : public ::testing::Test {
protected:
    // A failed ASSERT here makes googletest skip the test body, so the tests may use `session`,
    // `recorder` and `display` without checking them again.
    void SetUp() override {
        std::string error;
        session = XSession::Start(XSessionOptions{}, error);
        ASSERT_TRUE(session) << error;
        display = session->Connection();
        recorder.emplace(display);
        std::printf("session on %s ready in %lld ms\n", session->Display().c_str(),
                    static_cast<long long>(session->StartupTime().count()));
        RecordProperty("session_start_ms", static_cast<int>(session->StartupTime().count()));
    }

    ::testing::AssertionResult WaitUntilManaged(Window window) {
        // Both conditions are needed: being listed shows that the window manager has adopted the
        // window, being viewable that the window and its ancestors are mapped. Geometry read
        // earlier could predate the reparenting into a frame.
        return WaitUntil(
            [&] {
                auto clients = ClientList(display);
                return std::find(clients.begin(), clients.end(), window) != clients.end() &&
                       Viewable(display, window);
            },
            waitLimit, "the window to be managed and viewable");
    }

    std::optional<XSession> session;
    // Declared after the session, so it saves its screenshots while the display still runs.
    std::optional<ScreenshotRecorder> recorder;
    ::Display* display = nullptr;
};

// Compares the tray's strip from two sides: the work area loses 32 of 800 rows, leaving 768, and
// the dock window is 32 high with its bottom edge at 800, so it covers rows 768 to 799.
TEST_F(HarnessTest, TrayReservesItsStripAtTheBottomOfTheWorkArea) {
    Rect screen = ScreenRect(display);
    EXPECT_EQ(screen, (Rect{0, 0, 1280, 800}));
    EXPECT_EQ(WorkArea(display), (Rect{0, 0, 1280, 800 - 32}));

    ASSERT_TRUE(TrayManager(display));
    std::optional<Window> dock;
    for (Window client : ClientList(display)) {
        auto types = WindowTypes(display, client);
        if (std::find(types.begin(), types.end(), "_NET_WM_WINDOW_TYPE_DOCK") != types.end()) {
            dock = client;
        }
    }
    ASSERT_TRUE(dock) << "no dock window among the managed clients";
    auto geometry = RootGeometry(display, *dock);
    ASSERT_TRUE(geometry);
    EXPECT_EQ(geometry->Bottom(), screen.Bottom());
    EXPECT_EQ(geometry->height, 32);
    EXPECT_TRUE(Viewable(display, *dock));
}

TEST_F(HarnessTest, CompositorOwnsTheManagerSelectionAndKeepsRunning) {
    auto owner = SelectionOwner(display, "_NET_WM_CM_S0");
    ASSERT_TRUE(owner);
    ASSERT_TRUE(session->CompositorPid());
    // Signal 0 delivers nothing; kill only reports whether the pid exists. An exited child that
    // has not been reaped still counts as existing, so the list of ended parts is checked as well.
    EXPECT_EQ(kill(*session->CompositorPid(), 0), 0);
    EXPECT_EQ(session->EndedParts(), "");
}

TEST_F(HarnessTest, ManagedWindowIsFoundByNameAndPidWithItsGeometry) {
    ClientWindow client(session->Display(), {.rect = {200, 150, 300, 200}, .name = "云栈 harness 窗口"});
    client.Map();
    ASSERT_TRUE(WaitUntilManaged(client.window));

    EXPECT_EQ(WindowName(display, client.window), "云栈 harness 窗口");
    EXPECT_EQ(FindClientByName(display, "云栈 harness 窗口"), client.window);
    EXPECT_EQ(FindClientByName(display, "no such window"), std::nullopt);
    // Compares the whole list, so a window of another process wrongly matched to this pid would
    // fail the test, as would a duplicate entry.
    EXPECT_EQ(ClientsOfPid(display, getpid()), std::vector<Window>{client.window});
    // The tree walk has to find the client below its frame, independently of the list the window
    // manager publishes.
    auto walked = TopLevelClients(display);
    EXPECT_NE(std::find(walked.begin(), walked.end(), client.window), walked.end());

    // openbox puts the frame's corner where the client asked (north-west gravity), with a title bar above the
    // client's area.
    auto frame = FrameGeometry(display, client.window);
    auto area = RootGeometry(display, client.window);
    ASSERT_TRUE(frame && area);
    EXPECT_EQ((Point{frame->x, frame->y}), (Point{200, 150}));
    EXPECT_EQ(area->width, 300);
    EXPECT_EQ(area->height, 200);
    EXPECT_GT(area->y, frame->y + 10) << "no title bar above " << *area;
    // Right() and Bottom() lie one past the last pixel, so the far corner inside the area is at
    // minus one. For a 300 wide area at x the last column is x + 299.
    EXPECT_TRUE(frame->Contains({area->x, area->y}) &&
                frame->Contains({area->Right() - 1, area->Bottom() - 1}))
        << *frame << " does not hold " << *area;
    EXPECT_EQ(WmState(display, client.window), NormalState);
}

TEST_F(HarnessTest, StatesTypesOwnersAndIconsAreRead) {
    ClientWindow owner(session->Display(), {.rect = {100, 100, 300, 200}, .name = "owner"});
    owner.Map();
    ASSERT_TRUE(WaitUntilManaged(owner.window));

    ClientWindow dialog(session->Display(), {.rect = {150, 150, 200, 100},
                                             .name = "dialog",
                                             .initialStates = {"_NET_WM_STATE_SKIP_TASKBAR"},
                                             .transientFor = owner.window,
                                             .windowType = "_NET_WM_WINDOW_TYPE_DIALOG"});
    // Two icon sizes, the 16x16 one with a marked first pixel.
    std::vector<long> icons{16, 16};
    // An icon is stored as width, height, then its pixels, one long each. Growing from 2 to 2 +
    // 256 = 258 elements fills only the new ones, so the two size entries stay and index 2 is the
    // first pixel.
    icons.resize(2 + 16 * 16, 0xff112233);
    icons[2] = static_cast<long>(0x80abcdefu);
    icons.push_back(32);
    icons.push_back(32);
    // The second icon starts right behind the first: its size entries bring the vector to 260
    // elements, and 32 * 32 = 1024 pixels make 1284. The reader must step over the first icon by
    // its own size to find this one.
    icons.resize(icons.size() + 32 * 32, 0xff445566);
    dialog.SetProperty("_NET_WM_ICON", "CARDINAL", 32, icons.data(), static_cast<int>(icons.size()));
    dialog.Map();
    ASSERT_TRUE(WaitUntilManaged(dialog.window));

    EXPECT_TRUE(HasNetWmState(display, dialog.window, "_NET_WM_STATE_SKIP_TASKBAR"));
    EXPECT_FALSE(HasNetWmState(display, owner.window, "_NET_WM_STATE_SKIP_TASKBAR"));
    EXPECT_EQ(WindowTypes(display, dialog.window), std::vector<std::string>{"_NET_WM_WINDOW_TYPE_DIALOG"});
    EXPECT_EQ(TransientFor(display, dialog.window), owner.window);
    EXPECT_EQ(TransientFor(display, owner.window), std::nullopt);

    auto read = NetWmIcons(display, dialog.window);
    ASSERT_EQ(read.size(), 2u);
    EXPECT_EQ(read[0].width, 16);
    EXPECT_EQ(read[0].argb.front(), 0x80abcdefu);
    EXPECT_EQ(read[0].argb.back(), 0xff112233u);
    EXPECT_EQ(read[1].width, 32);
    EXPECT_EQ(read[1].argb.size(), 32u * 32u);

    // Minimising is the window manager's business: it marks the window hidden and unmaps it.
    XIconifyWindow(owner.display, owner.window, DefaultScreen(owner.display));
    XSync(owner.display, False);
    EXPECT_TRUE(WaitUntil(
        [&] {
            return HasNetWmState(display, owner.window, "_NET_WM_STATE_HIDDEN") &&
                   !Viewable(display, owner.window);
        },
        waitLimit, "the owner to be hidden"));
    EXPECT_EQ(WmState(display, owner.window), IconicState);
}

TEST_F(HarnessTest, ClickDragAndTypingArriveAsRealEvents) {
    Input input(display);
    ASSERT_TRUE(input.Available());
    // This mask replaces the default one, so exposure events are not selected and the events
    // counted below come from input.
    ClientWindow client(session->Display(), {.rect = {300, 200, 400, 300},
                                             .eventMask = ButtonPressMask | ButtonReleaseMask |
                                                          PointerMotionMask | KeyPressMask});
    client.Map();
    ASSERT_TRUE(WaitUntilManaged(client.window));
    // Throws away events queued while the window was being mapped, so they can't be counted as
    // part of the click.
    client.TakeEvents();

    Rect area = RootGeometry(display, client.window).value_or(Rect{});
    Point origin{area.x, area.y};
    // Input takes root coordinates while X reports event positions relative to the window.
    // Converting here lets the expectations use the same small window coordinates as the calls.
    auto at = [&](int x, int y) { return Point{origin.x + x, origin.y + y}; };
    input.Click(at(50, 50));
    EXPECT_EQ(input.MousePosition(), at(50, 50));
    std::vector<XEvent> events;
    // Wraps a condition for WaitUntil so that every poll first moves newly arrived events into
    // `events`, then evaluates the condition over all gathered so far. `done` is captured by copy
    // because the parameter is gone once the wrapper has been returned.
    auto collect = [&](auto done) {
        return [&, done] {
            for (const XEvent& event : client.TakeEvents()) {
                events.push_back(event);
            }
            return done();
        };
    };
    auto count = [&](int type) {
        return std::count_if(events.begin(), events.end(),
                             [&](const XEvent& event) { return event.type == type; });
    };
    // The release is the last event of a click, so once it has been gathered the press is in the
    // vector too.
    ASSERT_TRUE(WaitUntil(collect([&] { return count(ButtonRelease) == 1; }), waitLimit, "the click"));
    auto press =
        std::find_if(events.begin(), events.end(), [](const XEvent& e) { return e.type == ButtonPress; });
    ASSERT_NE(press, events.end());
    EXPECT_EQ(press->xbutton.button, unsigned(Button1));
    EXPECT_EQ((Point{press->xbutton.x, press->xbutton.y}), (Point{50, 50}));
    // The window manager's click-to-focus binding gave it the focus.
    EXPECT_TRUE(WaitUntil([&] { return ActiveWindow(display) == client.window; }, waitLimit, "activation"));
    EXPECT_EQ(FocusedWindow(display), client.window);

    // Restarts the counts, as the waits below look for exactly one press and one release and the
    // click already left one of each.
    events.clear();
    // openbox holds the pointer until it has focused and raised the window and handed the press on; the
    // motions come after the window has the press, as a hand's would.
    input.Drag(at(100, 100), at(160, 140),
               {.steps = 6, .afterPress = [&] {
                    EXPECT_TRUE(
                        WaitUntil(collect([&] { return count(ButtonPress) == 1; }), waitLimit, "the press"));
                }});
    ASSERT_TRUE(WaitUntil(collect([&] { return count(ButtonRelease) == 1; }), waitLimit, "the drag"));
    ASSERT_EQ(count(ButtonPress), 1);
    std::vector<Point> dragged;
    for (const XEvent& event : events) {
        // The state field holds the buttons down just before the event. Requiring button 1 leaves
        // out the motion that carries the pointer from the click at 50,50 to the drag's start.
        if (event.type == MotionNotify && (event.xmotion.state & Button1Mask) != 0) {
            dragged.push_back({event.xmotion.x, event.xmotion.y});
        }
    }
    // Six steps cover 60 by 40 pixels, so each advances 10 and about 6.67. The first motion lands
    // on 110 and 106.67, cut to 106; the sixth lands exactly on the target, and the start point
    // yields no motion of its own.
    ASSERT_EQ(dragged.size(), 6u);
    EXPECT_EQ(dragged.front(), (Point{110, 106}));
    EXPECT_EQ(dragged.back(), (Point{160, 140}));
    auto release =
        std::find_if(events.begin(), events.end(), [](const XEvent& e) { return e.type == ButtonRelease; });
    EXPECT_EQ((Point{release->xbutton.x, release->xbutton.y}), (Point{160, 140}));

    events.clear();
    input.TypeText("Hi! a1");
    input.KeyTap(XK_Return);
    std::string typed;
    // Rebuilds the text from all gathered key presses at each poll, so it must clear the previous
    // result or characters would repeat.
    auto text = [&] {
        typed.clear();
        for (XEvent& event : events) {
            if (event.type == KeyPress) {
                char buffer[8];
                KeySym key;
                // XLookupString applies the event's modifier state, so a shifted h gives "H",
                // while the press of Shift itself gives length 0 and adds nothing. The buffer is
                // not null-terminated, so the returned length decides what is appended. Return
                // comes out as "\r", which is why the expected text ends in it.
                int length = XLookupString(&event.xkey, buffer, sizeof buffer, &key, nullptr);
                typed.append(buffer, static_cast<size_t>(length));
            }
        }
        return typed;
    };
    EXPECT_TRUE(WaitUntil(collect([&] { return text() == "Hi! a1\r"; }), waitLimit, "the typed text"))
        << "typed: " << typed;
}

TEST_F(HarnessTest, ScreenshotReadsPaintedPixelsAndSurvivesPng) {
    ClientWindow client(session->Display(), {.rect = {100, 100, 200, 100}, .background = 0x20c040});
    client.Map();
    ASSERT_TRUE(WaitUntilManaged(client.window));
    const Rgb green{0x20, 0xc0, 0x40};
    Point center = RootGeometry(display, client.window).value_or(Rect{}).Center();
    // A viewable window may not have been drawn to the screen yet, so the test waits for its
    // colour before taking the shot it examines.
    ASSERT_TRUE(WaitUntil([&] { return GrabScreen(display)->PixelAtRoot(center) == green; }, waitLimit,
                          "the window's colour on screen"));

    auto shot = recorder->Take("painted");
    ASSERT_TRUE(shot);
    EXPECT_EQ(shot->Width(), 1280);
    Rect area = RootGeometry(display, client.window).value_or(Rect{});
    // Probes the first and last pixel inside the client area, then the pixels diagonally beyond
    // both corners. A shift of one pixel in the geometry or the image would break at least one of
    // the four.
    EXPECT_EQ(shot->PixelAtRoot({area.x, area.y}), green);
    EXPECT_EQ(shot->PixelAtRoot({area.Right() - 1, area.Bottom() - 1}), green);
    EXPECT_NE(shot->PixelAtRoot({area.Right(), area.Bottom()}), green);
    EXPECT_NE(shot->PixelAtRoot({area.x - 1, area.y - 1}), green);

    // A partial grab remembers where it came from: PixelAt counts from the image's own corner,
    // PixelAtRoot from the screen's. In a 10 by 10 image the last pixel is 9,9.
    auto part = GrabArea(display, {area.x + 10, area.y + 5, 10, 10});
    ASSERT_TRUE(part);
    EXPECT_EQ(part->Origin(), (Point{area.x + 10, area.y + 5}));
    EXPECT_EQ(part->PixelAt(0, 0), green);
    EXPECT_EQ(part->PixelAt(9, 9), green);

    TempDir folder;
    ASSERT_TRUE(shot->SavePng(folder.Path() / "shot.png"));
    auto loaded = Image::LoadPng(folder.Path() / "shot.png");
    ASSERT_TRUE(loaded);
    // Root coordinates serve as image coordinates here because the shot covers the whole screen
    // from 0,0.
    EXPECT_EQ(loaded->PixelAt(center.x, center.y), green);
    EXPECT_EQ(loaded->AlphaAt(center.x, center.y), 255);
    EXPECT_EQ(loaded->PixelAt(0, 0), shot->PixelAt(0, 0));
}

TEST_F(HarnessTest, CompositorBlendsPerPixelAlphaWithTheDesktop) {
    // Left third transparent, middle third half-transparent blue, right third opaque blue (premultiplied).
    auto paint = [](::Display* d, Pixmap pixmap, int width, int height) {
        // A graphics context works only with drawables of the depth it was made for, so it is
        // created from the 32-bit pixmap instead of using the screen's default one.
        GC gc = XCreateGC(d, pixmap, 0, nullptr);
        // Premultiplied means the colour is already scaled by alpha: half-transparent full blue
        // has alpha 0x80 and blue 255 * 128 / 255 = 128 = 0x80, not 0xff.
        const unsigned long fills[] = {0x00000000, 0x80000080, 0xff0000ff};
        for (int third = 0; third < 3; ++third) {
            XSetForeground(d, gc, fills[third]);
            XFillRectangle(d, pixmap, gc, third * width / 3, 0, static_cast<unsigned>(width / 3),
                           static_cast<unsigned>(height));
        }
        XFreeGC(d, gc);
    };
    ClientWindow client(session->Display(), {.rect = {300, 300, 300, 100}, .argb = true, .paint = paint});
    client.Map();
    ASSERT_TRUE(WaitUntilManaged(client.window));

    Rect area = RootGeometry(display, client.window).value_or(Rect{});
    // Centre of each 100 pixel wide band: x offsets 50, 150 and 250, well away from the band
    // edges.
    auto third = [&](int index) { return Point{area.x + index * 100 + 50, area.y + 50}; };
    const Rgb blue{0, 0, 255};
    std::optional<Image> shot;
    // Waits on the opaque band because its colour doesn't depend on what lies below. The
    // successful grab stays in `shot`, so all bands and the desktop colour are read from one
    // moment.
    ASSERT_TRUE(WaitUntil(
        [&] {
            shot = GrabScreen(display);
            return shot && shot->PixelAtRoot(third(2)) == blue;
        },
        waitLimit, "the opaque part on screen"));
    recorder->Take("blended");
    // Taken from the screen's corner, far from the window at 300,300. The comparisons below rely
    // on the desktop having this same colour behind the window.
    Rgb desktop = shot->PixelAtRoot({5, 5});
    EXPECT_EQ(shot->PixelAtRoot(third(0)), desktop) << "a transparent pixel shows the desktop";
    // Premultiplied blending adds the source to the desktop scaled by 255 - 128 = 127 parts of
    // 255. A desktop channel of 100 gives 49 in red or green and 128 + 49 = 177 in blue; the
    // largest blue is 128 + 127 = 255, so the cast can't overflow.
    Rgb expectedHalf{static_cast<uint8_t>(desktop.r * 127 / 255), static_cast<uint8_t>(desktop.g * 127 / 255),
                     static_cast<uint8_t>(128 + desktop.b * 127 / 255)};
    // The tolerance of 3 per comparison leaves room for the compositor rounding differently from
    // this integer division.
    EXPECT_TRUE(Near(shot->PixelAtRoot(third(1)), expectedHalf, 3))
        << shot->PixelAtRoot(third(1)) << " vs " << expectedHalf;
}

TEST_F(HarnessTest, TrayEmbedsAnIconThatAsksToDock) {
    ClientWindow icon(session->Display(),
                      {.rect = {0, 0, 24, 24}, .name = "tray icon", .background = 0x3060ff});
    const long xembedInfo[] = {0, 1}; // version 0, XEMBED_MAPPED
    icon.SetProperty("_XEMBED_INFO", "_XEMBED_INFO", 32, xembedInfo, 2);
    // The property alone doesn't make a tray icon: the window is still a child of the root, and
    // TrayIcons counts only windows reparented away from it.
    EXPECT_TRUE(TrayIcons(display).empty());
    // Window ids are valid across the whole server, so the manager found over this connection is
    // the same window the observing connection sees.
    auto manager = TrayManager(icon.display);
    ASSERT_TRUE(manager);
    XEvent request{};
    request.xclient.type = ClientMessage;
    request.xclient.window = *manager;
    request.xclient.message_type = InternAtom(icon.display, "_NET_SYSTEM_TRAY_OPCODE");
    request.xclient.format = 32;
    request.xclient.data.l[0] = CurrentTime;
    request.xclient.data.l[1] = 0; // SYSTEM_TRAY_REQUEST_DOCK
    request.xclient.data.l[2] = static_cast<long>(icon.window);
    // With no event mask the server delivers the message to the client that created the
    // destination window, here the tray's owner, whatever events it has selected.
    XSendEvent(icon.display, *manager, False, NoEventMask, &request);
    XSync(icon.display, False);

    // The test never maps the icon itself, so it can only become viewable once the tray has
    // embedded and mapped it.
    ASSERT_TRUE(WaitUntil(
        [&] {
            auto icons = TrayIcons(display);
            return icons == std::vector<Window>{icon.window} && Viewable(display, icon.window);
        },
        waitLimit, "the icon to be embedded and shown"));
    auto geometry = RootGeometry(display, icon.window);
    ASSERT_TRUE(geometry);
    EXPECT_GE(geometry->y, 800 - 32) << *geometry;
}

// Calls SaveAll directly, so the saving done for a failed test can be checked in a test that
// passes.
TEST_F(HarnessTest, FailedTestLeavesScreenshotsInItsFolder) {
    recorder->Take("first");
    recorder->Take("second");
    std::filesystem::path folder = recorder->Folder();
    // Clears files left by an earlier run; otherwise old images could satisfy the checks below.
    std::filesystem::remove_all(folder);
    EXPECT_NE(folder.string().find("HarnessTest.FailedTestLeavesScreenshotsInItsFolder"), std::string::npos);
    recorder->SaveAll();
    // Taken shots are numbered in the order of the Take calls. The final one has no Take of its
    // own and comes from SaveAll.
    for (const char* name : {"01-first.png", "02-second.png", "final.png"}) {
        auto saved = Image::LoadPng(folder / name);
        ASSERT_TRUE(saved) << name;
        EXPECT_EQ(saved->Width(), 1280);
    }
    std::filesystem::remove_all(folder);
}

// Which parts a session starts, and that it ends every process it started.
struct SessionCase {
    const char* name;
    bool windowManager;
    bool compositor;
    bool tray;
};

// Checks each part by its trace on the display, both when asked for and when not. No case here
// turns the compositor on, so this covers its absence; the fixture's tests cover its presence.
TEST(XSessionTest, StartsOnlyTheAskedPartsAndEndsThemAll) {
    const SessionCase cases[] = {
        {"server only", false, false, false},
        {"window manager only", true, false, false},
        {"window manager and tray", true, false, true},
    };
    for (const SessionCase& parts : cases) {
        SCOPED_TRACE(parts.name);
        XSessionOptions options;
        options.width = 1024;
        options.height = 768;
        options.windowManager = parts.windowManager;
        options.compositor = parts.compositor;
        options.tray = parts.tray;
        std::string error;
        auto session = XSession::Start(options, error);
        ASSERT_TRUE(session) << error;
        ::Display* display = session->Connection();

        EXPECT_EQ(ScreenRect(display), (Rect{0, 0, 1024, 768}));
        EXPECT_EQ(!WindowProperty(display, Root(display), "_NET_SUPPORTING_WM_CHECK").empty(),
                  parts.windowManager);
        EXPECT_EQ(SelectionOwner(display, "_NET_WM_CM_S0").has_value(), parts.compositor);
        EXPECT_EQ(TrayManager(display).has_value(), parts.tray);
        // The work area is published by the window manager, so it is checked only when one runs.
        // With the tray its height is 768 - 32 = 736.
        if (parts.windowManager) {
            EXPECT_EQ(WorkArea(display), (Rect{0, 0, 1024, parts.tray ? 768 - 32 : 768}));
        }

        std::vector<pid_t> pids = session->Pids();
        // The flags add as 0 or 1 to the server's own process: window manager and tray give 1 + 1
        // + 0 + 1 = 3.
        EXPECT_EQ(pids.size(), 1u + parts.windowManager + parts.compositor + parts.tray);
        // The pids and the display name are copied out first, because the session object is gone
        // after the reset and `display` must not be used any more.
        std::string name = session->Display();
        session.reset();
        for (pid_t pid : pids) {
            // A failing kill means the pid is gone altogether; a child that had ended but was not
            // reaped would still answer 0.
            EXPECT_NE(kill(pid, 0), 0) << "process " << pid << " outlived the session";
        }
        EXPECT_FALSE(OpenDisplay(name)) << "the server still answers on " << name;
    }
}

TEST(ProcessTest, ReportsExitStatusOutputAndEnvironment) {
    TempDir logs;
    std::string error;
    auto process = Process::Start({.argv = {"sh", "-c", "echo out $HARNESS_VALUE; echo err >&2; exit 3"},
                                   .environment = {{"HARNESS_VALUE", "given"}},
                                   .logDir = logs.Path(),
                                   .name = "shell"},
                                  error);
    ASSERT_TRUE(process) << error;
    // Waiting for the exit first means the shell has written both lines before the output is
    // compared.
    EXPECT_EQ(process->WaitForExit(waitLimit), 3);
    EXPECT_FALSE(process->IsRunning());
    EXPECT_EQ(process->Stdout(), "out given\n");
    EXPECT_EQ(process->Stderr(), "err\n");
}

TEST(ProcessTest, TerminateEscalatesToKillAndReportsTheSignal) {
    TempDir logs;
    std::string error;
    struct Case {
        const char* script;
        int status;
    };
    // Expected statuses follow the shell's convention of 128 plus the signal: 143 for SIGTERM
    // (15), 137 for SIGKILL (9). In the first case exec replaces the shell, so the signal reaches
    // sleep directly; in the second the shell ignores SIGTERM, so the 300 ms run out and the kill
    // follows.
    for (Case c : {Case{"exec sleep 100", 128 + SIGTERM},
                   Case{"trap '' TERM; echo ready; sleep 100", 128 + SIGKILL}}) {
        auto process = Process::Start({.argv = {"sh", "-c", c.script}, .logDir = logs.Path()}, error);
        ASSERT_TRUE(process) << error;
        // The trap must be set before the signal comes.
        if (std::string(c.script).find("ready") != std::string::npos) {
            ASSERT_TRUE(WaitUntil([&] { return process->Stdout() == "ready\n"; }, waitLimit, "the trap"));
        }
        // No status after 50 ms shows the process was still running, so the status below comes
        // from Terminate and not from an early exit.
        EXPECT_EQ(process->WaitForExit(50ms), std::nullopt);
        EXPECT_EQ(process->Terminate(300ms), c.status) << c.script;
        EXPECT_NE(kill(process->Pid(), 0), 0);
    }
}

// A program that can't be executed must be reported by Start itself, with its path in the error,
// and not as a process that started and then exited.
TEST(ProcessTest, MissingProgramFailsToStart) {
    TempDir logs;
    std::string error;
    auto process = Process::Start({.argv = {"/nonexistent/program"}, .logDir = logs.Path()}, error);
    EXPECT_FALSE(process);
    EXPECT_NE(error.find("/nonexistent/program"), std::string::npos) << error;
}

TEST(WaitUntilTest, SaysWhatItAwaitedWhenTheDeadlinePasses) {
    auto start = std::chrono::steady_clock::now();
    auto result = WaitUntil([] { return false; }, 100ms, "the impossible");
    EXPECT_FALSE(result);
    // The wait must use up its full time before giving up. The steady clock keeps the measurement
    // free of changes to the system time.
    EXPECT_GE(std::chrono::steady_clock::now() - start, 100ms);
    EXPECT_NE(std::string(result.message()).find("the impossible"), std::string::npos);
    // The condition is evaluated again until it first holds and not once more after that, so a
    // condition with side effects, like the event gathering above, can be used.
    int calls = 0;
    EXPECT_TRUE(WaitUntil([&] { return ++calls == 3; }, waitLimit, "the third call"));
    EXPECT_EQ(calls, 3);
}

TEST(DemoSiteTest, StartsListensAndAnswersProbes) {
    // The demo site is an optional build product, so without it the test is skipped, not failed.
    if (!DemoBinary()) {
        GTEST_SKIP() << "the demo site is not built (YUNZHAN_DEMO_BINARY)";
    }
    std::string error;
    auto site = DemoSite::Start({}, error);
    ASSERT_TRUE(site) << error;
    EXPECT_EQ(site->Origin(), "https://localhost:8443");
    HttpResult requests = site->Get("/probe/requests");
    EXPECT_EQ(requests.status, 200) << requests.error;
    // Only looks for an opening bracket or brace, a loose sign of JSON that doesn't depend on
    // which requests were recorded.
    EXPECT_NE(requests.body.find_first_of("[{"), std::string::npos) << requests.body;
    EXPECT_EQ(site->Get("/no/such/page").status, 404);
    // Read before the reset, which destroys the site object and must also end its server process.
    pid_t pid = site->Server().Pid();
    site.reset();
    EXPECT_NE(kill(pid, 0), 0);
}

} // namespace
} // namespace desktop
