// The web-browser control: a native web view at the control's rectangle, its events passed to a sink.
#pragma once

#include "platform/contract/display.h"
#include "platform/contract/win_types.h"

namespace platform {

// The framework's control site listens here for the control's events.
void SetBrowserEventSink(HWND control, BrowserEvents* sink);
NativeBrowser* BrowserOf(HWND control);
// Whether the control's pages may start sound unasked, from its next navigation on.
void SetBrowserAutoplay(HWND control, Autoplay autoplay);

} // namespace platform
