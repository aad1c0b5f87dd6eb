/*
 * Keeps the tree of windows and carries out creation, destruction, showing, placing, styling and
 * activation. The windows map owns the live records by handle, while topLevels and each record's
 * children list handles from bottom to top. Placing updates the record first, then marks windows
 * for painting or tells the display, and sends its messages last; showing and hiding send
 * WM_SHOWWINDOW first. Messages are direct calls, and a handler may destroy the window it answers
 * for, so methods that go on with a record after a message keep it with a Hold and check its
 * destroyed flag.
 */
#include "platform/model/window_system.h"

#include "platform/model/input.h"
#include "platform/model/message_loop.h"

#include <glib.h>

#include <algorithm>

namespace platform {

namespace {

// Windows without a class behaviour of their own answer with the default procedure.
class DefaultProcedure final : public WindowProcedure {
public:
    explicit DefaultProcedure(MessageProcedure defaultAnswer) : answer(defaultAnswer) {}
    LRESULT WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) override {
        return answer(window, message, wParam, lParam);
    }

private:
    MessageProcedure answer;
};

// Does nothing when the window is not in the list.
void Erase(std::vector<HWND>& list, HWND window) {
    list.erase(std::remove(list.begin(), list.end(), window), list.end());
}

} // namespace

WindowSystem::WindowSystem(WindowDisplay& shownOn, MessageProcedure defaultAnswer)
    : display(shownOn), defaultProcedure(defaultAnswer) {}

WindowSystem::~WindowSystem() {
    // The idle source carries a plain pointer to this object, so it must not outlive it.
    if (paintSource)
        g_source_remove(paintSource);
}

// Holds on one window add up. When a handler destroys its own window, Send holds the record once
// and DestroyOne a second time; the record is freed only when the outer Send returns and the count
// falls from 1 to 0. An unknown handle gives a null record, and nothing is counted.
WindowSystem::Hold::Hold(WindowSystem& model, HWND window) : windows(model), record(model.Find(window)) {
    if (record)
        ++record->dispatching;
}

WindowSystem::Hold::~Hold() {
    // The count also returns to 0 after ordinary messages, so the destroyed flag decides whether
    // the record goes.
    if (record && --record->dispatching == 0 && record->destroyed)
        windows.Release(*record);
}

// Frees the record and the class procedure it owns; the reference is dead afterwards. The search
// is by address because the handle has already left the map.
void WindowSystem::Release(WindowRecord& record) {
    std::erase_if(retired, [&](const std::unique_ptr<WindowRecord>& held) { return held.get() == &record; });
}

void WindowSystem::RegisterClass(const std::string& className, ClassFactory factory) {
    // A second registration under the same name replaces the factory for later windows; existing
    // ones keep the procedure they were made with.
    classes[className] = std::move(factory);
}

