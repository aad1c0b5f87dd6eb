// The window manager's reports; the user's are answered in input.cpp, the notification area's in shell.cpp.
#include "platform/contract/display_reports.h"

#include "platform/model/message_loop.h"
#include "platform/model/model.h"

namespace platform {

void DisplayReports::WindowMoved(HWND window, POINT topLeft) {
    model.windows.UserMoved(window, topLeft);
}

void DisplayReports::WindowMinimized(HWND window, bool minimized) {
    model.windows.UserMinimized(window, minimized);
}

void DisplayReports::WindowActivated(HWND window) {
    if (model.windows.Active() != window)
        model.windows.SetActive(window);
}

void DisplayReports::CloseRequested(HWND window) {
    PostMessageToWindow(window, WM_CLOSE, 0, 0);
}

} // namespace platform
