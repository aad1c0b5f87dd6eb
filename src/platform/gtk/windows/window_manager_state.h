// What the window manager did to a shown launcher window without being asked: minimised or restored it.
// Its unmaps and maps arrive in the order it acted; its state properties are read as they are now.
#pragma once

#include <gdk/gdk.h>

#include <optional>

namespace platform::x11 {

enum class WindowManagerEvent { Unmapped, Mapped, StateChanged };

// The window manager's view of the window as read now.
struct WindowManagerState {
    bool iconic = false; // WM_STATE Iconic or _NET_WM_STATE_HIDDEN
    bool mapped = false;
};

// Whether the window is minimised after the event, or nothing when the event says nothing about it. An unmap
// is a minimise even if the window is normal and mapped again by now: the restore's map follows it. An unmap
// that leaves a normal window unmapped (another desktop shown) is none.
std::optional<bool> IconicAfter(WindowManagerEvent event, const WindowManagerState& now);

WindowManagerState ReadWindowManagerState(GdkWindow* window);

} // namespace platform::x11
