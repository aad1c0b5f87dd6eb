/*
 * Ties window handles to framework objects and dispatches each window's messages to them. A
 * window's messages enter WindowProc, which records the message, looks it up in the object's
 * message map and falls back to the window class's own behaviour. Objects attached to a handle sit
 * in a permanent map; other handles get a temporary object stored with the window's record. The
 * stack of messages being handled lets Default repeat the current one and bounds the life of
 * temporary device contexts. Most remaining methods forward to the window system.
 */
#include "framework/wnd.h"

#include "framework/gdi_objects.h"
#include "platform/controls/controls.h"
#include "platform/model/input.h"
#include "platform/model/message_loop.h"
#include "platform/model/window_system.h"
#include "platform/platform.h"
#include "platform/win32/win_api.h"

#include <algorithm>
#include <map>
#include <memory>
#include <vector>

using platform::Windows;

namespace {

// The object for a handle no framework object is attached to: the model keeps it with the window's record, so
// it goes exactly when the window does.
struct TemporaryObject final : platform::WindowAttachment {
    // Never entered in the permanent map, so its destructor leaves the window alone.
    CWnd object;
};

struct HandledMessage {
    HWND window;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
    // Device context objects handed to the message's handler; no handler keeps one past its message.
    std::vector<std::unique_ptr<CDC>> temporaryDCs;
};

// What the framework keeps for the platform's life. It goes after the windows, whose last messages
// (WM_NCDESTROY) still find their objects here.
struct WindowObjects {
    std::map<HWND, CWnd*> permanent;
    // The messages being handled, innermost last; kept outside the objects because a handler may delete its
    // own.
    std::vector<HandledMessage> handling;
    // Device context objects asked for outside any message: kept as long as the platform.
    std::vector<std::unique_ptr<CDC>> looseDCs;
};

WindowObjects& Objects() {
    return platform::Platform::Current().State<WindowObjects>();
}

std::map<HWND, CWnd*>& Permanent() {
    return Objects().permanent;
}

std::vector<HandledMessage>& Handling() {
    return Objects().handling;
}

// Keeps the stack of handled messages in step with the calls. A message sent from inside a handler
// pushes its own record and pops it on return, after which the outer record is on top again. The
// temporary device contexts of a message go with its record.
class HandlingScope {
public:
    HandlingScope(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
        Handling().push_back({window, message, wParam, lParam, {}});
    }
    ~HandlingScope() { Handling().pop_back(); }
};

bool IsCtlColor(UINT message) {
    return message == WM_CTLCOLORDLG || message == WM_CTLCOLORSTATIC || message == WM_CTLCOLORBTN;
}

// Takes bits out of and puts bits into one of a window's style words; false when that changes nothing.
BOOL ModifyStyleWord(HWND window, int index, DWORD remove, DWORD add) {
    const DWORD style = Windows().Style(window, index);
    // Removal comes before addition, so a bit named in both ends up set: style 0xC with 0x4
    // removed and 0x1 added gives 0x9.
    const DWORD updated = (style & ~remove) | add;
    if (updated == style)
        return FALSE;
    Windows().SetStyle(window, index, updated);
    return TRUE;
}

} // namespace

// A class's own entries come before those of its base, so a derived class overrides by listing the
// same message. Only WM_COMMAND also compares the id, taken from the low word of wParam.
const MessageMapEntry* MessageMap::Find(UINT message, WPARAM wParam) const {
    for (const MessageMap* map = this; map; map = map->base)
        for (const MessageMapEntry& entry : map->entries)
            if (entry.message == message && (message != WM_COMMAND || entry.commandId == LOWORD(wParam)))
                return &entry;
    return nullptr;
}

namespace afx {

CWnd* FromHandle(HWND window) {
    if (!window)
        return nullptr;
    if (CWnd* permanent = CWnd::FromHandlePermanent(window))
        return permanent;
    platform::WindowRecord* record = Windows().Find(window);
    if (!record)
        return nullptr;
    // A second request for the same window returns the same temporary object, so the pointer stays
    // good until the window goes or its attachment is replaced.
    if (auto* temporary = dynamic_cast<TemporaryObject*>(record->attachment.get()))
        return &temporary->object;
    auto temporary = std::make_unique<TemporaryObject>();
    // The handle is set directly instead of through Attach, which would list the object as
    // permanent and make its destructor destroy the window.
    temporary->object.m_hWnd = window;
    CWnd* object = &temporary->object;
    record->attachment = std::move(temporary);
    return object;
}

CDC* TemporaryDC(HDC dc) {
    WindowObjects& objects = Objects();
    // The innermost message owns the object. Each is allocated on its own, so its address holds
    // even when the vectors around it grow.
    auto& kept = objects.handling.empty() ? objects.looseDCs : objects.handling.back().temporaryDCs;
    kept.push_back(std::make_unique<CDC>());
    kept.back()->m_hDC = dc;
    return kept.back().get();
}

} // namespace afx

