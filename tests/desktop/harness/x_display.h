#pragma once

// GoogleTest names a type None, which Xlib defines as a macro, so GoogleTest must be read first.
#include <gtest/gtest.h>

#include "platform/support/c_handle.h"

#include <X11/Xlib.h>

#include <memory>
#include <string>

namespace desktop {

struct DisplayCloser {
    void operator()(::Display* display) const { XCloseDisplay(display); }
};
using DisplayConnection = std::unique_ptr<::Display, DisplayCloser>;

DisplayConnection OpenDisplay(const std::string& name);

// Windows of other programs come and go while a test looks at them; a BadWindow from a query must not end
// the test program (Xlib's default handler exits). The trap counts errors instead, for the process.
void InstallTolerantErrorHandler();
unsigned long XErrorCount();

// Frees memory Xlib returned.
template <typename T> using XPtr = platform::CHandle<T, XFree>;

Atom InternAtom(::Display* display, const char* name);
std::string AtomName(::Display* display, Atom atom);

} // namespace desktop
