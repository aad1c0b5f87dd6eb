/*
 * Sets up the veil, animates its status line and ties its life to the worker thread. OnInitDialog
 * binds the status text, sets the colour key and alpha, starts the timer and, last, the worker.
 * The worker posts WM_CLOSE when it is done, OnClose ends the modal run, and the destructor joins
 * the thread. Painting relies on the colour key: what is filled with keyBrush drops out of the
 * layered window.
 */
#include "cache/clean_cache_dlg.h"

#include "platform/win32/module.h"
#include "platform/win32/shell.h"
#include "platform/win32/thread.h"
#include "platform/win32/win_api.h"
#include "skin/window_painting.h"

namespace {

constexpr int statusTextId = 1002;
constexpr int backgroundBitmap = 187;
constexpr COLORREF veilKey = RGB(255, 0, 0);
constexpr BYTE veilAlpha = 150;
constexpr COLORREF statusColor = RGB(0, 255, 255);
constexpr UINT_PTR animationTimer = 1;
constexpr UINT animationPeriod = 400;
constexpr std::u16string_view statusBase = u"缓存清理中,请稍后";

} // namespace

CCleanCacheDlg::CCleanCacheDlg(CWnd*) : CDialogEx(templateNumber, nullptr) {}

CCleanCacheDlg::~CCleanCacheDlg() {
    cancelRequested = true;
    if (workerThread) {
        // The worker reads cancelRequested and workerWindow through its pointer to this dialog, so
        // it must have ended before the members go.
        WaitForSingleObject(workerThread, INFINITE);
        CloseHandle(workerThread);
        workerThread = nullptr;
    }
}

const MessageMap& CCleanCacheDlg::GetMessageMap() const {
    static const MessageMap map(&CDialogEx::GetMessageMap(), {
                                                                 OnWmCtlColor(&CCleanCacheDlg::OnCtlColor),
                                                                 OnWmPaint(&CCleanCacheDlg::OnPaint),
                                                                 OnWmTimer(&CCleanCacheDlg::OnTimer),
                                                                 OnWmClose(&CCleanCacheDlg::OnClose),
                                                             });
    return map;
}

void CCleanCacheDlg::DoDataExchange(CDataExchange* exchange) {
    CDialogEx::DoDataExchange(exchange);
    DDX_Control(exchange, statusTextId, statusText);
}

BOOL CCleanCacheDlg::OnInitDialog() {
    // The base call binds statusText through DoDataExchange, which the centring below needs.
    CDialogEx::OnInitDialog();
    background.Attach(LoadBitmapW(AfxGetResourceHandle(), backgroundBitmap));
    colorKey = veilKey;
    skin.window = m_hWnd;
    ModifyStyleEx(WS_EX_APPWINDOW, WS_EX_TOOLWINDOW, 0);
    keyBrush.CreateSolidBrush(colorKey);
    skin.SetLayeredAttributes(colorKey, veilAlpha, LWA_COLORKEY | LWA_ALPHA);
    RECT workArea;
    SystemParametersInfoW(SPI_GETWORKAREA, 0, &workArea, 0);
    // The veil has the work area's size but starts at the screen's origin, not at the work area's.
    MoveWindow(0, 0, workArea.Width(), workArea.Height(), TRUE);
    statusText.CenterWindow();
    SetTimer(animationTimer, animationPeriod);
    StartWorker();
    return TRUE;
}

void CCleanCacheDlg::StartWorker() {
    workerWindow = m_hWnd;
    // Created suspended, so that workerThread is set before the worker runs.
    workerThread = _beginthreadex(nullptr, 0, CleanCacheThread, this, CREATE_SUSPENDED, nullptr);
    if (workerThread)
        ResumeThread(workerThread);
    else
        PostMessage(WM_CLOSE); // no worker would ever close the veil
}

HBRUSH CCleanCacheDlg::OnCtlColor(CDC* dc, CWnd* control, UINT) {
    if (!control || control->GetDlgCtrlID() != statusTextId)
        return keyBrush;
    // Default goes first, so that the mode and colour set after it are the ones that hold.
    Default();
    dc->SetBkMode(TRANSPARENT);
    dc->SetTextColor(statusColor);
    // The text is written over a copy of the veil beneath it, so it has no box of its own.
    RECT rect;
    control->GetWindowRect(&rect);
    ScreenToClient(&rect);
    CClientDC dialogDC(this);
    dc->BitBlt(0, 0, rect.Width(), rect.Height(), &dialogDC, rect.left, rect.top, SRCCOPY);
    // A null brush paints nothing, so the copied pixels stay.
    return static_cast<HBRUSH>(GetStockObject(NULL_BRUSH));
}

void CCleanCacheDlg::OnPaint() {
    if (IsIconic())
        return;
    SetWindowPos(this, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    CPaintDC dc(this);
    RECT client;
    GetClientRect(&client);
    StretchBitmap(dc, background, client.Width(), client.Height());
    Default();
}

void CCleanCacheDlg::OnTimer(UINT_PTR) {
    // Runs 1, 2, 0, 1, so the line shows one dot, two dots, then none, a round of 1.2 seconds.
    dotCount = (dotCount + 1) % 3;
    std::u16string text(statusBase);
    text.append(dotCount, u'.');
    statusText.SetWindowText(text);
    RECT rect;
    statusText.GetWindowRect(&rect);
    ScreenToClient(&rect);
    // The text has no background of its own; the veil under it is repainted to wipe the old dots.
    InvalidateRect(&rect, TRUE);
    Default();
}

void CCleanCacheDlg::OnClose() {
    // OnCancel is empty here, so closing ends the run directly.
    EndDialog(IDCANCEL);
}
