/*
 * Reads the state of an X desktop through Xlib so that tests can find windows and check their
 * titles, geometry, focus, icons and tray docking. Property readers build on one raw fetch, which
 * typed helpers turn into numbers, window ids, atoms or bytes, and the named queries pick out the
 * property they need. Tree queries walk parents or children from a given window. Nothing is
 * cached: every call asks the server again, so two calls in a row may see different desktops. A
 * failed lookup mostly comes back as an empty optional or list.
 */
#include "x_windows.h"

#include "x_display.h"

#include <X11/Xatom.h>
#include <X11/Xutil.h>

#include <algorithm>
#include <functional>

namespace desktop {
namespace {

// A property as Xlib returned it. The defaults stand for an absent property: type None, and format
// 0, which matches neither the 32 nor the 8 that the typed readers require.
struct RawProperty {
    Atom type = None;
    int format = 0;
    unsigned long count = 0;
    XPtr<unsigned char> data;
};

// Fetches the whole property in one request. The length limit is counted in 32-bit units, so
// 0x4000000 allows 256 MiB, room enough for large icon sets.
RawProperty ReadProperty(::Display* display, Window window, const char* property,
                         Atom type = AnyPropertyType) {
    RawProperty raw;
    unsigned long remaining = 0;
    unsigned char* data = nullptr;
    Status status = XGetWindowProperty(display, window, InternAtom(display, property), 0, 0x4000000, False,
                                       type, &raw.type, &raw.format, &raw.count, &remaining, &data);
    // Ownership is taken before the checks, so the early return below releases the buffer too.
    raw.data.reset(data);
    if (status != Success || raw.type == None) {
        return {};
    }
    return raw;
}

// Direct children in stacking order, bottom first, as XQueryTree gives them. A failed query looks
// the same as a window without children.
std::vector<Window> Children(::Display* display, Window window) {
    Window root = None;
    Window parent = None;
    Window* children = nullptr;
    unsigned int count = 0;
    if (XQueryTree(display, window, &root, &parent, &children, &count) == 0) {
        return {};
    }
    XPtr<Window> owned(children);
    return std::vector<Window>(children, children + count);
}

// Empty only when the query fails. The root window has no parent and yields a set optional holding
// None, so callers that climb the tree must stop at the root or test for None.
std::optional<Window> Parent(::Display* display, Window window) {
    Window root = None;
    Window parent = None;
    Window* children = nullptr;
    unsigned int count = 0;
    if (XQueryTree(display, window, &root, &parent, &children, &count) == 0) {
        return std::nullopt;
    }
    XPtr<Window> owned(children);
    return parent;
}

// A property that exists with no items still counts, since its type is set.
bool HasProperty(::Display* display, Window window, const char* property) {
    return ReadProperty(display, window, property).type != None;
}

// The first window below `window` (itself included) that carries WM_STATE, breadth first as xprop does.
std::optional<Window> ClientBelow(::Display* display, Window window) {
    // Holds one depth of the tree at a time, so a client near the top wins over one nested deeper,
    // whichever branch it is in.
    std::vector<Window> level{window};
    while (!level.empty()) {
        std::vector<Window> next;
        for (Window candidate : level) {
            if (HasProperty(display, candidate, "WM_STATE")) {
                return candidate;
            }
            for (Window child : Children(display, candidate)) {
                next.push_back(child);
            }
        }
        level = std::move(next);
    }
    return std::nullopt;
}

// Visits a window before its descendants and asks for its children only after the visit, depth
// first.
void ForEachWindow(::Display* display, Window window, const std::function<void(Window)>& visit) {
    visit(window);
    for (Window child : Children(display, window)) {
        ForEachWindow(display, child, visit);
    }
}

} // namespace

std::ostream& operator<<(std::ostream& out, const Point& point) {
    return out << "(" << point.x << ", " << point.y << ")";
}

// X geometry notation: a rect at (0, 32) of 1280 by 768 prints as 1280x768+0+32.
std::ostream& operator<<(std::ostream& out, const Rect& rect) {
    return out << rect.width << "x" << rect.height << "+" << rect.x << "+" << rect.y;
}

Window Root(::Display* display) {
    return DefaultRootWindow(display);
}

Rect ScreenRect(::Display* display) {
    int screen = DefaultScreen(display);
    return {0, 0, DisplayWidth(display, screen), DisplayHeight(display, screen)};
}

// Checks the item size but not the property's type, which lets the window, atom and WM_STATE
// readers share it. An absent property and one of another format both give an empty list.
std::vector<long> CardinalProperty(::Display* display, Window window, const char* property) {
    RawProperty raw = ReadProperty(display, window, property);
    if (raw.format != 32) {
        return {};
    }
    // Xlib hands 32-bit items to clients as longs.
    auto* items = reinterpret_cast<long*>(raw.data.get());
    return std::vector<long>(items, items + raw.count);
}

std::vector<Window> WindowProperty(::Display* display, Window window, const char* property) {
    std::vector<Window> windows;
    for (long item : CardinalProperty(display, window, property)) {
        windows.push_back(static_cast<Window>(static_cast<unsigned long>(item)));
    }
    return windows;
}

std::vector<Atom> AtomProperty(::Display* display, Window window, const char* property) {
    std::vector<Atom> atoms;
    for (long item : CardinalProperty(display, window, property)) {
        atoms.push_back(static_cast<Atom>(static_cast<unsigned long>(item)));
    }
    return atoms;
}

// Returns the bytes unconverted, in whatever encoding the property uses. The explicit length keeps
// embedded NULs.
std::optional<std::string> StringProperty(::Display* display, Window window, const char* property) {
    RawProperty raw = ReadProperty(display, window, property);
    if (raw.format != 8) {
        return std::nullopt;
    }
    return std::string(reinterpret_cast<char*>(raw.data.get()), raw.count);
}

std::vector<Window> ClientList(::Display* display) {
    return WindowProperty(display, Root(display), "_NET_CLIENT_LIST");
}

std::vector<Window> RootChildren(::Display* display) {
    return Children(display, Root(display));
}

// Finds clients by walking the tree instead of asking the window manager, so it also works where
// _NET_CLIENT_LIST is absent. Each child of the root contributes one client at most, the frame's
// contents or the child itself.
std::vector<Window> TopLevelClients(::Display* display) {
    std::vector<Window> clients;
    for (Window child : RootChildren(display)) {
        if (auto client = ClientBelow(display, child)) {
            clients.push_back(*client);
        }
    }
    return clients;
}

// Listed clients come first, then those found only by the tree walk, without duplicates. Windows
// that carry no _NET_WM_PID never match.
std::vector<Window> ClientsOfPid(::Display* display, pid_t pid) {
    std::vector<Window> candidates = ClientList(display);
    for (Window window : TopLevelClients(display)) {
        if (std::find(candidates.begin(), candidates.end(), window) == candidates.end()) {
            candidates.push_back(window);
        }
    }
    std::vector<Window> matching;
    for (Window window : candidates) {
        if (WindowPid(display, window) == pid) {
            matching.push_back(window);
        }
    }
    return matching;
}

// Duplicates between the two lists do no harm here, as the first match is returned. The title must
// match in full, byte for byte.
std::optional<Window> FindClientByName(::Display* display, std::string_view utf8Name) {
    std::vector<Window> candidates = ClientList(display);
    std::vector<Window> walked = TopLevelClients(display);
    candidates.insert(candidates.end(), walked.begin(), walked.end());
    for (Window window : candidates) {
        if (WindowName(display, window) == utf8Name) {
            return window;
        }
    }
    return std::nullopt;
}

std::optional<pid_t> WindowPid(::Display* display, Window window) {
    std::vector<long> pid = CardinalProperty(display, window, "_NET_WM_PID");
    if (pid.empty()) {
        return std::nullopt;
    }
    return static_cast<pid_t>(pid.front());
}

// WM_NAME is used only when _NET_WM_NAME is missing or not made of bytes; an empty _NET_WM_NAME is
// returned as it is. A window with neither gives an empty string.
std::string WindowName(::Display* display, Window window) {
    if (auto name = StringProperty(display, window, "_NET_WM_NAME")) {
        return *name;
    }
    return StringProperty(display, window, "WM_NAME").value_or("");
}

// Holds the instance and class names, each ended by a NUL, so "app" and "App" arrive as one string
// of 8 bytes.
std::optional<std::string> WindowClass(::Display* display, Window window) {
    return StringProperty(display, window, "WM_CLASS");
}

std::optional<int> WindowDepth(::Display* display, Window window) {
    XWindowAttributes attributes;
    if (XGetWindowAttributes(display, window, &attributes) == 0)
        return std::nullopt;
    return attributes.depth;
}

// Position and size of the window's inside, without its border, in root coordinates.
std::optional<Rect> RootGeometry(::Display* display, Window window) {
    XWindowAttributes attributes;
    if (XGetWindowAttributes(display, window, &attributes) == 0) {
        return std::nullopt;
    }
    int x = 0;
    int y = 0;
    Window child = None;
    // The attributes' own x and y are relative to the parent, which is a frame once a window
    // manager has reparented the window, so the origin is translated to the root instead.
    if (!XTranslateCoordinates(display, window, attributes.root, 0, 0, &x, &y, &child)) {
        return std::nullopt;
    }
    return Rect{x, y, attributes.width, attributes.height};
}

// Climbs to the ancestor directly below the root, which is the window manager's frame, or the
// window itself when nothing has reparented it.
std::optional<Rect> FrameGeometry(::Display* display, Window window) {
    Window root = Root(display);
    Window frame = window;
    while (true) {
        auto parent = Parent(display, frame);
        if (!parent) {
            return std::nullopt;
        }
        if (*parent == root) {
            break;
        }
        frame = *parent;
    }
    // The frame's parent is the root, so its x and y are already root coordinates and need no
    // translation. They mark the border's outer corner, while width excludes the border: 800 wide
    // with a border of 2 gives 804.
    XWindowAttributes attributes;
    if (XGetWindowAttributes(display, frame, &attributes) == 0) {
        return std::nullopt;
    }
    // The frame's border counts as part of what the user sees.
    return Rect{attributes.x, attributes.y, attributes.width + 2 * attributes.border_width,
                attributes.height + 2 * attributes.border_width};
}

// Stricter than being mapped: a mapped window with an unmapped ancestor is not viewable.
bool Viewable(::Display* display, Window window) {
    XWindowAttributes attributes;
    return XGetWindowAttributes(display, window, &attributes) != 0 && attributes.map_state == IsViewable;
}

bool Exists(::Display* display, Window window) {
    XWindowAttributes attributes;
    return XGetWindowAttributes(display, window, &attributes) != 0;
}

std::vector<std::string> NetWmState(::Display* display, Window window) {
    std::vector<std::string> names;
    for (Atom atom : AtomProperty(display, window, "_NET_WM_STATE")) {
        names.push_back(AtomName(display, atom));
    }
    return names;
}

bool HasNetWmState(::Display* display, Window window, std::string_view state) {
    std::vector<std::string> states = NetWmState(display, window);
    return std::find(states.begin(), states.end(), state) != states.end();
}

std::vector<std::string> WindowTypes(::Display* display, Window window) {
    std::vector<std::string> names;
    for (Atom atom : AtomProperty(display, window, "_NET_WM_WINDOW_TYPE")) {
        names.push_back(AtomName(display, atom));
    }
    return names;
}

std::optional<Window> TransientFor(::Display* display, Window window) {
    Window owner = None;
    if (XGetTransientForHint(display, window, &owner) == 0 || owner == None) {
        return std::nullopt;
    }
    return owner;
}

// The property packs icons one after another as width, height, then width x height ARGB pixels in
// rows. The items 2, 1, a, b, 1, 1, c give a 2x1 icon from a and b, then a 1x1 icon from c.
std::vector<WindowIcon> NetWmIcons(::Display* display, Window window) {
    std::vector<long> items = CardinalProperty(display, window, "_NET_WM_ICON");
    std::vector<WindowIcon> icons;
    size_t at = 0;
    while (at + 2 <= items.size()) {
        WindowIcon icon;
        icon.width = static_cast<int>(items[at]);
        icon.height = static_cast<int>(items[at + 1]);
        size_t pixels = static_cast<size_t>(icon.width) * static_cast<size_t>(icon.height);
        at += 2;
        // A size that is not positive, or pixels running past the end, stops the parse, because
        // the start of the next icon can no longer be known. Icons already read are kept.
        if (icon.width <= 0 || icon.height <= 0 || at + pixels > items.size()) {
            break;
        }
        for (size_t i = 0; i < pixels; ++i) {
            // Where long has 64 bits, the cast keeps the low 32, which hold the pixel.
            icon.argb.push_back(static_cast<uint32_t>(items[at + i]));
        }
        at += pixels;
        icons.push_back(std::move(icon));
    }
    return icons;
}

// The first item is the state, such as NormalState (1) or IconicState (3).
std::optional<long> WmState(::Display* display, Window window) {
    std::vector<long> state = CardinalProperty(display, window, "WM_STATE");
    if (state.empty()) {
        return std::nullopt;
    }
    return state.front();
}

// The property holds four numbers per virtual desktop; only the first desktop's are used. With 0,
// 0, 1280, 768 the result is 1280x768+0+0.
std::optional<Rect> WorkArea(::Display* display) {
    std::vector<long> area = CardinalProperty(display, Root(display), "_NET_WORKAREA");
    if (area.size() < 4) {
        return std::nullopt;
    }
    return Rect{static_cast<int>(area[0]), static_cast<int>(area[1]), static_cast<int>(area[2]),
                static_cast<int>(area[3])};
}

std::optional<Window> ActiveWindow(::Display* display) {
    std::vector<Window> active = WindowProperty(display, Root(display), "_NET_ACTIVE_WINDOW");
    // A window manager may report no active window either by leaving the property out or by
    // setting it to None.
    if (active.empty() || active.front() == None) {
        return std::nullopt;
    }
    return active.front();
}

Window FocusedWindow(::Display* display) {
    Window focus = None;
    int revert = 0;
    XGetInputFocus(display, &focus, &revert);
    return focus;
}

// Toolkits may put the focus on a child window, so this climbs from the focused window and
// succeeds on reaching the given one. Reaching the root, None or a failed query ends the climb
// with false.
bool FocusWithin(::Display* display, Window window) {
    const Window root = Root(display);
    for (std::optional<Window> at = FocusedWindow(display); at && *at != None && *at != root;
         at = Parent(display, *at))
        if (*at == window)
            return true;
    return false;
}

std::optional<Window> SelectionOwner(::Display* display, const char* selection) {
    Window owner = XGetSelectionOwner(display, InternAtom(display, selection));
    if (owner == None) {
        return std::nullopt;
    }
    return owner;
}

// The tray of screen 0 is whoever owns this selection; empty means no tray is running.
std::optional<Window> TrayManager(::Display* display) {
    return SelectionOwner(display, "_NET_SYSTEM_TRAY_S0");
}

std::vector<Window> TrayIcons(::Display* display) {
    Window root = Root(display);
    std::vector<Window> icons;
    // An icon counts once it is embedded in another window. One that still sits directly under the
    // root has not been docked and is left out.
    ForEachWindow(display, root, [&](Window window) {
        if (window != root && HasProperty(display, window, "_XEMBED_INFO") &&
            Parent(display, window) != root) {
            icons.push_back(window);
        }
    });
    return icons;
}

} // namespace desktop
