/*
 * Creates the tool-tip window and passes its requests on as TTM messages; a button adds no
 * handlers to those of CWnd.
 */
#include "framework/controls.h"

const MessageMap& CButton::GetMessageMap() const {
    static const MessageMap map(&CWnd::GetMessageMap(), {});
    return map;
}

BOOL CToolTipCtrl::Create(CWnd* owner, DWORD style) {
    platform::CreateParams params;
    params.className = platform::toolTipClass;
    params.style = WS_POPUP | style;
    params.parentOrOwner = owner ? owner->m_hWnd : nullptr;
    return CreateWindowFor(params);
}

BOOL CToolTipCtrl::AddTool(CWnd* tool, const std::u16string& text) {
    if (!tool)
        return FALSE;
    TOOLINFOW info;
    // With TTF_IDISHWND uId is read as a window handle, and TTF_SUBCLASS lets the tip watch that
    // window's mouse messages itself.
    info.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
    info.hwnd = tool->GetParent() ? tool->GetParent()->m_hWnd : nullptr;
    info.uId = UINT_PTR(tool->m_hWnd);
    info.text = text;
    return BOOL(SendMessage(TTM_ADDTOOLW, 0, LPARAM(&info)));
}

void CToolTipCtrl::RelayEvent(MSG* message) {
    SendMessage(TTM_RELAYEVENT, 0, LPARAM(message));
}