HWND WindowSystem::Create(const CreateParams& params) {
    auto record = std::make_unique<WindowRecord>();
    HWND handle = reinterpret_cast<HWND>(nextHandle++);
    record->handle = handle;
    record->className = params.className;
    // The visible bit is held back so that Show, at the end, finds a hidden window and runs its
    // full sequence.
    record->style = params.style & ~WS_VISIBLE;
    record->exStyle = params.exStyle;
    record->rect = params.rect;
    record->text = params.text;
    record->controlId = params.controlId;
    record->dialogTemplate = params.dialogTemplate;
    if (params.style & WS_CHILD) {
        // A child without a living parent is refused before it is listed, so neither a message nor
        // the display hears of it.
        if (!IsWindow(params.parentOrOwner))
            return nullptr;
        record->parent = params.parentOrOwner;
    } else if (params.parentOrOwner) {
        // A child given as owner stands for its top-level window: a dialog opened from a button
        // belongs to the window around the button.
        record->owner = TopLevelOf(params.parentOrOwner);
    }
    auto factory = classes.find(params.className);
    record->classProcedure =
        factory != classes.end() ? factory->second() : std::make_unique<DefaultProcedure>(defaultProcedure);
    // The class procedure is made even when a subclass answers first, because CallClassProcedure
    // and SetProcedure with null fall back on it.
    record->procedure = params.subclass ? params.subclass : record->classProcedure.get();
    record->surface = MakeImageSurface(params.rect.Width(), params.rect.Height(), display.DeviceScale());

    // Moving the pointer into the map leaves the record in place, so this reference stays good. It
    // must not be used after WM_CREATE, whose handler may destroy the window; from there on only
    // the handle is used.
    WindowRecord& added = *record;
    // The map comes before the lists: OwnedBy and ChildById use what Find returns for a listed
    // handle without a null check.
    windows.emplace(handle, std::move(record));
    if (added.parent)
        Find(added.parent)->children.push_back(handle);
    else
        topLevels.push_back(handle);
    if (!added.parent)
        display.TopLevelCreated(handle);

    // An answer of -1 refuses the creation, yet the window still gets WM_DESTROY and WM_NCDESTROY.
    // If the handler has already destroyed it, Destroy finds nothing to do.
    if (Send(handle, WM_CREATE, 0, 0) == -1) {
        Destroy(handle);
        return nullptr;
    }
    if (params.style & WS_VISIBLE && IsWindow(handle))
        Show(handle, SW_SHOWNORMAL);
    // Showing sends messages too, so the window may be gone by now.
    return IsWindow(handle) ? handle : nullptr;
}

void WindowSystem::Destroy(HWND window) {
    const WindowRecord* record = Find(window);
    if (!record || record->destroying)
        return;
    // Owned windows go first, as the system destroys them with their owner.
    for (HWND owned : OwnedBy(window))
        Destroy(owned);
    DestroyOne(window);
}

void WindowSystem::DestroyAll() {
    // The front is read afresh each time, since one Destroy can also take owned windows out of the
    // list.
    while (!topLevels.empty())
        Destroy(topLevels.front());
}

// Takes down one window with its children. WM_DESTROY reaches the parent while its children still
// exist, then the children go, and WM_NCDESTROY comes after them. Only then does the window leave
// the lists and the map, so its handle still works in both handlers.
void WindowSystem::DestroyOne(HWND window) {
    Hold hold(*this, window);
    WindowRecord* record = hold.Record();
    if (!record || record->destroying)
        return;
    // Set before the first message, so a handler that destroys the same window again returns at
    // once instead of repeating the sequence.
    record->destroying = true;
    if (record->Visible())
        ApplyVisibility(*record, false);
    Send(window, WM_DESTROY, 0, 0);
    if (record->destroyed)
        return;
    // Iterates over a copy because each child erases itself from the parent's list.
    for (HWND child : std::vector<HWND>(record->children))
        DestroyOne(child);
    if (record->destroyed)
        return;
    WindowDestroyed(window);
    // The last word goes to whoever answers, so a framework object can let go of its handle.
    record->procedure->WindowProc(window, WM_NCDESTROY, 0, 0);
    if (record->destroyed)
        return;
    record->destroyed = true;
    if (record->parent) {
        if (WindowRecord* parent = Find(record->parent)) {
            Erase(parent->children, window);
            Invalidate(record->parent, true);
        }
    } else {
        Erase(topLevels, window);
        // Drops a frame still waiting to be presented for this window.
        Erase(presentDirty, window);
        display.TopLevelDestroyed(window);
    }
    if (active == window)
        active = nullptr;
    // The record leaves the model now; it dies when the last dispatch holding it returns, a native view with
    // it.
    retired.push_back(std::move(windows.extract(window).mapped()));
}

bool WindowSystem::IsWindow(HWND window) const {
    return window && windows.count(window) != 0;
}

WindowRecord* WindowSystem::Find(HWND window) {
    auto found = windows.find(window);
    return found == windows.end() ? nullptr : found->second.get();
}

const WindowRecord* WindowSystem::Find(HWND window) const {
    auto found = windows.find(window);
    return found == windows.end() ? nullptr : found->second.get();
}

