/*
 * Shows the confirmation as a bitmap-skinned dialog of fixed size that ends through OnOK or
 * OnCancel. The caller sets mode before DoModal, because OnInitDialog reads it once to choose the
 * texts. OnInitDialog also loads the images and the font and places the controls; from then on
 * OnPaint stretches the background over the client area and OnCtlColor lets the two texts show it.
 * The bitmap and the font are members because they are needed as long as the window stands.
 */
#include "game/confirm_dlg.h"

#include "platform/win32/win_api.h"
#include "skin/window_painting.h"

namespace {

constexpr int titleId = 1002;
constexpr int messageId = 1003;
constexpr int okId = 1008;
constexpr int cancelId = 1009;
constexpr int backgroundBitmap = 177;
constexpr UINT okStrip = 175;
constexpr UINT cancelStrip = 176;
constexpr COLORREF textColor = RGB(255, 255, 255);

} // namespace

CConfirmDlg::CConfirmDlg() : CDialogEx(templateNumber, nullptr) {}

CConfirmDlg::~CConfirmDlg() {
    background.DeleteObject();
    titleFont.DeleteObject();
}

const MessageMap& CConfirmDlg::GetMessageMap() const {
    // The buttons are numbered 1008 and 1009 rather than IDOK and IDCANCEL, so these entries are
    // what takes a click on them to OnOK and OnCancel.
    static const MessageMap map(&CDialogEx::GetMessageMap(), {
                                                                 OnCommand(okId, &CConfirmDlg::OnOK),
                                                                 OnCommand(cancelId, &CConfirmDlg::OnCancel),
                                                                 OnWmPaint(&CConfirmDlg::OnPaint),
                                                                 OnWmClose(&CConfirmDlg::OnClose),
                                                                 OnWmCtlColor(&CConfirmDlg::OnCtlColor),
                                                             });
    return map;
}

void CConfirmDlg::DoDataExchange(CDataExchange* exchange) {
    CDialogEx::DoDataExchange(exchange);
    DDX_Control(exchange, okId, okButton);
    DDX_Control(exchange, cancelId, cancelButton);
    DDX_Control(exchange, titleId, titleText);
    DDX_Control(exchange, messageId, messageText);
}

BOOL CConfirmDlg::OnInitDialog() {
    CDialogEx::OnInitDialog();
    background.LoadBitmap(backgroundBitmap);
    okButton.StartGdiplus();
    okButton.SetPng(okStrip);
    // The strip given last lies on top: the cancel button covers the OK button's window where they overlap.
    cancelButton.StartGdiplus();
    cancelButton.SetPng(cancelStrip);
    MoveWindow(0, 0, 256, 110, TRUE);
    CenterWindow();
    // Both button windows are 256 wide: OK spans x 40 to 296 and Cancel starts at 140, which
    // leaves 100 pixels of OK uncovered.
    okButton.MoveWindow(40, 72, 256, 26, TRUE);
    cancelButton.MoveWindow(140, 72, 256, 26, TRUE);
    // The size is in tenths of a point, so 120 gives 12-point Arial.
    titleFont.CreatePointFont(120, u"Arial", nullptr);
    titleText.SetFont(titleFont, TRUE);
    ShowModeTexts();
    titleText.MoveWindow(79, 10, 100, 30, TRUE);
    messageText.MoveWindow(28, 34, 200, 66, TRUE);
    return TRUE;
}

// Any other mode keeps the template's texts.
void CConfirmDlg::ShowModeTexts() {
    if (mode == 0) {
        titleText.SetWindowText(u"关闭游戏");
        messageText.SetWindowText(u"确定要退出游戏吗?");
    } else if (mode == 1) {
        titleText.SetWindowText(u"选服");
        messageText.SetWindowText(u"是否退出当前游戏\uFF0C重新选择新服务器?");
    }
}

void CConfirmDlg::OnPaint() {
    if (IsIconic()) {
        Default();
        return;
    }
    SetWindowPos(this, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    CPaintDC dc(this);
    RECT client;
    GetClientRect(&client);
    StretchBitmap(dc, background, client.Width(), client.Height());
    Default();
}

void CConfirmDlg::OnClose() {
    Default();
}

HBRUSH CConfirmDlg::OnCtlColor(CDC* dc, CWnd* control, UINT) {
    const auto brush = reinterpret_cast<HBRUSH>(Default());
    // Without a control the number is 0, which matches neither text, so the default brush is
    // returned.
    const int id = control ? control->GetDlgCtrlID() : 0;
    if (id != titleId && id != messageId)
        return brush;
    dc->SetBkMode(TRANSPARENT);
    dc->SetTextColor(textColor);
    // The text is written over a copy of the dialog's own pixels, so no box of another colour shows behind
    // it.
    RECT rect;
    // Screen coordinates, turned into client coordinates because the copy below reads from the
    // dialog's client DC.
    control->GetWindowRect(&rect);
    ScreenToClient(&rect);
    CClientDC dialogDC(this);
    dc->BitBlt(0, 0, rect.Width(), rect.Height(), &dialogDC, rect.left, rect.top, SRCCOPY);
    // A null brush erases nothing, so the copied pixels stay behind the text.
    return reinterpret_cast<HBRUSH>(GetStockObject(NULL_BRUSH));
}
