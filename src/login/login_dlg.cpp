/*
 * Runs the login window, whose look comes from a picture resource, and keeps the web panel on the
 * same rectangle. OnInitDialog creates the panel, sizes and centres this window from the picture,
 * then lays the panel over it. Afterwards a hit test sets loginLeads, which OnMove requires before
 * it carries the panel along. Showing and hiding are passed on to the panel, and closing ends the
 * modal loop.
 */
#include "login/login_dlg.h"

#include "framework/gdi_objects.h"
#include "login/login_active_dlg.h"
#include "platform/win32/shell.h"
#include "skin/window_painting.h"

namespace {

constexpr UINT loginArtwork = 155;
constexpr int iconNumber = 128;

} // namespace

CLoginDlg::CLoginDlg() : CDialogEx(templateNumber, nullptr) {
    icon = LoadIconW(AfxGetResourceHandle(), iconNumber);
}

// The panel object belongs to the application, which deletes it after the modal loop.
CLoginDlg::~CLoginDlg() = default;

const MessageMap& CLoginDlg::GetMessageMap() const {
    static const MessageMap map(&CDialogEx::GetMessageMap(),
                                {
                                    OnWmPaint(&CLoginDlg::OnPaint),
                                    OnWmQueryDragIcon(&CLoginDlg::OnQueryDragIcon),
                                    OnWmCreate(&CLoginDlg::OnCreate),
                                    OnWmNcHitTest(&CLoginDlg::OnNcHitTest),
                                    OnWmTimer(&CLoginDlg::OnTimer),
                                    OnWmMove(&CLoginDlg::OnMove),
                                    OnWmShowWindow(&CLoginDlg::OnShowWindow),
                                    OnWmClose(&CLoginDlg::OnClose),
                                });
    return map;
}

const EventSinkMap* CLoginDlg::GetEventSinkMap() const {
    static const EventSinkMap map({});
    return &map;
}

BOOL CLoginDlg::OnInitDialog() {
    CDialogEx::OnInitDialog();
    SetWindowText(u"云栈寒石录");
    skin.window = m_hWnd;
    SetIcon(icon, TRUE);
    SetIcon(icon, FALSE);
    // loginLeads starts FALSE, so OnMove does not carry the panel through the sizing and centring
    // below; the panel is placed explicitly afterwards.
    CreateWebPanel();
    ModifyStyle(WS_CAPTION, 0);
    // Without the picture there is no size to take, so both windows keep the geometry they were
    // created with.
    if (!skin.png.LoadFromResource(loginArtwork, AfxGetResourceHandle()))
        return TRUE;
    MoveWindow(0, 0, int(skin.png.Width()), int(skin.png.Height()), TRUE);
    CenterWindow();
    RECT rect;
    GetWindowRect(&rect);
    if (webPanel)
        webPanel->MoveWindow(rect.left, rect.top, rect.Width(), rect.Height(), TRUE);
    skin.PaintFromPng();
    return TRUE;
}

void CLoginDlg::CreateWebPanel() {
    // The pointer is set before the panel has a window, so handlers that run during creation must
    // test IsWindow() as well as webPanel.
    webPanel = new CLoginActiveDlg(this);
    webPanel->Create(CLoginActiveDlg::templateNumber, this);
    webPanel->ShowWindow(SW_SHOWNORMAL);
}

void CLoginDlg::OnPaint() {
    if (!IsIconic())
        return; // the window's look comes entirely from its layered picture
    PaintMinimizedIcon(*this, icon);
}

HCURSOR CLoginDlg::OnQueryDragIcon() {
    return reinterpret_cast<HCURSOR>(icon);
}

int CLoginDlg::OnCreate() {
    return Default() == -1 ? -1 : 0;
}

LRESULT CLoginDlg::OnNcHitTest(CPoint) {
    // Set on every hit test, whatever its result, and before any drag that the hit can start.
    loginLeads = TRUE;
    const LRESULT hit = Default();
    // Reporting the client area as caption lets the user drag the window by its artwork; other
    // hits pass through unchanged.
    return hit == HTCLIENT ? HTCAPTION : hit;
}

void CLoginDlg::OnTimer(UINT_PTR) {}

void CLoginDlg::OnMove(int, int) {
    // The login window leads while the mouse is over its artwork, so its moves carry the panel along.
    if (!IsWindow() || !loginLeads || !webPanel || !webPanel->IsWindow())
        return;
    RECT login;
    RECT panel;
    GetWindowRect(&login);
    webPanel->GetWindowRect(&panel);
    // Only the position follows: with the login window at (300, 200) and a panel of 800 by 600,
    // the panel goes to (300, 200) and stays 800 by 600.
    webPanel->MoveWindow(login.left, login.top, panel.Width(), panel.Height(), TRUE);
}

void CLoginDlg::OnShowWindow(BOOL show, UINT) {
    Default();
    if (webPanel && webPanel->IsWindow())
        webPanel->ShowWindow(show ? SW_SHOWNORMAL : SW_HIDE);
}

void CLoginDlg::OnClose() {
    // OnOK and OnCancel are empty, so Enter and Esc do not end the dialog through them; this
    // handler does.
    EndDialog(IDOK);
}
