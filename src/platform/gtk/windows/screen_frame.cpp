/*
 * Shifts points and the work area between X screen and model coordinates by the primary monitor's
 * corner; sizes stay as they are.
 */
#include "platform/gtk/windows/screen_frame.h"

namespace platform::x11 {

RECT ModelWorkArea(const ScreenFrame& frame) {
    // With monitor.left 1920 and workArea.left 1950, the model's left is 30.
    const POINT topLeft = FromScreen(frame, {frame.workArea.left, frame.workArea.top});
    return {topLeft.x, topLeft.y, topLeft.x + frame.workArea.Width(), topLeft.y + frame.workArea.Height()};
}

SIZE ModelScreenSize(const ScreenFrame& frame) {
    return {frame.monitor.Width(), frame.monitor.Height()};
}

POINT ToScreen(const ScreenFrame& frame, POINT model) {
    return {model.x + frame.monitor.left, model.y + frame.monitor.top};
}

POINT FromScreen(const ScreenFrame& frame, POINT screen) {
    return {screen.x - frame.monitor.left, screen.y - frame.monitor.top};
}

} // namespace platform::x11