// Calls the procedure directly and returns its answer; a handle that is gone answers 0. The hold
// keeps the record, and the class procedure it owns, alive until the handler returns, even if the
// handler destroys the window.
LRESULT WindowSystem::Send(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    Hold hold(*this, window);
    WindowRecord* record = hold.Record();
    if (!record)
        return 0;
    return record->procedure->WindowProc(window, message, wParam, lParam);
}

// Goes past a subclass procedure to the class's own, so a subclass can pass on what it does not
// handle without being called again.
LRESULT WindowSystem::CallClassProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    Hold hold(*this, window);
    WindowRecord* record = hold.Record();
    if (!record)
        return 0;
    return record->classProcedure->WindowProc(window, message, wParam, lParam);
}

// Null puts the class procedure back. The window does not own the one given, which must stay alive
// as long as it is set here.
void WindowSystem::SetProcedure(HWND window, WindowProcedure* procedure) {
    if (WindowRecord* record = Find(window))
        record->procedure = procedure ? procedure : record->classProcedure.get();
}

// Answers with a list of its own, so callers can destroy or hide the windows while going through
// it.
std::vector<HWND> WindowSystem::OwnedBy(HWND owner) const {
    std::vector<HWND> owned;
    for (HWND window : topLevels)
        if (Find(window)->owner == owner)
            owned.push_back(window);
    return owned;
}

// A hidden top-level window and its children keep no pictures of their own (the hidden login screen's are
// 10 MB); showing it paints them afresh, as the original system repaints a window it shows.
void WindowSystem::ReleaseSurfaces(WindowRecord& record) {
    record.surface.reset();
    for (HWND child : record.children)
        if (WindowRecord* childRecord = Find(child))
            ReleaseSurfaces(*childRecord);
}

// Gives a new picture only to windows that have none, and marks those for painting because the
// picture starts empty. Native views are passed over, but their children are still visited.
void WindowSystem::RestoreSurfaces(WindowRecord& record) {
    if (!record.surface && !record.native) {
        record.surface = MakeImageSurface(record.rect.Width(), record.rect.Height(), display.DeviceScale());
        record.needsPaint = true;
        record.needsErase = true;
    }
    for (HWND child : record.children)
        if (WindowRecord* childRecord = Find(child))
            RestoreSurfaces(*childRecord);
}

// Changes the visible bit and what follows from it, without sending WM_SHOWWINDOW; callers do
// that. The bit changes first because PlaceNative reads it through ReallyVisible. A child repaints
// through its parent, while a top-level window gains or drops the pictures of its whole tree.
void WindowSystem::ApplyVisibility(WindowRecord& record, bool visible) {
    if (visible)
        record.style |= WS_VISIBLE;
    else
        record.style &= ~WS_VISIBLE;
    if (record.parent) {
        // The parent is painted again anyway: a fresh picture keeps the area the shown view now covers, which
        // its paint leaves out, from holding memory (the game window was painted whole before its page came).
        if (WindowRecord* parent = Find(record.parent); visible && record.native && parent && parent->surface)
            parent->surface =
                MakeImageSurface(parent->rect.Width(), parent->rect.Height(), display.DeviceScale());
        Invalidate(record.parent, true);
        if (visible)
            Invalidate(record.handle, true);
    } else {
        if (visible) {
            RestoreSurfaces(record);
            Invalidate(record.handle, true);
        } else {
            ReleaseSurfaces(record);
        }
        NotifyDisplay(record);
    }
    if (record.native)
        PlaceNative(record.handle);
    // Whether a native child shows depends on this window too, so it is placed again although its
    // own bit has not changed.
    for (HWND child : record.children)
        if (WindowRecord* childRecord = Find(child); childRecord && childRecord->native)
            PlaceNative(child);
}

