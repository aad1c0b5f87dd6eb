// The small skinned modal dialog that asks the player to confirm leaving the game (mode 0) or leaving it to
// choose another server (mode 1); callers act on IDOK only.
#pragma once

#include "framework/controls.h"
#include "framework/dialog.h"
#include "framework/gdi_objects.h"
#include "skin/png_button.h"

class CConfirmDlg : public CDialogEx {
public:
    static constexpr UINT templateNumber = 172;

    CConfirmDlg();
    ~CConfirmDlg() override;

    const MessageMap& GetMessageMap() const override;

    int mode = 0;
    CPngButton okButton;
    CPngButton cancelButton;
    CBitmap background;
    CStatic titleText;
    CStatic messageText;
    CFont titleFont;

protected:
    void DoDataExchange(CDataExchange* exchange) override;
    BOOL OnInitDialog() override;

private:
    void OnPaint();
    void OnClose();
    HBRUSH OnCtlColor(CDC* dc, CWnd* control, UINT kind);
    void ShowModeTexts();
};
