// Dialogs made from templates: modal runs and modeless creation, initialisation, OK and Cancel, and the data
// exchange that binds controls to members by number.
#pragma once

#include "framework/occ.h"
#include "framework/wnd.h"

#include <memory>
#include <optional>

class CDataExchange {
public:
    CDataExchange(CWnd* dialog, BOOL saveAndValidate)
        : m_pDlgWnd(dialog), m_bSaveAndValidate(saveAndValidate) {}
    CWnd* m_pDlgWnd;
    BOOL m_bSaveAndValidate;
};

// Binds the control with this number to a framework object, which then answers its messages.
void DDX_Control(CDataExchange* exchange, int id, CWnd& control);

class CDialog : public CWnd {
public:
    explicit CDialog(UINT templateId = 0, CWnd* parent = nullptr);
    ~CDialog() override;

    virtual INT_PTR DoModal();
    BOOL Create(UINT templateId, CWnd* parent = nullptr);
    void EndDialog(int result);
    virtual BOOL OnInitDialog();
    virtual void OnOK();
    virtual void OnCancel();
    virtual void DoDataExchange(CDataExchange*) {}
    BOOL UpdateData(BOOL saveAndValidate = TRUE);
    BOOL PreTranslateMessage(MSG* message) override;
    const MessageMap& GetMessageMap() const override;

    UINT m_nIDHelp = 0;

    // Creates an ActiveX-style control in this dialog through the installed container manager's site.
    BOOL CreateControl(const platform::DialogControlTemplate& control, const RECT& rect);

protected:
    UINT templateId;
    CWnd* parentWindow;

private:
    BOOL CreateFromTemplate(HWND owner);
    LRESULT HandleInitDialog(WPARAM, LPARAM);
    void HandleOk() { OnOK(); }
    void HandleCancel() { OnCancel(); }

    std::unique_ptr<COleControlContainer> controlContainer;
    HFONT templateFont = nullptr;
    bool modalRunning = false;
    std::optional<int> modalResult;
};

class CDialogEx : public CDialog {
public:
    using CDialog::CDialog;
};
