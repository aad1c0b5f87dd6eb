/*
 * Turns method calls into automation calls on the browser control's window. Navigate,
 * SetFullScreen and Refresh fill a BrowserCall with a dispatch number and pass it to
 * platform::InvokeBrowser, and do nothing while there is no window. Create gets that window from
 * the parent dialog's container.
 */
#include "browser/web_browser2.h"

#include "framework/dialog.h"
#include "platform/controls/browser_automation.h"
#include "platform/controls/controls.h"

BOOL CWebBrowser2::Create(const char*, const std::u16string& windowName, DWORD style, const RECT& rect,
                          CWnd* parent, UINT id, CCreateContext*) {
    auto* dialog = dynamic_cast<CDialog*>(parent);
    if (!dialog)
        return FALSE;
    platform::DialogControlTemplate control;
    control.className = platform::browserClass;
    control.text = windowName;
    control.style = style;
    control.id = int(id);
    if (!dialog->CreateControl(control, rect))
        return FALSE;
    // CreateControl leaves the new control with the dialog's container; this object gets hold of
    // it by its number.
    return SubclassDlgItem(int(id), dialog);
}

void CWebBrowser2::Navigate(const std::u16string& url, VARIANT* flags, VARIANT* targetFrameName,
                            VARIANT* postData, VARIANT* headers) {
    if (!m_hWnd)
        return;
    platform::BrowserCall call;
    call.dispid = dispidNavigate;
    call.url = &url;
    call.arguments = {flags, targetFrameName, postData, headers};
    platform::InvokeBrowser(m_hWnd, call);
}

void CWebBrowser2::SetFullScreen(BOOL fullScreen) {
    if (!m_hWnd)
        return;
    VARIANT value;
    VariantInit(&value);
    value.vt = VT_BOOL;
    // VARIANT_TRUE is -1, so a BOOL of 1 is converted rather than copied.
    value.boolVal = fullScreen ? VARIANT_TRUE : VARIANT_FALSE;
    platform::BrowserCall call;
    call.dispid = dispidFullScreen;
    call.arguments = {&value, nullptr, nullptr, nullptr};
    platform::InvokeBrowser(m_hWnd, call);
}

void CWebBrowser2::Refresh() {
    if (!m_hWnd)
        return;
    platform::BrowserCall call;
    call.dispid = dispidRefresh;
    platform::InvokeBrowser(m_hWnd, call);
}
