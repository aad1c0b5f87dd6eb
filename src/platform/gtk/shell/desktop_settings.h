// What the player set on the desktop, as GTK reads it (XSETTINGS, or settings.ini without a settings daemon).
#pragma once

#include "platform/contract/display.h"

namespace platform::x11 {

DoubleClickLimits DesktopDoubleClick();

} // namespace platform::x11