// Returns whether the window was visible before, not whether the command worked. WM_SHOWWINDOW is
// sent only when visibility changes, and before it does, so the handler still sees the old state.
bool WindowSystem::Show(HWND window, int command) {
    Hold hold(*this, window);
    WindowRecord* record = hold.Record();
    if (!record)
        return false;
    const bool wasVisible = record->Visible();
    switch (command) {
    case SW_HIDE:
        if (wasVisible) {
            Send(window, WM_SHOWWINDOW, FALSE, 0);
            if (!record->destroyed)
                ApplyVisibility(*record, false);
            // Hiding the active top-level window leaves no window active; none is chosen in its
            // place.
            if (!record->destroyed && !record->parent)
                Deactivate(window);
        }
        break;
    case SW_MINIMIZE:
    case SW_SHOWMINIMIZED:
        if (!wasVisible) {
            Send(window, WM_SHOWWINDOW, TRUE, 0);
            if (record->destroyed)
                break;
            ApplyVisibility(*record, true);
        }
        if (!record->minimized && !record->parent)
            Minimize(*record);
        break;
    default: {
        if (!wasVisible) {
            Send(window, WM_SHOWWINDOW, TRUE, 0);
            if (record->destroyed)
                break;
            ApplyVisibility(*record, true);
        }
        // Other showing commands make a minimized window visible but leave it minimized.
        const bool restores = command == SW_SHOWNORMAL || command == SW_RESTORE;
        if (record->minimized && restores)
            Restore(*record);
        break;
    }
    }
    return wasVisible;
}

// Both run with the record held by their caller.
void WindowSystem::Minimize(WindowRecord& record) {
    record.minimized = true;
    NotifyDisplay(record);
    // Minimising an owner hides the windows it owns until it is restored.
    for (HWND owned : OwnedBy(record.handle)) {
        Hold ownedHold(*this, owned);
        WindowRecord* ownedRecord = ownedHold.Record();
        if (ownedRecord && ownedRecord->Visible()) {
            // The last argument is nonzero because the hiding comes from the owner; Show passes 0.
            Send(owned, WM_SHOWWINDOW, FALSE, 1);
            if (!ownedRecord->destroyed) {
                // Marks only windows that were visible until now, so Restore does not bring up one
                // that was already hidden.
                ownedRecord->hiddenByOwnerMinimize = true;
                ApplyVisibility(*ownedRecord, false);
            }
        }
    }
    if (!record.destroyed)
        Send(record.handle, WM_SIZE, SIZE_MINIMIZED, 0);
}

void WindowSystem::Restore(WindowRecord& record) {
    record.minimized = false;
    NotifyDisplay(record);
    for (HWND owned : OwnedBy(record.handle)) {
        Hold ownedHold(*this, owned);
        WindowRecord* ownedRecord = ownedHold.Record();
        if (ownedRecord && ownedRecord->hiddenByOwnerMinimize) {
            // Cleared before the message, so the mark is used up whatever the handler does.
            ownedRecord->hiddenByOwnerMinimize = false;
            Send(owned, WM_SHOWWINDOW, TRUE, 3);
            if (!ownedRecord->destroyed)
                ApplyVisibility(*ownedRecord, true);
        }
    }
    if (!record.destroyed) {
        Invalidate(record.handle, true);
        Send(record.handle, WM_SIZE, SIZE_RESTORED, MAKELPARAM(record.rect.Width(), record.rect.Height()));
    }
}

