// The pure parts of a StatusNotifierItem: its icon's pixels as the protocol carries them, and the tray's
// calls read as the mouse messages the system's notification area sends.
#pragma once

#include "platform/contract/win_types.h"

#include <cairo.h>

#include <chrono>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace platform::x11 {

// ARGB32 in network byte order, alpha not premultiplied, rows without padding: the IconPixmap format. From a
// cairo ARGB32 surface (native byte order, premultiplied); empty for any other surface.
std::vector<std::uint8_t> StatusItemPixels(cairo_surface_t* surface);

// Activate is the left double-click that toggles the game window; ContextMenu the right-button release that
// opens the menu. 0 for a call the system has no message for.
UINT MouseMessageForCall(std::string_view method);

// Whether icons are status-notifier items: while a watcher is there, unless it says no host shows items and
// an XEmbed tray would (a host not heard of yet counts as there, so that an icon does not pass through the
// XEmbed tray at every start).
bool UseStatusItems(bool watcher, std::optional<bool> host, bool xembedTray);

// Hosts activate on every left click, so a player's double-click arrives as two Activate calls: the second
// within the double-click time belongs to the first and toggles nothing.
class ActivatePairing {
public:
    using Clock = std::chrono::steady_clock;
    // Whether this Activate is a new one, to be reported.
    bool Take(Clock::time_point now, std::chrono::milliseconds doubleClickTime);

private:
    std::optional<Clock::time_point> reported;
};

} // namespace platform::x11
