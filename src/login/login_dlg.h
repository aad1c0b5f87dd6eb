// The login window: a per-pixel-alpha layered window showing the login artwork, centred on the screen, that
// owns the login web panel lying exactly over it and moves together with it.
#pragma once

#include "framework/dialog.h"
#include "skin/layered_window_skin.h"

class CLoginActiveDlg;

class CLoginDlg : public CDialogEx {
public:
    static constexpr UINT templateNumber = 102;

    CLoginDlg();
    ~CLoginDlg() override;

    BOOL OnInitDialog() override;
    void OnOK() override {}
    void OnCancel() override {}
    const MessageMap& GetMessageMap() const override;
    const EventSinkMap* GetEventSinkMap() const override;

    HICON icon = nullptr;
    BOOL loginLeads = FALSE;
    CLoginActiveDlg* webPanel = nullptr;
    LayeredWindowSkin skin;

private:
    void OnPaint();
    HCURSOR OnQueryDragIcon();
    int OnCreate();
    LRESULT OnNcHitTest(CPoint point);
    void OnTimer(UINT_PTR id);
    void OnMove(int x, int y);
    void OnShowWindow(BOOL show, UINT status);
    void OnClose();
    void CreateWebPanel();
};
