// Virtual-key codes of the window system against X key symbols and GDK modifier masks.
#pragma once

#include "platform/contract/win_types.h"

#include <X11/X.h>

namespace platform::x11 {

// 0 when the key has no virtual-key code the launcher knows.
UINT VirtualKeyFromKeySym(unsigned long keySym);
// NoSymbol when the virtual key has no X key symbol.
unsigned long KeySymFromVirtualKey(UINT virtualKey);
// MOD_ALT, MOD_CONTROL, MOD_SHIFT, MOD_WIN against X modifier masks (lock modifiers aside).
unsigned XModifiersFromHotKey(UINT modifiers);
UINT HotKeyModifiersFromX(unsigned state);

} // namespace platform::x11
