// Framework wrappers of the built-in controls: buttons, statics and the tool-tip control.
#pragma once

#include "framework/wnd.h"
#include "platform/controls/controls.h"

class CButton : public CWnd {
public:
    const MessageMap& GetMessageMap() const override;
};

class CStatic : public CWnd {};

class CToolTipCtrl : public CWnd {
public:
    BOOL Create(CWnd* owner, DWORD style = 0);
    // A tool that is a whole window, named by its handle.
    BOOL AddTool(CWnd* tool, const std::u16string& text);
    void RelayEvent(MSG* message);
};
