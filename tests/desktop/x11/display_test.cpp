// The X11 display on a real desktop (Xvfb, openbox, xcompmgr, trayer): a probe program builds model windows
// on it and prints what its model receives, while the test reads the screen and the window manager's view
// and plays the user with XTest.
#include "harness.h"
#include "port_hold.h"

#include <X11/XKBlib.h>
#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <X11/extensions/Xfixes.h>
#include <X11/extensions/shape.h>
#include <X11/keysym.h>

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <sstream>

namespace desktop {
namespace {

// Upper bounds for polling, not fixed pauses. The longer one is for steps that wait on the web
// view to load or navigate, the shorter for windows, input and the screen.
constexpr auto waitLimit = 10s;
constexpr auto webLimit = 30s;

// Splits on newlines and drops them. Empty text gives no lines, and a last piece without a newline
// is still returned.
std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

// Each test gets its own desktop session. The test looks and acts through its own X connection and
// learns what the probe's model received from the probe's standard output alone. The parts are
// optionals because they are built in SetUp, where a failure can end the test with a message.
class X11DisplayTest : public ::testing::Test {
protected:
    // The desktop each test gets; a fixture may leave parts of it out.
    virtual XSessionOptions SessionOptions() const { return {}; }

    void SetUp() override {
        std::string error;
        // The session comes first because the recorder and the input are both built on its
        // connection. A failed assertion returns from this method only, so a derived SetUp has to
        // check HasFatalFailure before it goes on.
        session = XSession::Start(SessionOptions(), error);
        ASSERT_TRUE(session) << error;
        recorder.emplace(X());
        input.emplace(X());
        ASSERT_TRUE(input->Available());
    }

    // The test's probe ends with the test, before the fixture's desktop and site.
    void TearDown() override { probe.reset(); }

    ::Display* X() const { return session->Connection(); }

    // Runs the probe on the session's display with its home and data folders inside `home`. Probes
    // started one after another in the same test share those folders, which is how the cookie test
    // finds in a second process what the first one stored. A failed start is recorded as a test
    // failure and gives an empty optional, so callers check the result before using it.
    std::optional<Process> StartProbe(const std::string& name, std::vector<std::string> arguments) {
        ProcessSpec spec;
        spec.argv = {YUNZHAN_DISPLAY_PROBE};
        spec.argv.insert(spec.argv.end(), arguments.begin(), arguments.end());
        spec.environment = {{"DISPLAY", session->Display()},
                            {"XDG_DATA_HOME", (home.Path() / "data").string()},
                            {"XDG_CACHE_HOME", (home.Path() / "cache").string()},
                            {"HOME", home.Path().string()}};
        spec.logDir = session->Folder();
        spec.name = name;
        std::string error;
        std::optional<Process> process = Process::Start(spec, error);
        EXPECT_TRUE(process) << error;
        return process;
    }

    // Starts the probe on a scene as the test's `probe` and waits until the scene's window `name` is on
    // screen.
    std::optional<Window> StartWithWindow(const std::string& scene, const std::string& name) {
        // The new process takes the place of any earlier one in `probe`, so later counts and waits
        // read this run's output.
        probe = StartProbe(scene, {scene});
        return probe ? WaitForWindow(name) : std::nullopt;
    }

    // Starts the probe as the test's `probe`, its log under `name`, and waits until it has printed `line`.
    ::testing::AssertionResult StartProbeUntil(const std::string& name, std::vector<std::string> arguments,
                                               const std::string& line,
                                               std::chrono::milliseconds timeout = waitLimit) {
        // Replaces the test's probe as well. A test that runs several in a row passes a different
        // `name` for each.
        probe = StartProbe(name, std::move(arguments));
        if (!probe)
            return ::testing::AssertionFailure() << "no probe " << name;
        return WaitForLine(*probe, line, timeout);
    }

    // Waits until the probe has printed `line` `count` times.
    ::testing::AssertionResult WaitForLine(Process& process, const std::string& line,
                                           std::chrono::milliseconds timeout = waitLimit, int count = 1) {
        ::testing::AssertionResult result =
            WaitUntil([&] { return Count(process, line) >= count; }, timeout, line);
        // The probe's whole output goes into the failure, so a line that came with other numbers
        // can be told from one that did not come.
        if (!result)
            result << "\nprobe said:\n" << process.Stdout() << "\nstderr:\n" << process.Stderr();
        return result;
    }

    // Counts whole lines that are exactly equal, since the probe started. The number does not fall
    // back between steps, so waiting for the next occurrence means asking for one more than have
    // been seen: the hotkey test asks for 1, 2, 3 and then 4.
    static int Count(Process& process, const std::string& line) {
        int count = 0;
        for (const std::string& said : Lines(process.Stdout()))
            count += said == line;
        return count;
    }

    // Waits for the window to be found among the window manager's clients and also viewable, since
    // a window can be known before it is shown. A timeout is recorded here, and the result is
    // whatever the last lookup gave.
    std::optional<Window> WaitForWindow(const std::string& name) {
        std::optional<Window> found;
        EXPECT_TRUE(WaitUntil(
            [&] {
                // Looked up afresh on each poll, as the window may not exist yet on the first
                // ones.
                found = FindClientByName(X(), name);
                return found && Viewable(X(), *found);
            },
            waitLimit, "window " + name));
        return found;
    }

    ::testing::AssertionResult WaitForColour(Point at, Rgb expected, int tolerance = 3) {
        // Kept outside the polling lambda so that the failure message can name the last colour
        // seen.
        Rgb seen;
        auto result = WaitUntil(
            [&] {
                // Reads the screen rather than one window's contents, so blending, see-through
                // parts and stacking are all included in what is compared.
                std::optional<Image> screen = GrabScreen(X());
                // A failed grab counts as the default colour, and the polling goes on unless that
                // happens to be the expected one.
                seen = screen ? screen->PixelAtRoot(at) : Rgb{};
                return Near(seen, expected, tolerance);
            },
            waitLimit, "colour on screen");
        if (!result)
            result << " at " << at << ": expected " << expected << ", saw " << seen;
        return result;
    }

    // Asks the window manager for something as a taskbar or pager would. The event names the
    // window concerned but is sent to the root window, with the two substructure masks under which
    // a window manager listens there.
    void SendClientMessage(Window window, const char* type, long first, long second = 0) {
        XEvent event{};
        event.xclient.type = ClientMessage;
        event.xclient.window = window;
        event.xclient.message_type = InternAtom(X(), type);
        // Format 32 means the payload is read from the `l` array. The entries not set here stay
        // zero from the initialiser.
        event.xclient.format = 32;
        event.xclient.data.l[0] = first;
        event.xclient.data.l[1] = second;
        XSendEvent(X(), Root(X()), False, SubstructureRedirectMask | SubstructureNotifyMask, &event);
        // Xlib buffers requests. Without the flush the message could stay in this process while
        // the test already waits for its effect.
        XFlush(X());
    }

