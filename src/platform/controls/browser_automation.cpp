/*
 * Turns a call by dispatch number into a call on the control's native web view, checking window,
 * view and arguments first so that a refused call leaves the page as it was.
 */
#include "platform/controls/browser_automation.h"

#include "platform/controls/browser_control.h"
#include "platform/controls/controls.h"
#include "platform/model/window_system.h"

namespace platform {

namespace {

// A caller may leave out an optional argument either way, by a null pointer or by an empty
// variant.
bool IsEmpty(const VARIANT* argument) {
    return !argument || argument->vt == VT_EMPTY;
}

} // namespace

HRESULT InvokeBrowser(HWND control, const BrowserCall& call) {
    const WindowRecord* record = Windows().Find(control);
    if (!record || record->className != browserClass)
        return E_HANDLE;
    // A browser control can exist without a view when the display created none, which is a failure
    // rather than a wrong handle.
    NativeBrowser* native = BrowserOf(control);
    if (!native)
        return E_FAIL;
    switch (call.dispid) {
    case 0x68:
        if (!call.url)
            return E_INVALIDARG;
        // Only the plain form is supported: this frame, no flags, no post data, no extra headers.
        for (const VARIANT* argument : call.arguments)
            if (!IsEmpty(argument))
                return E_NOTIMPL;
        native->Navigate(*call.url);
        return S_OK;
    case -550:
        native->Reload();
        return S_OK;
    case 0x197: {
        const VARIANT* value = call.arguments[0];
        if (!value || value->vt != VT_BOOL)
            return E_INVALIDARG;
        // Any value other than VARIANT_FALSE counts as true, not just VARIANT_TRUE.
        if (value->boolVal != VARIANT_FALSE)
            return E_NOTIMPL;
        native->LeaveFullScreen();
        return S_OK;
    }
    default:
        return DISP_E_MEMBERNOTFOUND;
    }
}

} // namespace platform
