// The window manager's reports; the user's are answered in input.cpp, the notification area's in shell.cpp.
#include "platform/display_reports.h"

#include "platform/message_loop.h"
#include "platform/platform.h"

namespace platform {

void DisplayReports::WindowMoved(HWND window, POINT topLeft) {
    platform.windows.UserMoved(window, topLeft);
}

void DisplayReports::WindowMinimized(HWND window, bool minimized) {
    platform.windows.UserMinimized(window, minimized);
}

void DisplayReports::WindowActivated(HWND window) {
    if (platform.windows.Active() != window)
        platform.windows.SetActive(window);
}

void DisplayReports::CloseRequested(HWND window) {
    PostMessageToWindow(window, WM_CLOSE, 0, 0);
}

} // namespace platform