    // Goes through the root's children instead of the client list, because popup menus bypass the
    // window manager and are not listed as its clients. A menu that exists but is not mapped does
    // not count.
    bool PopupMenuShown() const {
        for (Window child : RootChildren(X())) {
            std::vector<std::string> types = WindowTypes(X(), child);
            if (Viewable(X(), child) &&
                std::find(types.begin(), types.end(), "_NET_WM_WINDOW_TYPE_POPUP_MENU") != types.end())
                return true;
        }
        return false;
    }

    // The keyboard focus is on the window or one of its own windows (GTK keeps a focus window inside).
    bool FocusWithin(Window window) const {
        // Climbs from the focused window towards the root until it meets `window`. None and
        // PointerRoot are special focus values, not windows, so there is nothing to climb from.
        for (Window at = FocusedWindow(X()); at != None && at != PointerRoot;) {
            if (at == window)
                return true;
            Window root = None;
            Window parent = None;
            Window* children = nullptr;
            unsigned count = 0;
            if (!XQueryTree(X(), at, &root, &parent, &children, &count))
                return false;
            // XQueryTree allocates the list of children even though just the parent is wanted
            // here.
            XFree(children);
            // A window whose parent is the root is the top of its tree and has already been
            // compared, so the focus lies in some other tree.
            if (parent == root)
                return false;
            at = parent;
        }
        return false;
    }

