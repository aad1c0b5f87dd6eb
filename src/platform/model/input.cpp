/*
 * Turns the display's reports into window messages, using the input state kept in the current
 * model. Pointer reports are converted to screen coordinates, given to the capture window or else
 * to the one found by hit testing, and delivered in that window's own coordinates. Mouse and key
 * messages are dispatched at once, while hover, leave and hot-key notices are posted and arrive
 * later. Handlers may destroy windows or change this state in the middle of a report, so handles
 * are checked again after a send, and ForgetInputState clears what refers to a window that goes.
 */
#include "platform/model/input.h"

#include "platform/model/input_state.h"
#include "platform/model/message_loop.h"
#include "platform/model/model.h"
#include "platform/model/window_system.h"

#include <glib.h>

#include <cstdlib>
#include <utility>

namespace platform {

namespace {

InputState& State() {
    return Model::Current().input;
}

// A window at (100, 50) sees screen point (130, 70) as (30, 20).
POINT ToClient(HWND window, POINT screen) {
    RECT rect = Windows().WindowRect(window);
    return {screen.x - rect.left, screen.y - rect.top};
}

// Searches depth first, the last child before the earlier ones, and asks a window only when none
// of its children took the point. Null means hidden, disabled, outside or transparent, and the
// caller then tries the next sibling and finally the parent. The hit code is written just for the
// window that is returned.
HWND FindTarget(HWND window, POINT screen, LRESULT* hitTest) {
    WindowRecord* record = Windows().Find(window);
    if (!record || !record->Visible() || (record->style & WS_DISABLED))
        return nullptr;
    if (!Windows().WindowRect(window).Contains(screen))
        return nullptr;
    // Asking a window may destroy windows, this one too: the children are walked from a copy.
    const std::vector<HWND> children = record->children;
    for (auto child = children.rbegin(); child != children.rend(); ++child)
        if (HWND found = FindTarget(*child, screen, hitTest))
            return found;
    // A child's answer may have destroyed this window.
    if (!Windows().IsWindow(window))
        return nullptr;
    LRESULT hit = Windows().Send(window, WM_NCHITTEST, 0, MAKELPARAM(screen.x, screen.y));
    if (hit == HTTRANSPARENT)
        return nullptr;
    if (hitTest)
        *hitTest = hit;
    return window;
}

void CancelHover() {
    if (State().hoverSource) {
        g_source_remove(State().hoverSource);
        State().hoverSource = 0;
    }
}

gboolean HoverElapsed(gpointer) {
    InputState& state = State();
    // Returning G_SOURCE_REMOVE ends this source, so its id is forgotten first; CancelHover would
    // otherwise try to remove a source that no longer exists.
    state.hoverSource = 0;
    if (state.tracked && (state.trackFlags & TME_HOVER)) {
        // One request gives one hover; the window must call TrackMouse again for another.
        state.trackFlags &= ~TME_HOVER;
        PostMessageToWindow(state.tracked, WM_MOUSEHOVER, 0, 0);
    }
    return G_SOURCE_REMOVE;
}

void RestartHover() {
    CancelHover();
    InputState& state = State();
    if (state.tracked && (state.trackFlags & TME_HOVER))
        state.hoverSource = g_timeout_add(state.hoverMilliseconds, HoverElapsed, nullptr);
}

void LeaveTracked() {
    InputState& state = State();
    if (!state.tracked)
        return;
    // Tracking is cleared before the notice is posted, so a single request yields at most one
    // WM_MOUSELEAVE.
    HWND left = state.tracked;
    const bool wantsLeave = state.trackFlags & TME_LEAVE;
    state.tracked = nullptr;
    state.trackFlags = 0;
    CancelHover();
    if (wantsLeave)
        PostMessageToWindow(left, WM_MOUSELEAVE, 0, 0);
}

void SendSetCursor(HWND target, LRESULT hit, UINT mouseMessage) {
    Windows().Send(target, WM_SETCURSOR, WPARAM(target), MAKELPARAM(int(hit), int(mouseMessage)));
}

void Deliver(HWND target, UINT message, POINT screen, WPARAM keys) {
    POINT client = ToClient(target, screen);
    MSG msg{target, message, keys, MAKELPARAM(client.x, client.y)};
    // Going through DispatchQueued gives the pre-translation hook its look at mouse input too.
    DispatchQueued(msg);
}

} // namespace

InputState::~InputState() {
    // A wait left running would call HoverElapsed after this state is gone.
    if (hoverSource)
        g_source_remove(hoverSource);
}

POINT LastPointerPosition() {
    return State().lastPointer;
}

void DisplayReports::PointerMoved(HWND topLevel, POINT point) {
    InputState& state = State();
    const POINT screen = Windows().ClientToScreen(topLevel, point);
    state.lastPointer = screen;
    // Capture skips the hit test, so a captured pointer counts as in the client area wherever it
    // is.
    LRESULT hit = HTCLIENT;
    HWND target = state.capture ? state.capture : FindTarget(topLevel, screen, &hit);
    if (state.tracked && state.tracked != target)
        LeaveTracked();
    state.lastUnderPointer = target;
    if (!target)
        return;
    SendSetCursor(target, hit, WM_MOUSEMOVE);
    // The WM_SETCURSOR handler may have destroyed the target.
    if (!Windows().IsWindow(target))
        return;
    // Each move starts the wait afresh, so a hover means the pointer rested for the whole time.
    if (state.tracked == target)
        RestartHover();
    Deliver(target, WM_MOUSEMOVE, screen, 0);
}

void DisplayReports::PointerLeft(HWND) {
    // A window with capture still gets the mouse outside its bounds, so tracking goes on until the
    // capture ends.
    if (!State().capture)
        LeaveTracked();
    State().lastUnderPointer = nullptr;
}

void DisplayReports::ButtonPressed(HWND topLevel, POINT point, MouseButton button, std::uint32_t time) {
    InputState& state = State();
    const POINT screen = Windows().ClientToScreen(topLevel, point);
    state.lastPointer = screen;
    LRESULT hit = HTCLIENT;
    HWND target = state.capture ? state.capture : FindTarget(topLevel, screen, &hit);
    if (!target)
        return;
    // Outside the client area a left press is sent with the hit code and screen coordinates, and a
    // right press is dropped. Neither takes part in double-click pairing.
    if (hit != HTCLIENT) {
        if (button == MouseButton::Left)
            Windows().Send(target, WM_NCLBUTTONDOWN, WPARAM(hit), MAKELPARAM(screen.x, screen.y));
        return;
    }
    // ClickPairing knows only time and place, so a change of window or button is caught here: a
    // left press followed by a right one at the same spot stays two single presses.
    if (state.lastClickWindow != target || state.lastClickButton != button)
        state.clicks.Reset();
    state.lastClickWindow = target;
    state.lastClickButton = button;
    const bool isDouble = state.clicks.Press(time, screen, CurrentDisplay().Shell().DoubleClick());
    // A paired right press is still delivered as a plain WM_RBUTTONDOWN.
    UINT message =
        button == MouseButton::Left ? (isDouble ? WM_LBUTTONDBLCLK : WM_LBUTTONDOWN) : WM_RBUTTONDOWN;
    Deliver(target, message, screen, button == MouseButton::Left ? 1 : 2);
}

void DisplayReports::ButtonReleased(HWND topLevel, POINT point, MouseButton button) {
    InputState& state = State();
    const POINT screen = Windows().ClientToScreen(topLevel, point);
    HWND target = state.capture ? state.capture : FindTarget(topLevel, screen, nullptr);
    if (!target)
        return;
    Deliver(target, button == MouseButton::Left ? WM_LBUTTONUP : WM_RBUTTONUP, screen, 0);
}

void DisplayReports::KeyPressed(HWND topLevel, UINT virtualKey) {
    HWND focus = State().focus;
    // The focus counts only inside the window that reported the key; otherwise the top-level
    // window gets it.
    HWND target = focus && Windows().TopLevelOf(focus) == topLevel ? focus : topLevel;
    MSG msg{target, WM_KEYDOWN, virtualKey, 0};
    DispatchQueued(msg);
}

void DisplayReports::HotKeyPressed(UINT modifiers, UINT virtualKey) {
    // Posting keeps handlers from running during the walk, where registering or dropping a hot key
    // would change the map.
    for (const auto& [key, hotKey] : State().hotKeys)
        if (hotKey.modifiers == modifiers && hotKey.virtualKey == virtualKey)
            PostMessageToWindow(key.first, WM_HOTKEY, WPARAM(key.second),
                                MAKELPARAM(int(modifiers), int(virtualKey)));
}

namespace {

// The first key of the run that stays in the program's windows tells the window that registered it.
void KeptInOwnWindows(InputState::HotKey& hotKey, HWND window) {
    hotKey.ownWindowsOnly = true;
    if (std::exchange(State().toldOwnWindowsOnly, true))
        return;
    PostMessageToWindow(window, WM_HOTKEY_IN_OWN_WINDOWS, 0, 0);
}

} // namespace

// Takes the desktop's later answer to a grab. Held and Asked leave the entry as it is; a refusal
// removes it, so HotKeyHeld turns false before the window hears of it. The search stops at the
// first match because RegisterHotKeyFor lets a combination in only once.
void DisplayReports::HotKeyAnswered(UINT modifiers, UINT virtualKey, HotKeyGrab answer) {
    if (answer == HotKeyGrab::Held || answer == HotKeyGrab::Asked)
        return;
    auto& hotKeys = State().hotKeys;
    for (auto it = hotKeys.begin(); it != hotKeys.end(); ++it)
        if (it->second.modifiers == modifiers && it->second.virtualKey == virtualKey) {
            // Copied, because erasing the entry destroys its key.
            const auto [window, id] = it->first;
            if (answer == HotKeyGrab::OnlyInOwnWindows) {
                KeptInOwnWindows(it->second, window);
                return;
            }
            hotKeys.erase(it);
            PostMessageToWindow(window, WM_HOTKEY_REFUSED, WPARAM(id), 0);
            return;
        }
}

// True tells the caller that the key was used as a hot key. Combinations without the own-windows
// mark are left alone here.
bool DisplayReports::OwnWindowHotKey(UINT modifiers, UINT virtualKey) {
    for (const auto& [key, hotKey] : State().hotKeys)
        if (hotKey.ownWindowsOnly && hotKey.modifiers == modifiers && hotKey.virtualKey == virtualKey) {
            HotKeyPressed(modifiers, virtualKey);
            return true;
        }
    return false;
}

HWND SetCaptureWindow(HWND window) {
    HWND previous = State().capture;
    State().capture = window;
    return previous;
}

void ReleaseCaptureWindow() {
    State().capture = nullptr;
}

HWND SetFocusWindow(HWND window) {
    HWND previous = State().focus;
    // Setting the same focus again sends no messages.
    if (previous == window)
        return previous;
    // Stored before the messages go out, so a handler that calls FocusWindow sees the new window.
    // The handlers may destroy either window, hence the IsWindow checks around each send.
    State().focus = window;
    // Each top-level window remembers which of its controls had the keyboard, for when it is active again.
    if (HWND topLevel = Windows().TopLevelOf(window); topLevel && topLevel != window)
        Windows().Find(topLevel)->lastFocus = window;
    if (previous && Windows().IsWindow(previous))
        Windows().Send(previous, WM_KILLFOCUS, WPARAM(window), 0);
    if (window && Windows().IsWindow(window))
        Windows().Send(window, WM_SETFOCUS, WPARAM(previous), 0);
    return previous;
}

HWND FocusWindow() {
    return State().focus;
}

bool TrackMouse(HWND window, DWORD flags, UINT hoverMilliseconds) {
    if (!Windows().IsWindow(window))
        return false;
    InputState& state = State();
    // Another window's tracking ends with its leave notice; a repeated request from the same
    // window just replaces the flags and restarts the wait.
    if (state.tracked && state.tracked != window)
        LeaveTracked();
    state.tracked = window;
    state.trackFlags = flags;
    state.hoverMilliseconds = hoverMilliseconds;
    RestartHover();
    return true;
}

bool RegisterHotKeyFor(HWND window, int id, UINT modifiers, UINT virtualKey) {
    InputState& state = State();
    // An id is unique within its window, and a combination across all windows. Both are checked
    // before the desktop is asked, so a rejected call leaves no grab behind.
    if (!Windows().IsWindow(window) || state.hotKeys.count({window, id}))
        return false;
    for (const auto& [key, hotKey] : state.hotKeys)
        if (hotKey.modifiers == modifiers && hotKey.virtualKey == virtualKey)
            return false;
    const HotKeyGrab grab = CurrentDisplay().Shell().GrabHotKey(modifiers, virtualKey);
    if (grab == HotKeyGrab::Refused)
        return false;
    // A grab that is still only Asked is stored like a held one, and HotKeyAnswered settles it
    // later.
    InputState::HotKey& hotKey = state.hotKeys[{window, id}] = {modifiers, virtualKey};
    if (grab == HotKeyGrab::OnlyInOwnWindows)
        KeptInOwnWindows(hotKey, window);
    return true;
}

bool UnregisterHotKeyFor(HWND window, int id) {
    auto found = State().hotKeys.find({window, id});
    if (found == State().hotKeys.end())
        return false;
    // The grab is released with the stored combination, so this comes before the erase.
    CurrentDisplay().Shell().UngrabHotKey(found->second.modifiers, found->second.virtualKey);
    State().hotKeys.erase(found);
    return true;
}

bool HotKeyHeld(HWND window, int id) {
    return State().hotKeys.count({window, id}) != 0;
}

bool HotKeyHeldSystemWide(HWND window, int id) {
    auto found = State().hotKeys.find({window, id});
    // A grab whose answer is pending counts as system-wide until HotKeyAnswered marks it
    // otherwise.
    return found != State().hotKeys.end() && !found->second.ownWindowsOnly;
}

// Clears silently: the window gets no WM_KILLFOCUS or WM_MOUSELEAVE. Its hot keys are also
// released at the desktop, which frees their combinations for other windows.
void ForgetInputState(HWND window) {
    InputState& state = State();
    if (state.capture == window)
        state.capture = nullptr;
    if (state.focus == window)
        state.focus = nullptr;
    if (state.lastUnderPointer == window)
        state.lastUnderPointer = nullptr;
    if (state.lastClickWindow == window) {
        state.lastClickWindow = nullptr;
        state.clicks.Reset();
    }
    if (state.tracked == window) {
        state.tracked = nullptr;
        CancelHover();
    }
    for (auto it = state.hotKeys.begin(); it != state.hotKeys.end();) {
        if (it->first.first == window) {
            CurrentDisplay().Shell().UngrabHotKey(it->second.modifiers, it->second.virtualKey);
            it = state.hotKeys.erase(it);
        } else {
            ++it;
        }
    }
}

} // namespace platform
