// Reading a window's property through Xlib.
#pragma once

#include "platform/support/c_handle.h"

#include <X11/Xlib.h>

#include <string>
#include <vector>

namespace platform::x11 {

// Memory Xlib hands out, such as a property's items or a window's children.
template <typename T> using XMemory = CHandle<T, XFree>;

// The 32-bit values (cardinals, atoms, WM_STATE) of a window's property of that type; empty when it has none.
std::vector<long> LongProperty(::Display* display, ::Window window, Atom name, Atom type);
// The text of a window's 8-bit property of that type (a name); empty when it has none.
std::string TextProperty(::Display* display, ::Window window, Atom name, Atom type);

} // namespace platform::x11