    // Members are destroyed in reverse order: the input and the recorder go before the session
    // whose connection they were built on, and the home folder goes last, once nothing of the
    // desktop is left to use it.
    TempDir home{"yunzhan-x11-home"};
    std::optional<XSession> session;
    std::optional<ScreenshotRecorder> recorder;
    std::optional<Input> input;
    std::optional<Process> probe;
};

TEST_F(X11DisplayTest, PerPixelAlphaWindowBlendsWithTheDesktopAndClicksPassOnlyWhereItIsTransparent) {
    std::optional<Window> layered = StartWithWindow("layers", "layered");
    ASSERT_TRUE(layered);
    EXPECT_EQ(RootGeometry(X(), *layered), (Rect{100, 100, 400, 200}));

    // Transparent pixels show the window below; the red half at half alpha is blended with the desktop.
    const Rgb desktop = GrabScreen(X())->PixelAtRoot({50, 700});
    // The layered window's corner is at (100, 100), so screen (120, 280) is its pixel (20, 180).
    // That pixel is transparent, and the blue seen there belongs to the window below.
    EXPECT_TRUE(WaitForColour({120, 280}, {0, 0, 255}));
    // Red 255 at alpha 128 adds 128 to the red channel, and the desktop keeps the other 127/255 of
    // each channel. A desktop red of 51 gives 128 + 51 * 127 / 255 = 153. The sum relies on the
    // desktop having the same colour at (50, 700), where it is sampled, as behind the window.
    const Rgb blended{uint8_t(128 + desktop.r * 127 / 255), uint8_t(desktop.g * 127 / 255),
                      uint8_t(desktop.b * 127 / 255)};
    EXPECT_TRUE(WaitForColour({400, 200}, blended));
    // The web view in the transparent half is drawn (a blank page is white).
    EXPECT_TRUE(WaitForColour({200, 200}, {255, 255, 255}));
    recorder->Take("layers");

    // A click on the web view reaches its page, one on an opaque pixel the window, one on a transparent pixel
    // the window below (which the window manager then raises, so it comes last).
    input->Click({200, 200});
    // The page answers the click by navigating to a data URL, which the probe prints as the host
    // is asked about it. That proves the click reached the page and not just the window around it.
    EXPECT_TRUE(WaitForLine(*probe, "before data:text/html,clicked", webLimit));
    input->Click({400, 200});
    EXPECT_TRUE(WaitForLine(*probe, "press layered 300 100"));
    input->Click({120, 280});
    EXPECT_TRUE(WaitForLine(*probe, "press below 20 180"));
    // The window below has the same corner as the layered one, as its press at (20, 180) shows.
    // Had the first click fallen through the web view, it would have been reported there as (100,
    // 100).
    EXPECT_EQ(Count(*probe, "press below 100 100"), 0) << probe->Stdout();
}

TEST_F(X11DisplayTest, ColourKeyedWindowIsSeeThroughAndClickThroughWhereItHasTheKeyColour) {
    std::optional<Window> keyed = StartWithWindow("layers", "keyed");
    ASSERT_TRUE(keyed);
    EXPECT_EQ(RootGeometry(X(), *keyed), (Rect{600, 100, 400, 200}));
    // Local (50, 100) has the key colour and shows the blue window below, while local (300, 100)
    // is an ordinary green pixel of the keyed window itself.
    EXPECT_TRUE(WaitForColour({650, 200}, {0, 0, 255}));
    EXPECT_TRUE(WaitForColour({900, 200}, {0, 255, 0}));
    recorder->Take("keyed");
    input->Click({900, 200});
    EXPECT_TRUE(WaitForLine(*probe, "press keyed 300 100"));
    input->Click({650, 200});
    EXPECT_TRUE(WaitForLine(*probe, "press belowkey 50 100"));
    // Checked after the window below has reported the click, so a second delivery to the keyed
    // window would be a fault of the same click, not of an earlier one.
    EXPECT_EQ(Count(*probe, "press keyed 50 100"), 0) << probe->Stdout();
}

TEST_F(X11DisplayTest, OnlyLayeredWindowsBlendAndAWindowLayeredWhileShownStaysWhereItWas) {
    std::optional<Window> relayer = StartWithWindow("relayer", "relayer");
    ASSERT_TRUE(relayer);
    EXPECT_EQ(WindowDepth(X(), *relayer), 24) << "an opaque window is copied by the compositor, not blended";
    // While the window is opaque the key colour is drawn like any other, here as magenta. The same
    // point must turn blue once the window is layered.
    EXPECT_TRUE(WaitForColour({650, 500}, {255, 0, 255}));

    // The click gives the window the keyboard focus, so that the space key after it reaches this
    // window. Space is the probe's cue to make the window layered, and 32 is its virtual key code.
    input->Click({900, 500});
    ASSERT_TRUE(WaitForLine(*probe, "press relayer 300 100"));
    input->KeyTap(XK_space);
    ASSERT_TRUE(WaitForLine(*probe, "key relayer 32"));
    ASSERT_TRUE(WaitUntil(
        [&] {
            // X fixes a window's depth when it is created, so going from 24 to 32 bits takes a new
            // window with a new id. The old id is of no use any more, hence the lookup by name on
            // each poll.
            relayer = FindClientByName(X(), "relayer");
            return relayer && Viewable(X(), *relayer) && WindowDepth(X(), *relayer) == 32;
        },
        waitLimit, "the window made again with an alpha visual"));
    // The new window must come up at the old one's place and size, and the window manager's
    // placing of it must not reach the model as a move by the user.
    EXPECT_EQ(RootGeometry(X(), *relayer), (Rect{600, 400, 400, 200}));
    EXPECT_TRUE(WaitForColour({650, 500}, {0, 0, 255})) << "the key colour shows the window below";
    EXPECT_TRUE(WaitForColour({900, 500}, {0, 255, 0}));
    recorder->Take("relayered");
    input->Click({650, 500});
    EXPECT_TRUE(WaitForLine(*probe, "press belowrelayer 50 100"));
    // Replacing the window takes the old one off the screen, which looks much like a minimise from
    // outside. The model must hear of neither that nor a move.
    EXPECT_EQ(Count(*probe, "minimized relayer"), 0)
        << "making the window again is no minimise: " << probe->Stdout();
    EXPECT_EQ(Count(*probe, "move relayer"), 0) << probe->Stdout();
}

TEST_F(X11DisplayTest, ToolAndOwnedWindowsStayOffTheTaskbarWhileAnOwnedAppWindowHasItsOwnEntry) {
    probe = StartProbe("taskbar", {"taskbar"});
    ASSERT_TRUE(probe);
    struct Case {
        const char* name;
        bool skipTaskbar;
    };
    // The four windows differ in how they are made, and each is waited for before its state is
    // read, as they need not appear together.
    for (const Case& expected :
         {Case{"plain", false}, Case{"tool", true}, Case{"game", false}, Case{"owned", true}}) {
        std::optional<Window> window = WaitForWindow(expected.name);
        ASSERT_TRUE(window) << expected.name;
        EXPECT_EQ(HasNetWmState(X(), *window, "_NET_WM_STATE_SKIP_TASKBAR"), expected.skipTaskbar)
            << expected.name;
    }
    std::optional<Window> game = FindClientByName(X(), "game");
    std::optional<Window> panel = FindClientByName(X(), "owned");
    ASSERT_TRUE(game && panel);
    // The game window's owner is hidden: it stands alone. The owned window stays above its visible owner.
    EXPECT_FALSE(TransientFor(X(), *game));
    // Both sides are optionals: a panel with no owner set would compare unequal and fail here
    // rather than be dereferenced.
    EXPECT_EQ(TransientFor(X(), *panel), game);
    // The hidden owner passes in either form, unknown to the window manager or known but not on
    // screen.
    EXPECT_FALSE(FindClientByName(X(), "owner") && Viewable(X(), *FindClientByName(X(), "owner")));
    EXPECT_EQ(RootGeometry(X(), *game), (Rect{300, 200, 400, 300}));
    // Exactly one icon, 22 pixels wide. Its first pixel is compared as alpha, red, green and blue
    // from the high byte down, so 0xffcc1919 is an opaque red and a swap of channels would show.
    std::vector<WindowIcon> icons = NetWmIcons(X(), *game);
    ASSERT_EQ(icons.size(), 1u);
    EXPECT_EQ(icons[0].width, 22);
    EXPECT_EQ(icons[0].argb[0], 0xffcc1919u);
}

TEST_F(X11DisplayTest, WindowManagerMoveFromACaptionDragIsReportedToTheModel) {
    std::optional<Window> mover = StartWithWindow("mover", "mover");
    ASSERT_TRUE(mover);
    EXPECT_EQ(RootGeometry(X(), *mover), (Rect{200, 200, 300, 200}));
    // The window manager takes the pointer some time after the press; each step waits for the window to
    // follow, and the button is let go only once it has arrived.
    const Rect moved{400, 300, 300, 200};
    constexpr int steps = 10;
    // The press lands at local (50, 10), in the caption. The pointer travels 200 right and 100
    // down, which takes the window from (200, 200) to (400, 300).
    input->Drag({250, 210}, {450, 310},
                {.steps = steps, .afterStep = [&](int step) {
                     if (step < steps) {
                         // The result is ignored on purpose: the window manager may not have taken
                         // the pointer over yet, and a step that saw no movement is simply
                         // followed by the next.
                         WaitUntil(
                             [&] {
                                 return RootGeometry(X(), *mover) != Rect{200, 200, 300, 200};
                             },
                             1s, "the window follows");
                         return;
                     }
                     // A move taken over after the last step has seen none: the pointer shakes until it has.
                     bool shaken = false;
                     // Each round compares first and moves the pointer afterwards, going between
                     // (451, 311) and (450, 310). The window reaches the expected place when the
                     // pointer's end point is the one it followed, and the comparison then leaves
                     // the pointer still, ready for the button's release.
                     EXPECT_TRUE(WaitUntil(
                         [&] {
                             if (RootGeometry(X(), *mover) == moved)
                                 return true;
                             input->MoveMouse(shaken ? Point{450, 310} : Point{451, 311});
                             shaken = !shaken;
                             return false;
                         },
                         waitLimit, "the window manager moves the window"))
                         << RootGeometry(X(), *mover).value_or(Rect{});
                 }});
    EXPECT_TRUE(WaitForLine(*probe, "move mover 400 300"));
    // A press in the client area below the caption is the window's own.
    input->Click({450, 450});
    // The window is now at (400, 300), so screen (450, 450) is its local (50, 150).
    EXPECT_TRUE(WaitForLine(*probe, "press mover 50 150"));
}

TEST_F(X11DisplayTest, MinimiseAndRestoreFromTheTaskbarAreReportedToTheModel) {
    std::optional<Window> mover = StartWithWindow("mover", "mover");
    ASSERT_TRUE(mover);
    // A taskbar minimises through WM_CHANGE_STATE and restores by activating.
    SendClientMessage(*mover, "WM_CHANGE_STATE", IconicState);
    EXPECT_TRUE(WaitForLine(*probe, "minimized mover"));
    EXPECT_EQ(WmState(X(), *mover), IconicState);
    // The 2 is the source field of _NET_ACTIVE_WINDOW and says that the request comes from a pager
    // or taskbar acting for the user. Window managers may treat requests from ordinary
    // applications differently.
    SendClientMessage(*mover, "_NET_ACTIVE_WINDOW", 2, CurrentTime);
    EXPECT_TRUE(WaitForLine(*probe, "restored mover"));
    EXPECT_TRUE(WaitUntil([&] { return WmState(X(), *mover) == NormalState; }, waitLimit, "normal state"));
    // Restoring must bring the window back to the place and size it had before, not to a newly
    // chosen place.
    EXPECT_EQ(RootGeometry(X(), *mover), (Rect{200, 200, 300, 200}));
}

TEST_F(X11DisplayTest, ModelMovesAndMinimisesAreShownWithoutComingBackAsUserChanges) {
    std::optional<Window> stepper = StartWithWindow("stepper", "stepper");
    ASSERT_TRUE(stepper);
    EXPECT_EQ(RootGeometry(X(), *stepper), (Rect{100, 100, 300, 200}));
    // The model answers this press by moving its own window from (100, 100) to (300, 250). The
    // next click is aimed at the new place and makes the model minimise the window and restore it.
    input->Click({150, 150});
    EXPECT_TRUE(WaitUntil(
        [&] {
            return RootGeometry(X(), *stepper) == Rect{300, 250, 300, 200};
        },
        waitLimit, "the window at the model's new place"));
    input->Click({350, 300});
    EXPECT_TRUE(WaitForLine(*probe, "minimized stepper"));
    EXPECT_TRUE(WaitForLine(*probe, "restored stepper"));
    EXPECT_TRUE(
        WaitUntil([&] { return WmState(X(), *stepper) == NormalState; }, waitLimit, "normal state again"));
    // One more press, handled after every event the window manager sent before it.
    input->Click({350, 300});
    ASSERT_TRUE(WaitForLine(*probe, "press stepper 50 50", waitLimit, 2));
    // The window manager confirms the model's own changes with events like those a user's action
    // causes. If these were passed on, the model's lines would appear a second time.
    EXPECT_EQ(Count(*probe, "move stepper 300 250"), 1) << probe->Stdout();
    EXPECT_EQ(Count(*probe, "minimized stepper"), 1) << probe->Stdout();
    EXPECT_EQ(Count(*probe, "restored stepper"), 1) << probe->Stdout();
    EXPECT_EQ(RootGeometry(X(), *stepper), (Rect{300, 250, 300, 200}));
    // Calling rfind with position 0 tests for a prefix, so lines that do not begin with "move"
    // pass at once and each of the others must be the one expected move. This also catches reports
    // of places in between.
    for (const std::string& line : Lines(probe->Stdout()))
        EXPECT_TRUE(line.rfind("move", 0) != 0 || line == "move stepper 300 250") << line;
}

// The pointer's picture as the server shows it now.
std::vector<unsigned long> CursorPicture(::Display* display) {
    // Takes the picture as it is on the server, whichever client set the cursor. The position and
    // hotspot are left out, so the same cursor compares equal wherever the pointer is.
    XFixesCursorImage* image = XFixesGetCursorImage(display);
    if (!image)
        return {};
    std::vector<unsigned long> picture(image->pixels, image->pixels + image->width * image->height);
    // The size is appended because pixels alone do not tell shapes apart: a blank 16 by 32 picture
    // and a blank 32 by 16 one would otherwise be equal.
    picture.push_back(image->width);
    picture.push_back(image->height);
    XFree(image);
    return picture;
}

TEST_F(X11DisplayTest, HandCursorShowsOverTheWindowThatAsksForItAndTheArrowElsewhere) {
    ASSERT_TRUE(StartWithWindow("cursor", "arrow") && WaitForWindow("hand"));
    // Two moves to different points make sure that there is motion over the arrow window even if
    // the pointer was already at the first one.
    input->MoveMouse(200, 200);
    input->MoveMouse(201, 201);
    std::vector<unsigned long> arrow;
    ASSERT_TRUE(WaitUntil(
        [&] {
            arrow = CursorPicture(X());
            return !arrow.empty();
        },
        waitLimit, "a cursor picture"));
    int shake = 0;
    EXPECT_TRUE(WaitUntil(
        [&] {
            // Moving to the place where the pointer already is causes no motion, so each poll
            // changes it by a pixel: the first goes to 501, the next to 500. The counter runs on
            // into the wait below for the same reason.
            input->MoveMouse(500 + (++shake % 2), 200);
            return CursorPicture(X()) != arrow;
        },
        waitLimit, "another cursor over the hand window"));
    EXPECT_TRUE(WaitUntil(
        [&] {
            input->MoveMouse(200 + (++shake % 2), 200);
            return CursorPicture(X()) == arrow;
        },
        waitLimit, "the arrow again"));
}

TEST_F(X11DisplayTest, KeysOnAPlainWindowReachTheModelAsVirtualKeys) {
    std::optional<Window> mover = StartWithWindow("mover", "mover");
    ASSERT_TRUE(mover);
    // The click gives the window the focus. It is aimed at the client area, since a press in the
    // caption would start a move.
    input->Click({350, 350});
    ASSERT_TRUE(WaitForLine(*probe, "press mover 150 150"));
    // XTest sends keys to whichever window has the focus, so none may be tapped before it has
    // arrived.
    ASSERT_TRUE(WaitUntil([&] { return FocusWithin(*mover); }, waitLimit, "focus on the window"));
    struct Case {
        KeySym key;
        int virtualKey;
    };
    // The probe prints virtual key codes in decimal: the lower-case keysym XK_a is expected as
    // "key mover 65", the code of 'A', and F5 as "key mover 116", which is 0x74. Letters carry the
    // code of their capital whether or not Shift is held.
    for (const Case& tapped : {Case{XK_a, 'A'}, Case{XK_7, '7'}, Case{XK_F5, 0x74}, Case{XK_Return, 0x0D},
                               Case{XK_Escape, 0x1B}, Case{XK_Left, 0x25}}) {
        input->KeyTap(tapped.key);
        EXPECT_TRUE(WaitForLine(*probe, "key mover " + std::to_string(tapped.virtualKey)))
            << tapped.virtualKey;
    }
}

TEST_F(X11DisplayTest, WorkAreaLeavesOutTheTrayStripAndScreenSizeIsTheRoots) {
    probe = StartProbe("screen", {"screen"});
    ASSERT_TRUE(probe);
    std::optional<Rect> area = WorkArea(X());
    ASSERT_TRUE(area);
    // Without a strip taken off the height, a probe that reported the full screen as its work area
    // would pass too.
    ASSERT_LT(area->height, ScreenRect(X()).height); // the tray's strut
    // The probe prints the edges left, top, right and bottom, not a width and height. An area at x
    // 10 with width 100 would give 10 and 110.
    EXPECT_TRUE(WaitForLine(*probe, "workarea " + std::to_string(area->x) + " " + std::to_string(area->y) +
                                        " " + std::to_string(area->Right()) + " " +
                                        std::to_string(area->Bottom())));
    EXPECT_TRUE(WaitForLine(*probe, "screen " + std::to_string(ScreenRect(X()).width) + " " +
                                        std::to_string(ScreenRect(X()).height)));
}

TEST_F(X11DisplayTest, MessageBoxShowsItsCaptionAndAnswersOkWhenDismissed) {
    std::optional<Window> box = StartWithWindow("message", "probe caption");
    ASSERT_TRUE(box);
    std::optional<Window> asker = FindClientByName(X(), "asker");
    ASSERT_TRUE(asker);
    // The box must be tied to the window that asked, so that the window manager keeps it above
    // that window.
    EXPECT_EQ(TransientFor(X(), *box), asker);
    recorder->Take("message box");
    // The call has to block until the user answers, so no answer may be printed while the box is
    // up.
    EXPECT_EQ(Count(*probe, "messagebox 1"), 0);
    // Return would go to another window if it were tapped before the box had the focus, and the
    // box would stay open.
    ASSERT_TRUE(WaitUntil([&] { return FocusWithin(*box); }, waitLimit, "focus on the message box"));
    input->KeyTap(XK_Return);
    EXPECT_TRUE(WaitForLine(*probe, "messagebox 1"));
    // The box may be destroyed or just hidden. Existence is tested first, so that a window already
    // gone is not asked whether it is viewable.
    EXPECT_TRUE(
        WaitUntil([&] { return !Exists(X(), *box) || !Viewable(X(), *box); }, waitLimit, "the box gone"));
}

TEST_F(X11DisplayTest, ToolTipAppearsJustBelowThePoint) {
    ASSERT_TRUE(StartWithWindow("tooltip", "tipped"));
    std::optional<Rect> tip;
    ASSERT_TRUE(WaitUntil(
        [&] {
            // Tool tips bypass the window manager, so there is no client entry to search by name.
            // The tip is recognised as a viewable override-redirect window whose corner is at
            // exactly (300, 220).
            for (Window child : RootChildren(X())) {
                XWindowAttributes attributes{};
                // A child can vanish between the listing and this query, which then returns zero
                // and the child is passed over.
                if (XGetWindowAttributes(X(), child, &attributes) && attributes.override_redirect &&
                    attributes.map_state == IsViewable && attributes.x == 300 && attributes.y == 220) {
                    tip = Rect{attributes.x, attributes.y, attributes.width, attributes.height};
                    return true;
                }
            }
            return false;
        },
        waitLimit, "the tip below the point"));
    // The bounds are loose because the font decides the real size. They rule out an empty sliver
    // and a tip grown far too tall.
    EXPECT_GT(tip->width, 20);
    EXPECT_LT(tip->height, 60);
    recorder->Take("tool tip");
}

// A plain X client of the test's own that takes the keyboard focus.
class FocusedClient {
public:
    // Has a connection of its own, so the X server sees a client separate from both the probe and
    // the test's main connection.
    explicit FocusedClient(const std::string& displayName) : connection(OpenDisplay(displayName)) {
        ::Display* display = connection.get();
        window = XCreateSimpleWindow(display, DefaultRootWindow(display), 700, 500, 200, 100, 0, 0, 0xffffff);
        XSelectInput(display, window, KeyPressMask | FocusChangeMask);
        XStoreName(display, window, "focused client");
        XMapWindow(display, window);
        // Once the sync returns, the server has processed the creation, and other connections can
        // ask about the window by its id.
        XSync(display, False);
    }
    // The body runs before the members are destroyed, so the connection is still open for this
    // request.
    ~FocusedClient() {
        XDestroyWindow(connection.get(), window);
        XSync(connection.get(), False);
    }
    // Call this once the window is viewable: X answers a focus request for an unviewable window
    // with a BadMatch error. The test waits for that first.
    void Focus() {
        XSetInputFocus(connection.get(), window, RevertToParent, CurrentTime);
        XSync(connection.get(), False);
    }
    Window Id() const { return window; }

private:
    DisplayConnection connection;
    Window window = 0;
};

// Looks at locked modifiers alone, so a lock that is on counts while a key merely held down does
// not. Num Lock is looked for as Mod2, its usual place in the keyboard map.
bool LockOn(::Display* display, unsigned mask) {
    XkbStateRec state{};
    XkbGetState(display, XkbUseCoreKbd, &state);
    return (state.locked_mods & mask) != 0;
}

TEST_F(X11DisplayTest, F10FiresWhileAnotherClientHasTheFocusWithAndWithoutNumLockOrCapsLock) {
    // No key may be tapped before the grab is in place, or it would go to the focused window
    // unseen by the probe.
    ASSERT_TRUE(StartProbeUntil("hotkeys", {"hotkeys"}, "grab 1 ok"));
    FocusedClient other(session->Display());
    ASSERT_TRUE(WaitUntil([&] { return Viewable(X(), other.Id()); }, waitLimit, "the other client's window"));
    other.Focus();
    ASSERT_TRUE(
        WaitUntil([&] { return FocusedWindow(X()) == other.Id(); }, waitLimit, "focus on the other client"));
    input->KeyTap(XK_F10);
    EXPECT_TRUE(WaitForLine(*probe, "hotkey 1"));
    // An X key grab matches the modifier state exactly, and an active lock is part of that state.
    // A grab of plain F10 alone would not fire from here on, so the program needs one for each
    // combination of the two locks.
    input->KeyTap(XK_Num_Lock);
    ASSERT_TRUE(LockOn(X(), Mod2Mask));
    input->KeyTap(XK_F10);
    EXPECT_TRUE(WaitForLine(*probe, "hotkey 1", waitLimit, 2));
    // Num Lock is still on at this point, so the third F10 arrives with both locks set.
    input->KeyTap(XK_Caps_Lock);
    ASSERT_TRUE(LockOn(X(), LockMask));
    input->KeyTap(XK_F10);
    EXPECT_TRUE(WaitForLine(*probe, "hotkey 1", waitLimit, 3));
    // Both locks are turned off again, so that Control is the sole modifier in the next tap.
    input->KeyTap(XK_Num_Lock);
    input->KeyTap(XK_Caps_Lock);
    // With a modifier held it is another key, which nobody registered.
    input->KeyTap(XK_F10, {XK_Control_L});
    // This plain F10 comes after the one with Control. When its line has arrived as the fourth, a
    // wrongly matched Control+F10 would have been counted before it, which makes the exact count
    // below meaningful without a pause.
    input->KeyTap(XK_F10);
    EXPECT_TRUE(WaitForLine(*probe, "hotkey 1", waitLimit, 4));
    EXPECT_EQ(Count(*probe, "hotkey 1"), 4) << probe->Stdout();
}

// A global because an X error handler is a plain function and cannot carry state of its own.
int grabErrors = 0;
int CountGrabError(::Display*, XErrorEvent* event) {
    // BadAccess is the server's answer when another client already holds the same key with the
    // same modifiers. Other errors are ignored, and handling them here keeps Xlib's default
    // handler from ending the process.
    grabErrors += event->error_code == BadAccess;
    return 0;
}

// Tells whether F11 with exactly these modifiers can be grabbed. A grab that succeeds is kept
// until its connection closes; the test uses that to hold the key.
bool TestGrab(::Display* display, unsigned modifiers) {
    // Brings in errors of earlier requests while the previous handler is still set, so they are
    // not taken for a failure of this grab.
    XSync(display, False);
    grabErrors = 0;
    auto previous = XSetErrorHandler(CountGrabError);
    XGrabKey(display, XKeysymToKeycode(display, XK_F11), modifiers, DefaultRootWindow(display), False,
             GrabModeAsync, GrabModeAsync);
    // XGrabKey reports nothing itself, as its error arrives later. The sync waits for it before
    // the old handler is put back, and that handler is shared by the whole process.
    XSync(display, False);
    XSetErrorHandler(previous);
    return grabErrors == 0;
}

TEST_F(X11DisplayTest, KeyAnotherClientHoldsFailsTheGrabAndLeavesNoPartOfItGrabbed) {
    // Another client holds F11 only in its Num Lock variant.
    DisplayConnection holder = OpenDisplay(session->Display());
    // Taken before the probe starts, so that the probe is the one to meet the conflict.
    ASSERT_TRUE(TestGrab(holder.get(), Mod2Mask));
    ASSERT_TRUE(StartProbeUntil("hotkeys", {"hotkeys"}, "grab 1 ok"));
    // The second hotkey fails as a whole although just one of its variants is held elsewhere. The
    // first one is a different key and stays registered.
    EXPECT_TRUE(WaitForLine(*probe, "grab 2 failed"));
    // The variants the probe grabbed before it met the held one were let go again.
    DisplayConnection checker = OpenDisplay(session->Display());
    // Asked from a third connection, because grabs conflict between different clients and the
    // holder could repeat its own without an error. The last check must fail: it shows that the
    // holder still has its variant and that a conflict is noticed at all.
    EXPECT_TRUE(TestGrab(checker.get(), 0));
    EXPECT_TRUE(TestGrab(checker.get(), LockMask));
    EXPECT_FALSE(TestGrab(checker.get(), Mod2Mask));
}

TEST_F(X11DisplayTest, TrayIconSitsInTheTrayAndReportsClicksAndItsMenuCommand) {
    ASSERT_TRUE(StartProbeUntil("tray", {"tray"}, "tray added ok"));
    std::optional<Rect> icon;
    ASSERT_TRUE(WaitUntil(
        [&] {
            // The icon may be embedded in the tray before it is mapped and given a size, so the
            // wait asks for a visible window with a width before its centre is clicked.
            std::vector<Window> icons = TrayIcons(X());
            if (icons.empty() || !Viewable(X(), icons.front()))
                return false;
            icon = RootGeometry(X(), icons.front());
            return icon && icon->width > 0;
        },
        waitLimit, "an icon in the tray"));
    recorder->Take("tray");
    // Windows reports a double click as down, up, double click, up. That is why 514 is waited for
    // twice while 513 and 515 are waited for once.
    input->DoubleClick(icon->Center());
    EXPECT_TRUE(WaitForLine(*probe, "tray 513"));               // WM_LBUTTONDOWN
    EXPECT_TRUE(WaitForLine(*probe, "tray 515"));               // WM_LBUTTONDBLCLK
    EXPECT_TRUE(WaitForLine(*probe, "tray 514", waitLimit, 2)); // WM_LBUTTONUP
    input->Click(icon->Center(), Button3);
    EXPECT_TRUE(WaitForLine(*probe, "tray 517")); // WM_RBUTTONUP, which opens the menu
    // The menu has the keyboard: the second item, chosen.
    ASSERT_TRUE(WaitUntil([&] { return PopupMenuShown(); }, waitLimit, "the menu on screen"));
    recorder->Take("menu");
    // Nothing is selected when the menu opens: the first Down goes to the first item and the
    // second Down to the second, whose command is 102.
    input->KeyTap(XK_Down);
    input->KeyTap(XK_Down);
    input->KeyTap(XK_Return);
    EXPECT_TRUE(WaitForLine(*probe, "menu 102 live 0"));
    // A menu closed without a choice answers 0.
    ASSERT_TRUE(WaitUntil([&] { return !PopupMenuShown(); }, waitLimit, "the menu gone"));
    input->Click(icon->Center(), Button3);
    // The second right click is waited for by count, since the first one's line is still in the
    // output.
    EXPECT_TRUE(WaitForLine(*probe, "tray 517", waitLimit, 2));
    ASSERT_TRUE(WaitUntil([&] { return PopupMenuShown(); }, waitLimit, "the menu on screen again"));
    input->KeyTap(XK_Escape);
    EXPECT_TRUE(WaitForLine(*probe, "menu 0 live 0"));
}

// Without a compositing manager there is no blending: the transparent pixels are cut out of the window.
class X11BareDesktopTest : public X11DisplayTest {
protected:
    XSessionOptions SessionOptions() const override {
        XSessionOptions options;
        options.compositor = false;
        return options;
    }
};

TEST_F(X11BareDesktopTest, LayeredWindowWithoutACompositorIsCutToItsSolidPixelsAndTheWebView) {
    std::optional<Window> layered = StartWithWindow("layers", "layered");
    ASSERT_TRUE(layered);
    EXPECT_TRUE(WaitForColour({120, 280}, {0, 0, 255}));
    EXPECT_TRUE(WaitForColour({200, 200}, {255, 255, 255}));
    int count = 0;
    int ordering = 0;
    // Reads the window's bounding shape, the part the server shows and lets take clicks, as a list
    // of rectangles in window coordinates.
    XPtr<XRectangle> rectangles(XShapeGetRectangles(X(), *layered, ShapeBounding, &count, &ordering));
    Region bounding = XCreateRegion();
    // The rectangles are joined into one region so that a point can be tested without knowing how
    // the shape was divided up. An empty list leaves the region empty, and the points expected
    // inside then fail.
    for (int index = 0; index < count; ++index)
        XUnionRectWithRegion(&rectangles.get()[index], bounding, bounding);
    struct Case {
        Point local;
        bool inside;
    };
    // In window coordinates: two transparent points on different sides of the web view, the web
    // view itself at (100, 100), and the half-alpha red at (300, 100), which is kept whole since
    // it cannot be blended.
    for (const Case& point :
         {Case{{20, 180}, false}, Case{{100, 100}, true}, Case{{300, 100}, true}, Case{{180, 20}, false}})
        EXPECT_EQ(XPointInRegion(bounding, point.local.x, point.local.y) != 0, point.inside) << point.local;
    XDestroyRegion(bounding);
    recorder->Take("bare desktop");
    // Screen (120, 280) is local (20, 180), outside the shape, so the server gives the press to
    // the window below.
    input->Click({120, 280});
    EXPECT_TRUE(WaitForLine(*probe, "press below 20 180"));
}

// The test is the window manager here: it lets the button go between the program's request to move the window
// and taking the pointer, the order a quick click or a busy window manager gives.
class X11MoveRequestTest : public X11DisplayTest {
protected:
    // Direction values of the _NET_WM_MOVERESIZE message: 8 starts a move by pointer, 11 takes a
    // request back.
    static constexpr long moveResizeMove = 8;
    static constexpr long moveResizeCancel = 11;

