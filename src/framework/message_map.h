// Typed message maps: each entry names a message (or a command) and a member function whose parameters are
// the message's, unpacked here once, so handlers never take WPARAM or LPARAM apart themselves.
#pragma once

#include "platform/contract/win_types.h"
#include "platform/win32/gdi.h"
#include "platform/win32/shell.h"

#include <functional>
#include <initializer_list>
#include <vector>

class CWnd;
class CDC;
struct DRAWITEMSTRUCT;

struct CPoint : POINT {
    CPoint() = default;
    CPoint(LONG left, LONG top) : POINT{left, top} {}
    // Each half of the packed value is read as a signed 16-bit number, so points left of or above
    // the origin survive: 0x0014FFF6 gives x = -10 and y = 20. The constructor is explicit so that
    // a bare LPARAM never turns into a point unnoticed.
    explicit CPoint(LPARAM packed) : POINT{GET_X_LPARAM(packed), GET_Y_LPARAM(packed)} {}
};

// One row of a message map. The On... helpers below build it around a lambda that casts the window
// to the handler's class, so a row belongs only in the map of that class or of one derived from
// it.
struct MessageMapEntry {
    UINT message = 0;
    UINT commandId = 0; // WM_COMMAND entries only
    // The message number is passed along because one entry can serve several messages, as the
    // colour entry does.
    std::function<LRESULT(CWnd&, UINT, WPARAM, LPARAM)> invoke;
};

// A class's own entries linked to its base class's map. Find returns a pointer into the entries,
// so a map has to outlive any dispatch that uses it.
class MessageMap {
public:
    MessageMap(const MessageMap* baseMap, std::initializer_list<MessageMapEntry> ownEntries)
        : base(baseMap), entries(ownEntries) {}
    // The first entry for the message, in this map and then in its bases.
    const MessageMapEntry* Find(UINT message, WPARAM wParam) const;

private:
    // Not owned: the base map must live at least as long as this one. Null ends the chain.
    const MessageMap* base;
    std::vector<MessageMapEntry> entries;
};

namespace afx {
// The framework object that stands for a window handle (a temporary one if none is attached).
CWnd* FromHandle(HWND window);
// The framework owns the returned object. It lasts until the message being handled ends, or as
// long as the platform when no message is being handled, so a handler must not keep or delete it.
CDC* TemporaryDC(HDC dc);
} // namespace afx

// Only the low word of wParam is matched against the id, and the notification code in the high
// word is neither checked nor passed on. An entry for id 5 therefore runs for wParam 5 and for
// 0x00010005 alike.
template <class T> MessageMapEntry OnCommand(UINT id, void (T::*handler)()) {
    return {WM_COMMAND, id, [handler](CWnd& window, UINT, WPARAM, LPARAM) {
                (static_cast<T&>(window).*handler)();
                return LRESULT(0);
            }};
}

// A message whose handler takes the raw parameters: the window system's own contract for user messages.
template <class T> MessageMapEntry OnMessage(UINT message, LRESULT (T::*handler)(WPARAM, LPARAM)) {
    // The handler's result goes back to the sender unchanged, unlike the void handlers below,
    // which answer 0.
    return {message, 0, [handler](CWnd& window, UINT, WPARAM wParam, LPARAM lParam) {
                return (static_cast<T&>(window).*handler)(wParam, lParam);
            }};
}

template <class T> MessageMapEntry OnWmPaint(void (T::*handler)()) {
    return {WM_PAINT, 0, [handler](CWnd& window, UINT, WPARAM, LPARAM) {
                (static_cast<T&>(window).*handler)();
                return LRESULT(0);
            }};
}

// A mapped message does not reach the default processing by itself, so the window stays open
// unless the handler destroys it or calls Default.
template <class T> MessageMapEntry OnWmClose(void (T::*handler)()) {
    return {WM_CLOSE, 0, [handler](CWnd& window, UINT, WPARAM, LPARAM) {
                (static_cast<T&>(window).*handler)();
                return LRESULT(0);
            }};
}