// Applies position, size and order as far as the flags allow. With an old rectangle of
// {10,10,110,60} and a given one of {30,40,230,140}, no flags give {30,40,230,140}, SWP_NOSIZE
// gives {30,40,130,90} and SWP_NOMOVE gives {10,10,210,110}.
void WindowSystem::SetPosition(HWND window, HWND insertAfter, RECT rect, UINT flags) {
    Hold hold(*this, window);
    WindowRecord* record = hold.Record();
    if (!record)
        return;
    const RECT old = record->rect;
    RECT updated = old;
    if (!(flags & SWP_NOMOVE)) {
        updated.right = rect.left + old.Width();
        updated.bottom = rect.top + old.Height();
        updated.left = rect.left;
        updated.top = rect.top;
    }
    if (!(flags & SWP_NOSIZE)) {
        // A negative width or height becomes 0.
        updated.right = updated.left + std::max<LONG>(rect.Width(), 0);
        updated.bottom = updated.top + std::max<LONG>(rect.Height(), 0);
    }
    WindowRecord* parent = record->parent ? Find(record->parent) : nullptr;
    // A child whose parent is going has no siblings left to be ordered among.
    if (!(flags & SWP_NOZORDER) && (parent || !record->parent)) {
        // The last entry is on top. Inserting before insertAfter puts the window directly beneath
        // it: in {A,B,C}, placing A after C gives {B,A,C}. A window that is not a sibling counts
        // as the end of the list, which is the top.
        std::vector<HWND>& siblings = parent ? parent->children : topLevels;
        if (insertAfter == HWND_TOP || insertAfter == nullptr) {
            Erase(siblings, window);
            siblings.push_back(window);
        } else if (insertAfter != window && IsWindow(insertAfter)) {
            Erase(siblings, window);
            auto after = std::find(siblings.begin(), siblings.end(), insertAfter);
            siblings.insert(after == siblings.end() ? siblings.end() : after, window);
        }
        if (record->parent)
            Invalidate(record->parent, false);
    }
    const bool moved = updated.left != old.left || updated.top != old.top;
    const bool sized = updated.Width() != old.Width() || updated.Height() != old.Height();
    record->rect = updated;
    if (sized) {
        // A native view shows its own pixels: its window's picture would never be seen.
        if (!record->native)
            record->surface = MakeImageSurface(updated.Width(), updated.Height(), display.DeviceScale());
        // The new picture is empty, so the window must paint all of it again.
        record->needsPaint = true;
        record->needsErase = true;
    }
    if (moved || sized) {
        if (record->parent)
            Invalidate(record->parent, true);
        else
            NotifyDisplay(*record);
        if (record->native)
            PlaceNative(window);
        if (sized)
            Invalidate(window, true);
    }
    if (moved)
        Send(window, WM_MOVE, 0, MAKELPARAM(updated.left, updated.top));
    // The WM_MOVE handler may have destroyed the window, hence the second look at the flag.
    if (sized && !record->destroyed)
        Send(window, WM_SIZE, SIZE_RESTORED, MAKELPARAM(updated.Width(), updated.Height()));
}

// A child's rectangle is relative to its parent, so each ancestor's corner is added. A child at
// {5,5,25,15} in a pane at (10,20) of a top-level window at (100,100) gives {115,125,135,135}.
RECT WindowSystem::WindowRect(HWND window) const {
    const WindowRecord* record = Find(window);
    if (!record)
        return {};
    RECT rect = record->rect;
    for (const WindowRecord* parent = Find(record->parent); parent; parent = Find(parent->parent)) {
        rect.left += parent->rect.left;
        rect.right += parent->rect.left;
        rect.top += parent->rect.top;
        rect.bottom += parent->rect.top;
    }
    return rect;
}

// Windows have no frame of their own here: the client area is the whole window, which is why
// ClientToScreen adds the window's corner alone.
RECT WindowSystem::ClientRect(HWND window) const {
    const WindowRecord* record = Find(window);
    return record ? RECT{0, 0, record->rect.Width(), record->rect.Height()} : RECT{};
}

POINT WindowSystem::ClientToScreen(HWND window, POINT point) const {
    RECT rect = WindowRect(window);
    return {point.x + rect.left, point.y + rect.top};
}

// Follows parents, not owners, so an owned dialog is its own top-level window.
HWND WindowSystem::TopLevelOf(HWND window) const {
    const WindowRecord* record = Find(window);
    while (record && record->parent)
        record = Find(record->parent);
    return record ? record->handle : nullptr;
}

// Looks at direct children only; if an id occurs twice, the lower window in the order wins.
HWND WindowSystem::ChildById(HWND parent, int id) const {
    const WindowRecord* record = Find(parent);
    if (!record)
        return nullptr;
    for (HWND child : record->children)
        if (Find(child)->controlId == id)
            return child;
    return nullptr;
}

