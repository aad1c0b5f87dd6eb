// The desktop as the model sees it: the primary monitor, its top-left corner the model's origin as on the
// system the launcher was written for, in the logical pixels GDK places windows in.
#pragma once

#include "platform/contract/win_types.h"

namespace platform::x11 {

struct ScreenFrame {
    RECT monitor;  // the primary monitor, in logical pixels of the whole X screen
    RECT workArea; // its part free of panels and docks, same pixels
    int scale = 1; // device pixels to a logical pixel
};

// The model's work area and screen size: the primary monitor's, from the model's origin.
RECT ModelWorkArea(const ScreenFrame& frame);
SIZE ModelScreenSize(const ScreenFrame& frame);
// A model point on the X screen in logical pixels, and back.
POINT ToScreen(const ScreenFrame& frame, POINT model);
POINT FromScreen(const ScreenFrame& frame, POINT screen);

} // namespace platform::x11
