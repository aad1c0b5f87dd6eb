#pragma once

#include "x_display.h"
#include <sys/types.h>

#include <cstdint>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

namespace desktop {

struct Point {
    int x = 0;
    int y = 0;
    bool operator==(const Point&) const = default;
};

struct Rect {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    bool operator==(const Rect&) const = default;
    int Right() const { return x + width; }
    int Bottom() const { return y + height; }
    Point Center() const { return {x + width / 2, y + height / 2}; }
    bool Contains(Point p) const { return p.x >= x && p.y >= y && p.x < Right() && p.y < Bottom(); }
};

std::ostream& operator<<(std::ostream& out, const Point& point);
std::ostream& operator<<(std::ostream& out, const Rect& rect);

struct WindowIcon {
    int width = 0;
    int height = 0;
    std::vector<uint32_t> argb; // row by row, non-premultiplied 0xAARRGGBB
};

// Reads of the window tree and the window manager's properties, as a taskbar or pager sees them.
// Every call makes fresh round trips; a window that has gone answers as empty.

Window Root(::Display* display);
Rect ScreenRect(::Display* display);

// _NET_CLIENT_LIST as the window manager keeps it, in mapping order.
std::vector<Window> ClientList(::Display* display);
// Direct children of the root (frames, override-redirect windows, ...) bottom to top.
std::vector<Window> RootChildren(::Display* display);
// Client windows found by walking the tree: windows with WM_STATE below each root child.
std::vector<Window> TopLevelClients(::Display* display);
std::vector<Window> ClientsOfPid(::Display* display, pid_t pid);
std::optional<Window> FindClientByName(::Display* display, std::string_view utf8Name);

std::optional<pid_t> WindowPid(::Display* display, Window window);
// _NET_WM_NAME (UTF-8), or WM_NAME when the window has none.
std::string WindowName(::Display* display, Window window);
std::optional<std::string> WindowClass(::Display* display, Window window);
// Bits per pixel of the window's visual: 32 for one that blends with what is below under a compositor.
std::optional<int> WindowDepth(::Display* display, Window window);
// The window's area in root coordinates, without the window manager's frame.
std::optional<Rect> RootGeometry(::Display* display, Window window);
// The frame's area (the root child holding the window), as the user sees the window's outer edge.
std::optional<Rect> FrameGeometry(::Display* display, Window window);
bool Viewable(::Display* display, Window window);
bool Exists(::Display* display, Window window);

// Atom names, e.g. "_NET_WM_STATE_SKIP_TASKBAR", "_NET_WM_STATE_HIDDEN", "_NET_WM_STATE_FULLSCREEN".
std::vector<std::string> NetWmState(::Display* display, Window window);
bool HasNetWmState(::Display* display, Window window, std::string_view state);
// e.g. "_NET_WM_WINDOW_TYPE_NORMAL", "_NET_WM_WINDOW_TYPE_DIALOG".
std::vector<std::string> WindowTypes(::Display* display, Window window);
std::optional<Window> TransientFor(::Display* display, Window window);
std::vector<WindowIcon> NetWmIcons(::Display* display, Window window);
// ICCCM WM_STATE: NormalState (1), IconicState (3), or nothing for a withdrawn window.
std::optional<long> WmState(::Display* display, Window window);

std::optional<Rect> WorkArea(::Display* display);
std::optional<Window> ActiveWindow(::Display* display);
Window FocusedWindow(::Display* display);
// Whether the X input focus is on the window or on a window inside it (a toolkit's own focus window).
bool FocusWithin(::Display* display, Window window);

std::optional<Window> SelectionOwner(::Display* display, const char* selection);
// The tray's manager window (owner of _NET_SYSTEM_TRAY_S0), and the icons embedded in the tray: windows
// carrying _XEMBED_INFO that have been reparented away from the root.
std::optional<Window> TrayManager(::Display* display);
std::vector<Window> TrayIcons(::Display* display);

// Generic property reads, for what the helpers above do not cover.
std::vector<long> CardinalProperty(::Display* display, Window window, const char* property);
std::vector<Window> WindowProperty(::Display* display, Window window, const char* property);
std::vector<Atom> AtomProperty(::Display* display, Window window, const char* property);
std::optional<std::string> StringProperty(::Display* display, Window window, const char* property);

} // namespace desktop