CWnd::CWnd() = default;

CWnd::~CWnd() {
    // Only an object with a live, permanently mapped window takes that window down with it; one
    // that was detached or never attached leaves nothing to destroy.
    if (m_hWnd && ::IsWindow(m_hWnd) && Permanent().count(m_hWnd)) {
        // The object goes first; its window follows it, answering only with its class behaviour.
        HWND window = Detach();
        Windows().Destroy(window);
    }
}

CWnd* CWnd::FromHandlePermanent(HWND window) {
    auto found = Permanent().find(window);
    return found == Permanent().end() ? nullptr : found->second;
}

// Records the pairing only. The window's messages do not come here until SubclassWindow or
// CreateWindowFor also makes this object its procedure. An object that already has a handle is
// refused.
BOOL CWnd::Attach(HWND window) {
    if (!Windows().IsWindow(window) || m_hWnd)
        return FALSE;
    m_hWnd = window;
    Permanent()[window] = this;
    return TRUE;
}

HWND CWnd::Detach() {
    HWND window = m_hWnd;
    if (window) {
        Permanent().erase(window);
        // Without this the window would go on calling an object that may be about to be freed.
        Windows().SetProcedure(window, nullptr);
    }
    m_hWnd = nullptr;
    return window;
}

BOOL CWnd::SubclassWindow(HWND window) {
    if (!Attach(window))
        return FALSE;
    // Runs with m_hWnd already valid but before this object becomes the procedure, so an override
    // can use the window while its messages do not yet reach this message map.
    PreSubclassWindow();
    Windows().SetProcedure(window, this);
    return TRUE;
}

BOOL CWnd::SubclassDlgItem(int id, CWnd* parent) {
    return parent ? SubclassWindow(Windows().ChildById(parent->m_hWnd, id)) : FALSE;
}

BOOL CWnd::CreateWindowFor(const platform::CreateParams& params) {
    // The object answers from the first message on; WindowProc binds the handle when it arrives.
    platform::CreateParams withThis = params;
    withThis.subclass = this;
    HWND window = Windows().Create(withThis);
    // Normally the first message has bound the handle in WindowProc; this covers a creation that
    // sent none.
    if (window && !m_hWnd)
        Attach(window);
    return window ? TRUE : FALSE;
}

BOOL CWnd::DestroyWindow() {
    if (!m_hWnd || !Windows().IsWindow(m_hWnd))
        return FALSE;
    // Destruction runs PostNcDestroy, where a derived class may delete the object, so no member is
    // touched afterwards.
    Windows().Destroy(m_hWnd);
    return TRUE;
}

const MessageMap& CWnd::GetMessageMap() const {
    // An empty map with no base, which ends the lookup for classes that declare none.
    static const MessageMap map(nullptr, {});
    return map;
}

LRESULT CWnd::WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    // During creation messages arrive before Create has returned the handle, so the first one
    // binds it here and handlers can already use m_hWnd.
    if (!m_hWnd)
        Attach(window);
    HandlingScope scope(window, message, wParam, lParam);
    // The three colour messages are looked up under one number, while invoke below still gets the
    // original.
    const MessageMapEntry* entry = GetMessageMap().Find(IsCtlColor(message) ? WM_CTLCOLOR : message, wParam);
    // A mapped entry ends the handling. A class that maps WM_NCDESTROY therefore does not get the
    // Detach and PostNcDestroy of the branch below.
    if (entry)
        return entry->invoke(*this, message, wParam, lParam);
    LRESULT reflected = 0;
    if (ReflectToChild(message, wParam, lParam, reflected))
        return reflected;
    // The last message of a window. Default processing needs the handle, so it runs before Detach
    // clears it; PostNcDestroy comes last because an override may delete this object, and only the
    // local result is used after it.
    if (message == WM_NCDESTROY) {
        LRESULT result = DefWindowProc(message, wParam, lParam);
        Detach();
        PostNcDestroy();
        return result;
    }
    return DefWindowProc(message, wParam, lParam);
}