void WindowSystem::SetText(HWND window, std::u16string text) {
    WindowRecord* record = Find(window);
    if (!record)
        return;
    record->text = std::move(text);
    // A child repaints to show its new text; a top-level window's text is left to the display.
    if (record->parent)
        Invalidate(window, true);
    else
        NotifyDisplay(*record);
}

DWORD WindowSystem::Style(HWND window, int index) const {
    const WindowRecord* record = Find(window);
    if (!record)
        return 0;
    return index == GWL_EXSTYLE ? record->exStyle : record->style;
}

void WindowSystem::SetStyle(HWND window, int index, DWORD value) {
    WindowRecord* record = Find(window);
    if (!record)
        return;
    if (index == GWL_EXSTYLE) {
        record->exStyle = value;
    } else {
        // Visibility changes only through showing and hiding.
        record->style = (value & ~WS_VISIBLE) | (record->style & WS_VISIBLE);
    }
    if (!record->parent)
        NotifyDisplay(*record);
}

// Makes the top-level window around the given one active and returns the one active before. An
// unknown handle changes nothing.
HWND WindowSystem::SetActive(HWND window) {
    HWND previous = active;
    HWND topLevel = TopLevelOf(window);
    if (!topLevel)
        return previous;
    // Set before any message goes out, so handlers that ask already see the new active window.
    active = topLevel;
    if (ReallyVisible(topLevel))
        display.Activate(topLevel);
    if (topLevel == previous)
        return previous;
    Hold hold(*this, topLevel);
    if (previous) {
        LeaveKeyboard(previous);
        Send(previous, WM_ACTIVATE, MAKEWPARAM(WA_INACTIVE, 0), LPARAM(topLevel));
    }
    // The previous window's handler may have destroyed this one or activated another; the message
    // would then be out of date.
    if (WindowRecord* record = hold.Record(); record && !record->destroyed && active == topLevel)
        Send(topLevel, WM_ACTIVATE, MAKEWPARAM(WA_ACTIVE, record->minimized ? 1 : 0), LPARAM(previous));
    return previous;
}

void WindowSystem::Deactivate(HWND window) {
    if (active != window)
        return;
    // Cleared first, so a handler that activates another window is not overruled afterwards.
    active = nullptr;
    LeaveKeyboard(window);
    Send(window, WM_ACTIVATE, MAKEWPARAM(WA_INACTIVE, 0), 0);
}

void WindowSystem::LeaveKeyboard(HWND topLevel) {
    // Takes the focus away only if it lies in this window's tree.
    if (HWND focus = FocusWindow(); focus && TopLevelOf(focus) == topLevel)
        SetFocusWindow(nullptr);
}

bool WindowSystem::ReallyVisible(HWND window) const {
    for (const WindowRecord* record = Find(window); record; record = Find(record->parent))
        if (!record->Visible())
            return false;
    return window != nullptr;
}

void WindowSystem::NotifyDisplay(const WindowRecord& record) {
    // A held record can outlive its window, so the flag keeps the display from hearing about a
    // handle already taken away.
    if (!record.parent && !record.destroyed)
        display.TopLevelChanged(record.handle);
}

// Takes over a new corner and keeps the size. Unlike SetPosition it does not tell the display, and
// a repeated position sends no second WM_MOVE.
void WindowSystem::UserMoved(HWND window, POINT topLeft) {
    WindowRecord* record = Find(window);
    if (!record || (record->rect.left == topLeft.x && record->rect.top == topLeft.y))
        return;
    const RECT old = record->rect;
    record->rect = {topLeft.x, topLeft.y, topLeft.x + old.Width(), topLeft.y + old.Height()};
    Send(window, WM_MOVE, 0, MAKELPARAM(topLeft.x, topLeft.y));
}

void WindowSystem::UserMinimized(HWND window, bool minimized) {
    Hold hold(*this, window);
    WindowRecord* record = hold.Record();
    // Minimize and Restore set the flag before telling the display, so a report that merely echoes
    // their change ends here.
    if (!record || record->minimized == minimized || !record->Visible())
        return;
    if (minimized)
        Minimize(*record);
    else
        Restore(*record);
}

} // namespace platform
