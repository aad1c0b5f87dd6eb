// System-wide hot keys: passive key grabs on the root window, whatever client has the focus.
#pragma once

#include "platform/contract/display_reports.h"
#include "platform/contract/win_types.h"

#include <gdk/gdk.h>

#include <set>
#include <utility>

namespace platform::x11 {

class HotKeys {
public:
    HotKeys();
    ~HotKeys();
    HotKeys(const HotKeys&) = delete;
    HotKeys& operator=(const HotKeys&) = delete;

    // False when the key has no key code here or another client holds any of its grabs; nothing stays
    // grabbed.
    bool Grab(UINT modifiers, UINT virtualKey);
    bool Ungrab(UINT modifiers, UINT virtualKey);
    // Where pressed keys are reported; none while no platform runs.
    void Connect(DisplayReports* to) { reports = to; }

private:
    static GdkFilterReturn FilterRoot(GdkXEvent* xEvent, GdkEvent* event, gpointer self);
    GdkFilterReturn OnRootEvent(const void* xEvent);
    unsigned NumLockMask() const;

    std::set<std::pair<UINT, UINT>> grabbed;
    DisplayReports* reports = nullptr;
};

} // namespace platform::x11
