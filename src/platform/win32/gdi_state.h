// What the drawing calls keep: every live bitmap, brush and font, the device contexts handed out, the icons
// made from pictures, the stock objects, and the face brush and text-measuring context made on first use.
#pragma once

// Before GLib, whose TRUE and FALSE are macros.
#include "platform/win32/gdi.h"

#include "platform/support/glib_ptr.h"

#include <pango/pango.h>

#include <map>
#include <memory>
#include <vector>

namespace platform {

struct GdiState {
    GdiState();
    GdiState(const GdiState&) = delete;
    GdiState& operator=(const GdiState&) = delete;
    ~GdiState();

    std::map<GdiObject*, std::unique_ptr<GdiObject>> objects;
    std::map<HDC, std::unique_ptr<HDC__>> contexts;
    // Icons live as long as the platform, as icons loaded from resources do.
    std::vector<std::unique_ptr<HICON__>> icons;
    // Stock objects are never in `objects`, so deleting one does nothing.
    HBRUSH__ nullBrush;
    HFONT__ systemFont;
    HBRUSH faceBrush = nullptr;
    GObjectPtr<PangoContext> measuring;
};

} // namespace platform