// Hands an owner-draw request from the parent to the child's own object. It is tried only when the
// parent's map has no entry for the message.
bool CWnd::ReflectToChild(UINT message, WPARAM, LPARAM lParam, LRESULT& result) {
    if (message != WM_DRAWITEM || !lParam)
        return false;
    auto* item = reinterpret_cast<DRAWITEMSTRUCT*>(lParam);
    // A temporary object would only have the empty DrawItem, so a child without a permanent object
    // is left to the default processing.
    CWnd* child = FromHandlePermanent(item->hwndItem);
    if (!child)
        return false;
    child->DrawItem(item);
    result = TRUE;
    return true;
}

LRESULT CWnd::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    return Windows().CallClassProcedure(m_hWnd, message, wParam, lParam);
}

// Valid only while a message is being handled, since the stack must not be empty. The record's
// values are copied into the call's arguments, so nested messages that grow the stack do no harm.
LRESULT CWnd::Default() {
    const HandledMessage& handled = Handling().back();
    return DefWindowProc(handled.message, handled.wParam, handled.lParam);
}

BOOL CWnd::PreTranslateMessage(MSG*) {
    return FALSE;
}

bool CWnd::FireBrowserEvent(int controlId, DISPID dispid, BrowserEventArgs& args) {
    const EventSinkMap* map = GetEventSinkMap();
    return map && map->Fire(*this, controlId, dispid, args);
}

// Only the first entry matching both control and event runs. The result says whether one was
// found, not what its handler decided.
bool EventSinkMap::Fire(CWnd& container, int controlId, DISPID dispid, BrowserEventArgs& args) const {
    for (const EventSinkEntry& entry : entries) {
        if (entry.controlId == controlId && entry.dispid == dispid) {
            // The handler may destroy the container (the hand-off does), so nothing follows a fired entry.
            entry.invoke(container, args);
            return true;
        }
    }
    return false;
}

BOOL CWnd::ShowWindow(int command) {
    // The leading colons pick the window system's function; without them the method would call
    // itself. The same holds for the other forwarding methods.
    return ::ShowWindow(m_hWnd, command);
}

void CWnd::MoveWindow(int x, int y, int width, int height, BOOL repaint) {
    ::MoveWindow(m_hWnd, x, y, width, height, repaint);
}

void CWnd::MoveWindow(const RECT& rect, BOOL repaint) {
    MoveWindow(rect.left, rect.top, rect.Width(), rect.Height(), repaint);
}

BOOL CWnd::SetWindowPos(const CWnd* insertAfter, int x, int y, int width, int height, UINT flags) {
    // A null insertAfter means the top of the order, not "leave as is"; keeping the order takes
    // SWP_NOZORDER in the flags.
    return ::SetWindowPos(m_hWnd, insertAfter ? insertAfter->m_hWnd : HWND_TOP, x, y, width, height, flags);
}

void CWnd::GetWindowRect(RECT* rect) const {
    ::GetWindowRect(m_hWnd, rect);
}

void CWnd::GetClientRect(RECT* rect) const {
    ::GetClientRect(m_hWnd, rect);
}

void CWnd::ScreenToClient(RECT* rect) const {
    // The client origin is taken to be the window's top-left corner: with the window at (100, 50),
    // a left edge of 130 becomes 30.
    RECT window = Windows().WindowRect(m_hWnd);
    rect->left -= window.left;
    rect->right -= window.left;
    rect->top -= window.top;
    rect->bottom -= window.top;
}

BOOL CWnd::IsWindowVisible() const {
    return ::IsWindowVisible(m_hWnd);
}

BOOL CWnd::IsIconic() const {
    return ::IsIconic(m_hWnd);
}

void CWnd::SetWindowText(const std::u16string& text) {
    Windows().SetText(m_hWnd, text);
}

std::u16string CWnd::GetWindowText() const {
    const platform::WindowRecord* record = Windows().Find(m_hWnd);
    return record ? record->text : std::u16string();
}

CWnd* CWnd::GetDlgItem(int id) const {
    return afx::FromHandle(Windows().ChildById(m_hWnd, id));
}

int CWnd::GetDlgCtrlID() const {
    const platform::WindowRecord* record = Windows().Find(m_hWnd);
    return record ? record->controlId : 0;
}

CWnd* CWnd::GetParent() const {
    const platform::WindowRecord* record = Windows().Find(m_hWnd);
    // A top-level window has no parent, so its owner is returned instead, and null if it has
    // neither.
    return record ? afx::FromHandle(record->parent ? record->parent : record->owner) : nullptr;
}

DWORD CWnd::GetStyle() const {
    return Windows().Style(m_hWnd, GWL_STYLE);
}

DWORD CWnd::GetExStyle() const {
    return Windows().Style(m_hWnd, GWL_EXSTYLE);
}

BOOL CWnd::ModifyStyle(DWORD remove, DWORD add, UINT) {
    return ModifyStyleWord(m_hWnd, GWL_STYLE, remove, add);
}