    XSessionOptions SessionOptions() const override {
        XSessionOptions options;
        options.windowManager = false;
        options.compositor = false;
        options.tray = false;
        return options;
    }

    void SetUp() override {
        X11DisplayTest::SetUp();
        // A fatal failure in the base SetUp returns from that call alone. Going on would use a
        // session that did not start.
        if (HasFatalFailure())
            return;
        // A window manager that moves windows on request, announced before the probe looks.
        const Window check = XCreateSimpleWindow(X(), Root(X()), -10, -10, 1, 1, 0, 0, 0);
        // By the window manager convention, the root names a check window and that window names
        // itself in the same property. A program can compare the two to tell a running window
        // manager from a property left behind, so both are set.
        const Atom checkAtom = InternAtom(X(), "_NET_SUPPORTING_WM_CHECK");
        for (Window on : {Root(X()), check})
            XChangeProperty(X(), on, checkAtom, XA_WINDOW, 32, PropModeReplace,
                            reinterpret_cast<const unsigned char*>(&check), 1);
        const Atom supported = InternAtom(X(), "_NET_WM_MOVERESIZE");
        // Format 32 data is handed to Xlib as an array of longs, which is what Atom and Window
        // are, so their addresses can be passed directly.
        XChangeProperty(X(), Root(X()), InternAtom(X(), "_NET_SUPPORTED"), XA_ATOM, 32, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(&supported), 1);
        // The announcement has to be on the server before a test starts the probe.
        XSync(X(), False);
        // Requests to the window manager go to the root window, where a connection of our own sees them.
        requests = OpenDisplay(session->Display());
        ASSERT_TRUE(requests);
        // Notify is enough to see messages sent to the root. Selecting the redirect mask would
        // make this connection the window manager in earnest, and the probe's windows would then
        // wait for it to map them.
        XSelectInput(requests.get(), Root(requests.get()), SubstructureNotifyMask);
        XSync(requests.get(), False);
    }

