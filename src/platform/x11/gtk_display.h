// The real display: the window model shown on an X11 desktop through GTK 3, WebKitGTK and Xlib.
#pragma once

#include "platform/display.h"

#include <memory>

namespace platform {

// Opens GTK on its X11 backend (Wayland sessions go through XWayland); null when there is no X display.
std::unique_ptr<Display> CreateGtkDisplay(int& argc, char** argv);

} // namespace platform
