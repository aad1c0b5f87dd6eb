/*
 * Holds hot keys as X key grabs on the root window and reports their presses. Grab and Ungrab work
 * on pairs of modifiers and virtual key, kept in `grabbed`, and translate them to X key codes and
 * masks for the server. Key events come back through a GDK filter on the root window, where
 * OnRootEvent translates them into such a pair and looks it up. GDK's default display must be open
 * for the object's whole life.
 */
#include "platform/gtk/shell/hot_keys.h"

#include "platform/gtk/windows/key_codes.h"
#include "platform/model/input.h"

#include <gdk/gdkx.h>

#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/keysym.h>

#include <array>

namespace platform::x11 {

namespace {

::Display* XDisplay() {
    return GDK_DISPLAY_XDISPLAY(gdk_display_get_default());
}
Window XRoot() {
    return GDK_WINDOW_XID(gdk_get_default_root_window());
}

// A grab matches exact modifiers, so each key is grabbed once per state of Caps Lock and Num Lock: the key
// then fires whatever the player's lock keys show.
std::array<unsigned, 4> LockCombinations(unsigned numLock) {
    // With Num Lock on Mod2 the masks are 0, 2, 16 and 18.
    return {0u, unsigned(LockMask), numLock, unsigned(LockMask) | numLock};
}

struct GrabbedKey {
    KeyCode code = 0;
    unsigned modifiers = 0;
};

// A key code of 0 means that the key has no X symbol, or that the keyboard mapping has no key for
// it.
GrabbedKey KeyFor(UINT modifiers, UINT virtualKey) {
    const unsigned long keySym = KeySymFromVirtualKey(virtualKey);
    if (keySym == NoSymbol)
        return {};
    return {XKeysymToKeycode(XDisplay(), keySym), XModifiersFromHotKey(modifiers)};
}

void UngrabAll(const GrabbedKey& key, unsigned numLock) {
    for (unsigned locks : LockCombinations(numLock))
        XUngrabKey(XDisplay(), key.code, key.modifiers | locks, XRoot());
}

} // namespace

HotKeys::HotKeys() {
    gdk_window_add_filter(gdk_get_default_root_window(), &HotKeys::FilterRoot, this);
}

HotKeys::~HotKeys() {
    gdk_window_remove_filter(gdk_get_default_root_window(), &HotKeys::FilterRoot, this);
    for (const auto& [modifiers, virtualKey] : grabbed)
        UngrabAll(KeyFor(modifiers, virtualKey), NumLockMask());
    // Xlib only queues the ungrabs; this sends them to the server.
    XFlush(XDisplay());
}

// Finds which modifier bit Num Lock has on this keyboard. The map has eight rows of max_keypermod
// key codes, one row for each modifier bit: found in row 4, Num Lock gives 1 << 4, which is
// Mod2Mask. That is also the fallback when it is in no row.
unsigned HotKeys::NumLockMask() const {
    ::Display* display = XDisplay();
    const KeyCode numLock = XKeysymToKeycode(display, XK_Num_Lock);
    unsigned mask = Mod2Mask;
    if (XModifierKeymap* map = XGetModifierMapping(display)) {
        for (int modifier = 0; modifier < 8; ++modifier)
            for (int index = 0; index < map->max_keypermod; ++index)
                if (numLock && map->modifiermap[modifier * map->max_keypermod + index] == numLock)
                    mask = 1u << modifier;
        XFreeModifiermap(map);
    }
    return mask;
}

bool HotKeys::Grab(UINT modifiers, UINT virtualKey) {
    if (grabbed.count({modifiers, virtualKey}))
        return false;
    const GrabbedKey key = KeyFor(modifiers, virtualKey);
    if (!key.code)
        return false;
    const unsigned numLock = NumLockMask();
    GdkDisplay* display = gdk_display_get_default();
    // Another client's grab answers BadAccess; the trap syncs and reports it.
    gdk_x11_display_error_trap_push(display);
    // The False (owner_events) has presses reported on the root window even while a window of this
    // program has the focus; OnRootEvent relies on that.
    for (unsigned locks : LockCombinations(numLock))
        XGrabKey(XDisplay(), key.code, key.modifiers | locks, XRoot(), False, GrabModeAsync, GrabModeAsync);
    if (gdk_x11_display_error_trap_pop(display) != 0) {
        gdk_x11_display_error_trap_push(display);
        // Some of the four grabs may have succeeded, so all are released. Releasing one that is
        // not held does nothing.
        UngrabAll(key, numLock);
        gdk_x11_display_error_trap_pop_ignored(display);
        return false;
    }
    grabbed.insert({modifiers, virtualKey});
    return true;
}

bool HotKeys::Ungrab(UINT modifiers, UINT virtualKey) {
    if (!grabbed.erase({modifiers, virtualKey}))
        return false;
    GdkDisplay* display = gdk_display_get_default();
    gdk_x11_display_error_trap_push(display);
    UngrabAll(KeyFor(modifiers, virtualKey), NumLockMask());
    gdk_x11_display_error_trap_pop_ignored(display);
    return true;
}

GdkFilterReturn HotKeys::FilterRoot(GdkXEvent* xEvent, GdkEvent*, gpointer self) {
    return static_cast<HotKeys*>(self)->OnRootEvent(xEvent);
}

GdkFilterReturn HotKeys::OnRootEvent(const void* xEvent) {
    const auto* event = static_cast<const XEvent*>(xEvent);
    if (event->type != KeyPress && event->type != KeyRelease)
        return GDK_FILTER_CONTINUE;
    if (event->xkey.window != XRoot())
        return GDK_FILTER_CONTINUE;
    // The release belongs to a grabbed key as well: it is kept from GTK but not reported.
    if (event->type == KeyRelease)
        return GDK_FILTER_REMOVE;
    // Group 0, level 0 is the key's plain symbol whatever modifiers are down: Shift+1 is looked up
    // as 1 on a US layout, not as an exclamation mark.
    const KeySym keySym = XkbKeycodeToKeysym(XDisplay(), KeyCode(event->xkey.keycode), 0, 0);
    const UINT virtualKey = VirtualKeyFromKeySym(keySym);
    const UINT modifiers = HotKeyModifiersFromX(event->xkey.state);
    if (virtualKey && grabbed.count({modifiers, virtualKey}) && reports)
        reports->HotKeyPressed(modifiers, virtualKey);
    return GDK_FILTER_REMOVE;
}

} // namespace platform::x11
