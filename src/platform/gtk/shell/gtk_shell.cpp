#include "platform/gtk/shell/gtk_shell.h"

#include "platform/gtk/shell/popup_menu.h"
#include "platform/gtk/windows/screen.h"
#include "platform/model/window_system.h"

#include <gtk/gtk.h>

namespace platform::x11 {

void GtkShell::SetCursorShape(CursorShape shape) {
    // Asked on every pointer move: only a change of shape reaches the windows.
    if (cursor && shape == cursorShape)
        return;
    cursorShape = shape;
    GdkDisplay* display = gdk_display_get_default();
    const bool hand = shape == CursorShape::Hand;
    cursor = AdoptGObject(gdk_cursor_new_from_name(display, hand ? "pointer" : "default"));
    // Without a cursor theme the X server's own cursor font still has both.
    if (!cursor)
        cursor = AdoptGObject(gdk_cursor_new_for_display(display, hand ? GDK_HAND2 : GDK_LEFT_PTR));
    windows.SetCursor(cursor.get());
}

// Right after a status notifier host's ContextMenu, the pointer is where the host says the player clicked.
POINT GtkShell::CursorPosition() {
    const POINT pointer = trayIcons.MenuPoint().value_or(CurrentPointerPosition());
    return FromScreen(CurrentScreenFrame(), pointer);
}

UINT GtkShell::TrackPopupMenu(HWND owner, const std::vector<MenuItemRecord>& items, POINT at) {
    // The host shows it, and says later which item the player chose.
    if (trayIcons.TakeMenu(owner, items))
        return 0;
    trayIcons.ForgetMenuPoint();
    return RunPopupMenu(items, ToScreen(CurrentScreenFrame(), at));
}

void GtkShell::ShowToolTip(HWND, const std::u16string& text, POINT screenPoint) {
    toolTip.Show(text, ToScreen(CurrentScreenFrame(), screenPoint));
}

int GtkShell::MessageBox(HWND owner, const std::u16string& text, const std::u16string& caption, UINT type) {
    TopLevelWindow* parent = windows.Find(Windows().TopLevelOf(owner));
    GtkWindow* parentWindow = parent && parent->Mapped() ? parent->Window() : nullptr;
    return RunMessageBox(parentWindow, text, caption, type);
}

} // namespace platform::x11
