// The login web panel: a colour-keyed layered window exactly over the login window, holding the login page
// and the two window buttons; it catches the page's jump to the game and hands the address over.
#pragma once

#include "browser/web_browser2.h"
#include "framework/dialog.h"
#include "framework/gdi_objects.h"
#include "skin/layered_window_skin.h"
#include "skin/png_button.h"

#include <string>

class CLoginDlg;

class CLoginActiveDlg : public CDialogEx {
public:
    static constexpr UINT templateNumber = 132;

    explicit CLoginActiveDlg(CLoginDlg* loginWindow);
    ~CLoginActiveDlg() override;

    BOOL OnInitDialog() override;
    void OnOK() override {}
    void OnCancel() override {}
    void DoDataExchange(CDataExchange* exchange) override;
    const MessageMap& GetMessageMap() const override;
    const EventSinkMap* GetEventSinkMap() const override;
    void SetupButtons();

    // The login page: the operator's login host is a setting of the build.
    static std::u16string LoginPageAddress();
    // Whether a navigation goes to the game: "client=1" anywhere, exactly, case-sensitive.
    static bool IsGameAddress(const std::u16string& address);

    LayeredWindowSkin skin;
    CBrush keyBrush;
    COLORREF colorKey = 0x0000FFFF;
    CLoginDlg* loginWindow;
    CWebBrowser2 browser;
    CPngButton minimizeButton;
    CPngButton closeButton;

private:
    void OnMove(int x, int y);
    LRESULT OnNcHitTest(CPoint point);
    HBRUSH OnCtlColor(CDC* dc, CWnd* control, UINT kind);
    void OnMinimize();
    void OnClose();
    void DocumentCompleteBrowser(IDispatch* frame, VARIANT* url);
    void NavigateComplete2Browser(IDispatch* frame, VARIANT* url);
    void BeforeNavigate2Browser(IDispatch* frame, VARIANT* url, VARIANT* flags, VARIANT* targetFrameName,
                                VARIANT* postData, VARIANT* headers, BOOL* cancel);
};