BOOL CWnd::ModifyStyleEx(DWORD remove, DWORD add, UINT) {
    return ModifyStyleWord(m_hWnd, GWL_EXSTYLE, remove, add);
}

// Centres a child in its parent's client area, and any other window over its owner or the given
// alternate, kept inside the work area.
void CWnd::CenterWindow(CWnd* alternateOwner) {
    platform::WindowRecord* record = Windows().Find(m_hWnd);
    if (!record)
        return;
    RECT area;
    RECT bounds;
    if (record->IsChild()) {
        area = Windows().ClientRect(record->parent);
        bounds = area;
    } else {
        bounds = platform::CurrentDisplay().TopLevels().WorkArea();
        HWND over = alternateOwner ? alternateOwner->m_hWnd : record->owner;
        const platform::WindowRecord* owner = Windows().Find(over);
        // A hidden or minimized owner offers no useful place, so the work area is used instead.
        area = owner && owner->Visible() && !owner->minimized ? owner->rect : bounds;
    }
    const LONG width = record->rect.Width();
    const LONG height = record->rect.Height();
    LONG x = area.left + (area.Width() - width) / 2;
    LONG y = area.top + (area.Height() - height) / 2;
    if (!record->IsChild()) {
        // The lower limit is applied last, so a window larger than the work area keeps its left
        // edge visible. With bounds 0 to 1000, a width of 400 limits x to 600, while a width of
        // 1200 gives -200 and then 0.
        x = std::max(bounds.left, std::min(x, bounds.right - width));
        y = std::max(bounds.top, std::min(y, bounds.bottom - height));
    }
    // SWP_NOZORDER makes the null insert-after handle irrelevant, and SWP_NOSIZE means only the
    // position counts.
    Windows().SetPosition(m_hWnd, nullptr, {x, y, x + width, y + height}, SWP_NOSIZE | SWP_NOZORDER);
}

HICON CWnd::SetIcon(HICON icon, BOOL big) {
    return HICON(SendMessage(WM_SETICON, big ? ICON_BIG : ICON_SMALL, LPARAM(icon)));
}

void CWnd::Invalidate(BOOL erase) {
    ::InvalidateRect(m_hWnd, nullptr, erase);
}

void CWnd::InvalidateRect(const RECT* rect, BOOL erase) {
    ::InvalidateRect(m_hWnd, rect, erase);
}

CWnd* CWnd::SetActiveWindow() {
    return afx::FromHandle(::SetActiveWindow(m_hWnd));
}

LRESULT CWnd::SendMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    return ::SendMessageW(m_hWnd, message, wParam, lParam);
}

BOOL CWnd::PostMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    return ::PostMessageW(m_hWnd, message, wParam, lParam);
}

void CWnd::SetFont(HFONT font, BOOL redraw) {
    SendMessage(WM_SETFONT, WPARAM(font), redraw);
}

HDC CWnd::GetDC() {
    return ::GetDC(m_hWnd);
}

HDC CWnd::GetWindowDC() {
    return ::GetWindowDC(m_hWnd);
}

int CWnd::ReleaseDC(HDC dc) {
    return ::ReleaseDC(m_hWnd, dc);
}

UINT_PTR CWnd::SetTimer(UINT_PTR id, UINT milliseconds) {
    // With no callback, ticks arrive as WM_TIMER and reach the entry made by OnWmTimer.
    return ::SetTimer(m_hWnd, id, milliseconds, nullptr);
}

BOOL CWnd::KillTimer(UINT_PTR id) {
    return ::KillTimer(m_hWnd, id);
}

BOOL CWnd::IsWindow() const {
    return ::IsWindow(m_hWnd);
}

void AfxInstallPreTranslate() {
    // The target window's object is asked first, then each ancestor's, until one returns TRUE and
    // so consumes the message. Windows without a permanent object are passed over.
    platform::SetPreTranslateHook([](MSG& message) {
        for (HWND window = message.hwnd; window && Windows().IsWindow(window);) {
            if (CWnd* object = CWnd::FromHandlePermanent(window);
                object && object->PreTranslateMessage(&message))
                return true;
            const platform::WindowRecord* record = Windows().Find(window);
            if (!record)
                return true; // a pre-translation destroyed the window: nothing is left to deliver to
            // Only parents are followed, not owners, so a dialog's messages are not offered to the
            // window that owns it.
            window = record->parent;
        }
        // An object may destroy the target and still return FALSE, so the target is checked once
        // more before the message is let through.
        return !Windows().IsWindow(message.hwnd);
    });
}
