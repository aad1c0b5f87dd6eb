// The web-browser control of a dialog, driven through its automation interface by dispatch number.
#pragma once

#include "framework/wnd.h"
#include "platform/com/variant.h"

#include <string>

class CCreateContext;

class CWebBrowser2 : public CWnd {
public:
    static constexpr DISPID dispidNavigate = 0x68;
    static constexpr DISPID dispidRefresh = -550;
    static constexpr DISPID dispidFullScreen = 0x197;

    // Creates the control in place as a child of the parent dialog; the launcher's browsers come from their
    // templates instead, so only a caller outside the launcher would use it.
    virtual BOOL Create(const char* className, const std::u16string& windowName, DWORD style,
                        const RECT& rect, CWnd* parent, UINT id, CCreateContext* context = nullptr);

    // A plain GET of the address in this browser's own top-level frame; the four VARIANTs are passed on as
    // given.
    void Navigate(const std::u16string& url, VARIANT* flags, VARIANT* targetFrameName, VARIANT* postData,
                  VARIANT* headers);
    void Refresh();
    // The FullScreen property: FALSE takes the page out of the full screen it asked for.
    void SetFullScreen(BOOL fullScreen);
};
