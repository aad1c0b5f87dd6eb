// Message boxes and tool tips: small GTK windows of their own.
#pragma once

#include "platform/contract/win_types.h"
#include "platform/support/glib_handles.h"

#include <string>

namespace platform::x11 {

// A dialog with the text, the caption as its title and an OK button, run in a nested loop, above every window
// of the launcher and with the keyboard focus; IDOK, or 0 when a quit ended the loop first. `parent` may be
// null.
int RunMessageBox(GtkWindow* parent, const std::u16string& text, const std::u16string& caption, UINT type);

// One tip at a time, shown just below and right of the pointer.
class ToolTipWindow {
public:
    void Show(const std::u16string& text, POINT screenPoint);
    void Hide();

private:
    WidgetPtr window;
    GtkWidget* label = nullptr; // owned by the window
};

} // namespace platform::x11
