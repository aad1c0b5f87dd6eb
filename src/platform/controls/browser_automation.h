// The browser control's automation: its methods called by dispatch number, as a wrapper calls them.
#pragma once

#include "platform/com/variant.h"

#include <array>
#include <string>

namespace platform {

struct BrowserCall {
    DISPID dispid = 0;
    const std::u16string* url = nullptr; // Navigate's address
    std::array<VARIANT*, 4>
        arguments{}; // Navigate's Flags, TargetFrameName, PostData, Headers; FullScreen's value
};

// Navigate (0x68) loads the address in the control's own frame; Refresh (-550) reloads; putting FullScreen
// (0x197) to false takes the page out of its full screen (a page enters it only by itself: true is
// E_NOTIMPL). Other numbers are DISP_E_MEMBERNOTFOUND; a window that is not a browser control is E_HANDLE.
HRESULT InvokeBrowser(HWND control, const BrowserCall& call);

} // namespace platform
