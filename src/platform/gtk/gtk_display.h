// The real display: the window model shown on an X11 desktop through GTK 3, WebKitGTK and Xlib.
#pragma once

#include "platform/contract/display.h"
#include "platform/gtk/web/login_site.h"

#include <memory>

namespace platform {

// Opens GTK on its X11 backend (Wayland sessions go through XWayland); false when there is no X display.
bool OpenGtk(int& argc, char** argv);
// The display on the X server GTK opened; made by the platform, once OpenGtk has succeeded. Its web engine
// trusts the system's store and, for `loginSite`'s host alone, the site's certificate.
std::unique_ptr<Display> MakeGtkDisplay(const x11::LoginSite& loginSite);

} // namespace platform