    // Without a window manager nobody marks the program's windows as clients: they are the root's children.
    std::optional<Window> UnmanagedWindow(const std::string& name) {
        for (Window child : RootChildren(X()))
            if (Viewable(X(), child) && WindowName(X(), child) == name)
                return child;
        return std::nullopt;
    }

    // The directions of the move requests about `window` that have arrived, oldest first.
    std::vector<long> MoveRequests(Window window) {
        // Reads what has arrived and adds it to `received`, so each call returns the full history
        // and not just the news. Messages about other windows are dropped from the queue, so a
        // test keeps to one window for all its calls.
        const Atom type = InternAtom(requests.get(), "_NET_WM_MOVERESIZE");
        // The round trip brings in events the server has already sent, so the loop below sees them
        // without blocking.
        XSync(requests.get(), False);
        while (XPending(requests.get())) {
            XEvent event;
            XNextEvent(requests.get(), &event);
            if (event.type == ClientMessage && event.xclient.message_type == type &&
                event.xclient.window == window)
                received.push_back(event.xclient.data.l[2]);
        }
        return received;
    }

    DisplayConnection requests;
    std::vector<long> received;
};

TEST_F(X11MoveRequestTest, AMoveWhosePressIsLetGoBeforeTheWindowManagerTakesThePointerIsTakenBack) {
    // Started without StartWithWindow, which looks among a window manager's clients and would find
    // none here.
    probe = StartProbe("mover", {"mover"});
    ASSERT_TRUE(probe);
    std::optional<Window> mover;
    ASSERT_TRUE(
        WaitUntil([&] { return (mover = UnmanagedWindow("mover")).has_value(); }, waitLimit, "mover"));
    const std::vector<long> move{moveResizeMove};
    const std::vector<long> moveThenCancel{moveResizeMove, moveResizeCancel};

    // Let go once the program has asked: a window manager taking the pointer now would wait for a release
    // that has gone, moving the window with the bare pointer and eating the next click.
    input->MoveMouse({250, 210});
    input->ButtonDown();
    // Compared with the whole history while the button is still down, so a second request or an
    // early cancel would fail too.
    ASSERT_TRUE(WaitUntil([&] { return MoveRequests(*mover) == move; }, waitLimit, "the move request"));
    input->ButtonUp();
    // The release must lead to exactly one cancel after the move. The window manager acts on these
    // requests in order, so the cancel ends the move it may have begun.
    EXPECT_TRUE(
        WaitUntil([&] { return MoveRequests(*mover) == moveThenCancel; }, waitLimit, "the move taken back"))
        << ::testing::PrintToString(MoveRequests(*mover));
}

class X11WebTest : public X11DisplayTest {
protected:
    void SetUp() override {
        // The pages are served over HTTPS, so without a certificate to trust the tests are
        // skipped, before a desktop is started.
        if (std::string(YUNZHAN_TRUSTED_CERT).empty())
            GTEST_SKIP() << "the build trusts no certificate for the demo site (YUNZHAN_TRUSTED_CERT)";
        X11DisplayTest::SetUp();
        if (HasFatalFailure())
            return;
        std::string error;
        DemoSiteOptions options;
        options.port = 0; // other build folders' tests may run their own sites meanwhile
        site = DemoSite::Start(options, error);
        ASSERT_TRUE(site) << error;
    }

