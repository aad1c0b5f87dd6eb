/*
 * Sorts a model rectangle by exact comparison, trying the screen before the work area, so where
 * the two are equal a place that fills them is full screen, not maximised.
 */
#include "platform/gtk/windows/window_manager_mode.h"

namespace platform::x11 {

WindowManagerMode ModeForPlace(const RECT& place, const ScreenFrame& frame) {
    const SIZE screen = ModelScreenSize(frame);
    if (place == RECT{0, 0, screen.cx, screen.cy})
        return WindowManagerMode::FullScreen;
    const RECT workArea = ModelWorkArea(frame);
    const bool workAreaSized = place.Width() == workArea.Width() && place.Height() == workArea.Height();
    // With a work area of {0, 30, 1280, 800}, {0, 0, 1280, 770} also counts as maximised.
    const bool atCorner =
        (place.left == workArea.left && place.top == workArea.top) || (place.left == 0 && place.top == 0);
    return workAreaSized && atCorner ? WindowManagerMode::Maximized : WindowManagerMode::Normal;
}

} // namespace platform::x11