// The coordinates are signed, since a window may lie left of or above the origin: a low word of
// 0xFFFF arrives as x = -1.
template <class T> MessageMapEntry OnWmMove(void (T::*handler)(int x, int y)) {
    return {WM_MOVE, 0, [handler](CWnd& window, UINT, WPARAM, LPARAM lParam) {
                (static_cast<T&>(window).*handler)(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
                return LRESULT(0);
            }};
}

// Width and height are unsigned words, unlike the coordinates of a move: lParam 0x01E00280 arrives
// as 640 by 480.
template <class T> MessageMapEntry OnWmSize(void (T::*handler)(UINT type, int width, int height)) {
    return {WM_SIZE, 0, [handler](CWnd& window, UINT, WPARAM wParam, LPARAM lParam) {
                (static_cast<T&>(window).*handler)(UINT(wParam), LOWORD(std::uintptr_t(lParam)),
                                                   HIWORD(std::uintptr_t(lParam)));
                return LRESULT(0);
            }};
}

template <class T> MessageMapEntry OnWmShowWindow(void (T::*handler)(BOOL show, UINT status)) {
    return {WM_SHOWWINDOW, 0, [handler](CWnd& window, UINT, WPARAM wParam, LPARAM lParam) {
                (static_cast<T&>(window).*handler)(BOOL(wParam), UINT(lParam));
                return LRESULT(0);
            }};
}

// The point is in screen coordinates, and the handler's hit code is the answer itself, so it has
// to return a valid code for each point it is asked about.
template <class T> MessageMapEntry OnWmNcHitTest(LRESULT (T::*handler)(CPoint point)) {
    return {WM_NCHITTEST, 0, [handler](CWnd& window, UINT, WPARAM, LPARAM lParam) {
                return (static_cast<T&>(window).*handler)(CPoint(lParam));
            }};
}

// The result decides whether creation goes on: 0 continues and -1 makes it fail. The creation
// parameters in lParam are not handed over.
template <class T> MessageMapEntry OnWmCreate(int (T::*handler)()) {
    return {WM_CREATE, 0, [handler](CWnd& window, UINT, WPARAM, LPARAM) {
                return LRESULT((static_cast<T&>(window).*handler)());
            }};
}

// One entry serves all timers of the window, because Find does not look at the id; the handler has
// to tell them apart.
template <class T> MessageMapEntry OnWmTimer(void (T::*handler)(UINT_PTR id)) {
    return {WM_TIMER, 0, [handler](CWnd& window, UINT, WPARAM wParam, LPARAM) {
                (static_cast<T&>(window).*handler)(UINT_PTR(wParam));
                return LRESULT(0);
            }};
}

template <class T> MessageMapEntry OnWmQueryDragIcon(HCURSOR (T::*handler)()) {
    return {WM_QUERYDRAGICON, 0, [handler](CWnd& window, UINT, WPARAM, LPARAM) {
                return LRESULT((static_cast<T&>(window).*handler)());
            }};
}

// The low word of lParam holds the modifiers and the high word the key: 0x00700002 arrives as
// modifiers 2 and virtual key 0x70.
template <class T> MessageMapEntry OnWmHotKey(void (T::*handler)(UINT id, UINT modifiers, UINT virtualKey)) {
    return {WM_HOTKEY, 0, [handler](CWnd& window, UINT, WPARAM wParam, LPARAM lParam) {
                (static_cast<T&>(window).*handler)(UINT(wParam), LOWORD(std::uintptr_t(lParam)),
                                                   HIWORD(std::uintptr_t(lParam)));
                return LRESULT(0);
            }};
}

// The three mouse-button messages share one handler shape.
template <class T>
MessageMapEntry OnMouseMessage(UINT message, void (T::*handler)(UINT flags, CPoint point)) {
    // The message comes from the caller, so this shape only suits messages that carry key flags in
    // wParam and a packed point in lParam.
    return {message, 0, [handler](CWnd& window, UINT, WPARAM wParam, LPARAM lParam) {
                (static_cast<T&>(window).*handler)(UINT(wParam), CPoint(lParam));
                return LRESULT(0);
            }};
}

template <class T> MessageMapEntry OnWmMouseHover(void (T::*handler)(UINT flags, CPoint point)) {
    return OnMouseMessage(WM_MOUSEHOVER, handler);
}

template <class T> MessageMapEntry OnWmMouseLeave(void (T::*handler)()) {
    return {WM_MOUSELEAVE, 0, [handler](CWnd& window, UINT, WPARAM, LPARAM) {
                (static_cast<T&>(window).*handler)();
                return LRESULT(0);
            }};
}

template <class T>
MessageMapEntry OnWmSetCursor(BOOL (T::*handler)(CWnd* window, UINT hitTest, UINT message)) {
    // The window in wParam may be a child under the cursor rather than the one handling the
    // message. The object made for it may be a temporary one, or null when the handle is unknown.
    return {WM_SETCURSOR, 0, [handler](CWnd& window, UINT, WPARAM wParam, LPARAM lParam) {
                return LRESULT((static_cast<T&>(window).*handler)(afx::FromHandle(HWND(wParam)),
                                                                  LOWORD(std::uintptr_t(lParam)),
                                                                  HIWORD(std::uintptr_t(lParam))));
            }};
}

template <class T> MessageMapEntry OnWmEraseBkgnd(BOOL (T::*handler)(CDC* dc)) {
    // The handler's result tells the sender whether the background has been erased. The device
    // context object is a temporary one and goes when the message ends.
    return {WM_ERASEBKGND, 0, [handler](CWnd& window, UINT, WPARAM wParam, LPARAM) {
                return LRESULT((static_cast<T&>(window).*handler)(afx::TemporaryDC(HDC(wParam))));
            }};
}

inline constexpr UINT CTLCOLOR_BTN = 3;
inline constexpr UINT CTLCOLOR_DLG = 4;
inline constexpr UINT CTLCOLOR_STATIC = 6;

// WM_CTLCOLOR stands for the colour messages of buttons, statics and the dialog itself; the handler learns
// which kind asks.
template <class T> MessageMapEntry OnWmCtlColor(HBRUSH (T::*handler)(CDC* dc, CWnd* control, UINT kind)) {
    // The entry is filed under WM_CTLCOLOR, which WindowProc uses for the lookup only; invoke
    // still receives the real message, and the kind is worked out from that.
    return {WM_CTLCOLOR, 0, [handler](CWnd& window, UINT message, WPARAM wParam, LPARAM lParam) {
                // Whatever is neither a dialog nor a static counts as a button. This holds while
                // IsCtlColor in wnd.cpp admits just these three messages, so a further one needs
                // its own case here.
                const UINT kind = message == WM_CTLCOLORDLG      ? CTLCOLOR_DLG
                                  : message == WM_CTLCOLORSTATIC ? CTLCOLOR_STATIC
                                                                 : CTLCOLOR_BTN;
                return LRESULT((static_cast<T&>(window).*handler)(afx::TemporaryDC(HDC(wParam)),
                                                                  afx::FromHandle(HWND(lParam)), kind));
            }};
}