    // What the site itself has recorded. It shows what was really sent over the network,
    // independently of what the probe says.
    std::string Requests() const { return site->Get("/probe/requests").body; }

    // Opens a page in the probe's web view and waits until its document has loaded.
    ::testing::AssertionResult OpenPage(const std::string& page, const std::string& name = "web") {
        // The probe prints the address of each loaded document, so the wait matches this page and
        // not a frame or an earlier one.
        return StartProbeUntil(name, {"web", page}, "document " + page, webLimit);
    }

    // Clicks into the page, which takes the keyboard focus.
    ::testing::AssertionResult FocusPage() {
        std::optional<Window> host = WaitForWindow("webhost");
        if (!host)
            return ::testing::AssertionFailure() << "no web host window";
        // The host window starts at (50, 50) and is 631 by 444, so this point is well inside the
        // page.
        input->Click({300, 300});
        return WaitUntil([&] { return FocusWithin(*host); }, waitLimit, "focus on the page");
    }

    std::optional<DemoSite> site;
};

TEST_F(X11WebTest, WebViewLoadsADemoPageAndItsHostCancelsAFrameNavigationBeforeItIsSent) {
    const std::string page = site->Origin() + "/test/frame-nav.html";
    ASSERT_TRUE(OpenPage(page));
    // The host is asked about the frame's address and refuses it. The site's record below then
    // proves that the request was not sent, which the probe's line alone could not.
    EXPECT_TRUE(WaitForLine(*probe, "before " + site->Origin() + "/test/blocked?x=frame cancelled"));
    EXPECT_EQ(Count(*probe, "before " + page), 1) << probe->Stdout();
    EXPECT_EQ(Count(*probe, "complete " + page), 1) << probe->Stdout();
    EXPECT_NE(Requests().find("\"path\":\"/test/frame-nav.html\""), std::string::npos) << Requests();
    EXPECT_EQ(Requests().find("/test/blocked"), std::string::npos) << Requests();
    std::optional<Window> host = WaitForWindow("webhost");
    ASSERT_TRUE(host);
    EXPECT_EQ(RootGeometry(X(), *host), (Rect{50, 50, 631, 444}));
    recorder->Take("frame-nav");
}

TEST_F(X11WebTest, F5ReloadsAPageThatDoesNotTakeTheKey) {
    const std::string page = site->Origin() + "/test/static.html";
    ASSERT_TRUE(OpenPage(page));
    ASSERT_TRUE(FocusPage());
    input->KeyTap(XK_F5);
    // The first document line came from opening the page, so the reload is the second.
    EXPECT_TRUE(WaitForLine(*probe, "document " + page, webLimit, 2));
    const std::string requests = Requests();
    int count = 0;
    // Counts how often the page's path occurs in the site's record. Two means one request for the
    // opening and one for a single reload; more would mean that the key was handled twice.
    for (std::size_t at = requests.find("/test/static.html"); at != std::string::npos;
         at = requests.find("/test/static.html", at + 1))
        ++count;
    EXPECT_EQ(count, 2) << requests;
}

TEST_F(X11WebTest, PagesReadingTheExternalObjectAskTheHost) {
    const std::string page = site->Origin() + "/test/external.html";
    ASSERT_TRUE(OpenPage(page));
    // The page and its frame each read window.external.
    EXPECT_TRUE(WaitForLine(*probe, "external", webLimit, 2));
}

TEST_F(X11WebTest, KeysGoToThePageAndAClaimedContextMenuNeverShows) {
    const std::string page = site->Origin() + "/test/enter-escape.html";
    ASSERT_TRUE(OpenPage(page));
    ASSERT_TRUE(FocusPage());
    input->KeyTap(XK_Return);
    // The page reports its keys to the site, so finding Enter there shows that the key passed
    // through the window into the page's own script.
    EXPECT_TRUE(
        WaitUntil([&] { return site->Get("/probe/keys").body.find("\"Enter\"") != std::string::npos; },
                  waitLimit, "Enter reaching the page"));
    input->Click({300, 300}, Button3);
    EXPECT_TRUE(WaitForLine(*probe, "contextmenu"));
    // A menu on screen would take the Escape; the page getting it shows none came up.
    input->KeyTap(XK_Escape);
    EXPECT_TRUE(
        WaitUntil([&] { return site->Get("/probe/keys").body.find("\"Escape\"") != std::string::npos; },
                  waitLimit, "Escape reaching the page"));
    EXPECT_FALSE(PopupMenuShown());
}

TEST_F(X11WebTest, CookiesOfASignedInPlayerPersistIntoTheNextProcess) {
    const std::string login = site->Origin() + "/hsr/index.php";
    ASSERT_TRUE(OpenPage(login, "web-first"));
    // The document line alone does not show that the page is ready for input. The page's load
    // event, as recorded by the site, is waited for before anything is clicked.
    ASSERT_TRUE(
        WaitUntil([&] { return site->Get("/probe/load").body.find("/hsr/index.php") != std::string::npos; },
                  webLimit, "the login page's load event"));
    // The host window's corner is at (50, 50), and the name field is at (470, 190) within the
    // page.
    input->Click({50 + 470, 50 + 190});
    input->TypeText("keeper");
    input->KeyTap(XK_Return);
    ASSERT_TRUE(WaitUntil([&] { return Requests().find("\"session\":\"valid\"") != std::string::npos; },
                          webLimit, "a request with the new session cookie"))
        << Requests();
    recorder->Take("signed-in");
    // The first process has to end before the next one starts, so that the session can come from
    // the stored cookies alone.
    probe->Terminate();
    // Clears the record of requests. Otherwise the signed-out requests from before the login would
    // be found below and taken for the second process's.
    site->Post("/probe/reset", "{}");
    const std::string me = site->Origin() + "/api/me";
    ASSERT_TRUE(OpenPage(me, "web-second"));
    EXPECT_NE(Requests().find("\"path\":\"/api/me\""), std::string::npos) << Requests();
    EXPECT_EQ(Requests().find("\"session\":\"none\""), std::string::npos) << Requests();
    EXPECT_NE(Requests().find("\"session\":\"valid\""), std::string::npos) << Requests();
    probe->Terminate();

    ASSERT_TRUE(StartProbeUntil("web-data", {"webdata"}, "data done", webLimit));
    // The stored data may or may not include something besides the cookies, so either line is
    // accepted, but exactly one of them once.
    EXPECT_EQ(Count(*probe, "data localhost cookies 1 other 0") +
                  Count(*probe, "data localhost cookies 1 other 1"),
              1)
        << probe->Stdout();
    probe->Terminate();

    // The cleaner takes the cookies away: the next process is signed out.
    ASSERT_TRUE(StartProbeUntil("web-clean", {"webdata", "remove-cookies"}, "removed", webLimit));
    // After the removal no line may still report cookies, whatever the rest of it says.
    for (const std::string& line : Lines(probe->Stdout()))
        EXPECT_EQ(line.find("cookies 1"), std::string::npos) << line;
    probe->Terminate();
    site->Post("/probe/reset", "{}");
    ASSERT_TRUE(OpenPage(me, "web-third"));
    // The opposite of the second process's check: the same page is now requested without a
    // session, so the cookies were removed from storage and not just from the listing.
    EXPECT_NE(Requests().find("\"session\":\"none\""), std::string::npos) << Requests();
}

TEST_F(X11WebTest, AFailedLoadShowsTheErrorPageUnreportedAndItsRetriesFindTheSiteOnceItIsUp) {
    const int port = UnusedPort();
    const std::string page = "https://localhost:" + std::to_string(port) + "/test/static.html";
    // Started without OpenPage, whose wait for the loaded document could not succeed while nothing
    // answers on the port.
    probe = StartProbe("web-down", {"web", page});
    ASSERT_TRUE(probe);
    // The host's own navigation, then the first automatic try two seconds later.
    ASSERT_TRUE(WaitForLine(*probe, "before " + page, webLimit, 2));
    std::optional<Image> screen = recorder->Take("error page");
    ASSERT_TRUE(screen);
    // Four pixels inside the host window's corner at (50, 50), where the error page's background
    // must show.
    EXPECT_TRUE(Near(screen->PixelAt(54, 54), Rgb{20, 27, 36}, 3)) << "the error page's ink in the view";
    EXPECT_EQ(Count(*probe, "complete " + page), 0) << "the error page is no navigation of the host's";
    EXPECT_EQ(Count(*probe, "document " + page), 0) << probe->Stdout();

    DemoSiteOptions options;
    options.port = port;
    std::string error;
    // Started on the very port the failed address names, so the probe's next retry of that address
    // can succeed without any input from the test.
    std::optional<DemoSite> late = DemoSite::Start(options, error);
    ASSERT_TRUE(late) << error;
    EXPECT_TRUE(WaitForLine(*probe, "document " + page, webLimit));
    EXPECT_EQ(Count(*probe, "complete " + page), 1) << probe->Stdout();
    // Asks the late site, not the fixture's own, which runs on another port and has no part in
    // this test.
    EXPECT_NE(late->Get("/probe/requests").body.find("/test/static.html"), std::string::npos);
}

} // namespace
} // namespace desktop
