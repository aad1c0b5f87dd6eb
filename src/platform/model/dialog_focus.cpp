/*
 * Chooses the control that gets the keyboard from the window records, then hands it to
 * SetFocusWindow, which also records the choice for next time.
 */
#include "platform/model/dialog_focus.h"

#include "platform/model/input.h"
#include "platform/model/window_system.h"

namespace platform {

namespace {

bool TakesFocus(const WindowSystem& windows, HWND control) {
    const WindowRecord* record = windows.Find(control);
    return record && !(record->style & WS_DISABLED) && windows.ReallyVisible(control);
}

} // namespace

HWND FirstTabStop(HWND dialog) {
    WindowSystem& windows = Windows();
    const WindowRecord* record = windows.Find(dialog);
    if (!record)
        return nullptr;
    // Direct children only; tab stops nested deeper are not considered.
    for (HWND child : record->children) {
        const WindowRecord* childRecord = windows.Find(child);
        if (childRecord->style & WS_TABSTOP && childRecord->Visible() && !(childRecord->style & WS_DISABLED))
            return child;
    }
    return nullptr;
}

void FocusOnActivation(HWND dialog) {
    WindowSystem& windows = Windows();
    const WindowRecord* record = windows.Find(dialog);
    if (!record)
        return;
    // The remembered control may since have been destroyed, disabled or hidden, so it is checked
    // before use.
    HWND last = record->lastFocus;
    HWND control =
        last && windows.TopLevelOf(last) == dialog && TakesFocus(windows, last) ? last : FirstTabStop(dialog);
    // With no candidate the focus stays where it is.
    if (control)
        SetFocusWindow(control);
}

} // namespace platform
