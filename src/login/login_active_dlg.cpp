/*
 * Runs the login page in a colour-keyed panel that moves with the login window, and hands over
 * when the page leads to the game. OnInitDialog starts the navigation with the browser hidden, and
 * NavigateComplete2Browser shows it. BeforeNavigate2Browser looks at each address first: one with
 * the game marker is cancelled and given to OpenGame, any other loads in the panel. OnNcHitTest
 * and OnMove share the login window's loginLeads flag. The handlers use loginWindow as a plain
 * pointer, so the login window has to outlive the panel.
 */
#include "login/login_active_dlg.h"

#include "app/hand_off.h"
#include "app/operator_site.h"
#include "game/confirm_exit.h"
#include "login/login_dlg.h"
#include "platform/support/text.h"
#include "platform/win32/shell.h"

namespace {

constexpr int browserId = 1000;
constexpr int closeId = 1005;
constexpr int minimizeId = 1006;
constexpr UINT minimizeStrip = 162;
constexpr UINT closeStrip = 160;
constexpr char16_t gameMarker[] = u"client=1";

} // namespace

CLoginActiveDlg::CLoginActiveDlg(CLoginDlg* login) : CDialogEx(0, nullptr), loginWindow(login) {}

CLoginActiveDlg::~CLoginActiveDlg() = default;

// The host is held as UTF-8 and converted here, because the address is built and passed on as
// UTF-16.
std::u16string CLoginActiveDlg::LoginPageAddress() {
    return u"https://" + platform::Utf8ToUtf16(app::LoginHost()) + u"/hsr/index.php";
}

// The marker may stand anywhere in the address; an empty address never matches.
bool CLoginActiveDlg::IsGameAddress(const std::u16string& address) {
    return address.find(gameMarker) != std::u16string::npos;
}

void CLoginActiveDlg::DoDataExchange(CDataExchange* exchange) {
    CDialogEx::DoDataExchange(exchange);
    DDX_Control(exchange, browserId, browser);
    DDX_Control(exchange, minimizeId, minimizeButton);
    DDX_Control(exchange, closeId, closeButton);
}

const MessageMap& CLoginActiveDlg::GetMessageMap() const {
    static const MessageMap map(&CDialogEx::GetMessageMap(),
                                {
                                    OnWmMove(&CLoginActiveDlg::OnMove),
                                    OnWmNcHitTest(&CLoginActiveDlg::OnNcHitTest),
                                    OnWmCtlColor(&CLoginActiveDlg::OnCtlColor),
                                    OnCommand(minimizeId, &CLoginActiveDlg::OnMinimize),
                                    OnCommand(closeId, &CLoginActiveDlg::OnClose),
                                });
    return map;
}

const EventSinkMap* CLoginActiveDlg::GetEventSinkMap() const {
    static const EventSinkMap map({
        OnBrowserEvent(browserId, DISPID_DOCUMENTCOMPLETE, &CLoginActiveDlg::DocumentCompleteBrowser),
        OnBrowserEvent(browserId, DISPID_NAVIGATECOMPLETE2, &CLoginActiveDlg::NavigateComplete2Browser),
        OnBrowserEvent(browserId, DISPID_BEFORENAVIGATE2, &CLoginActiveDlg::BeforeNavigate2Browser),
    });
    return &map;
}

BOOL CLoginActiveDlg::OnInitDialog() {
    CDialogEx::OnInitDialog();
    skin.window = m_hWnd;
    // The brush has the key colour itself: whatever OnCtlColor has painted with it becomes
    // transparent, while alpha 255 leaves all other colours opaque.
    keyBrush.CreateSolidBrush(colorKey);
    skin.SetLayeredAttributes(colorKey, 255, LWA_COLORKEY | LWA_ALPHA);
    browser.MoveWindow(270, 141, 631, 444, TRUE);
    VARIANT empty;
    // An initialised VARIANT is VT_EMPTY, which stands for the optional arguments of Navigate that
    // are not given.
    VariantInit(&empty);
    browser.Navigate(LoginPageAddress(), &empty, &empty, &empty, &empty);
    browser.ShowWindow(SW_HIDE);
    SetupButtons();
    VariantClear(&empty);
    return TRUE;
}

void CLoginActiveDlg::SetupButtons() {
    minimizeButton.StartGdiplus();
    closeButton.StartGdiplus();
    minimizeButton.SetPng(minimizeStrip);
    closeButton.SetPng(closeStrip);
    minimizeButton.MoveWindow(859, 90, 24, 24, TRUE);
    closeButton.MoveWindow(901, 82, 28, 28, TRUE);
}

void CLoginActiveDlg::OnMove(int, int) {
    // The panel leads while the mouse is over it, so its moves carry the login window along.
    if (!IsWindow() || loginWindow->loginLeads)
        return;
    RECT panel;
    RECT login;
    GetWindowRect(&panel);
    loginWindow->GetWindowRect(&login);
    // Only the corner is taken from the panel; the login window keeps its own size.
    loginWindow->MoveWindow(panel.left, panel.top, login.Width(), login.Height(), TRUE);
}

LRESULT CLoginActiveDlg::OnNcHitTest(CPoint) {
    loginWindow->loginLeads = FALSE;
    Default();
    // Calling the panel's surface a caption lets the system drag it from any point that no child
    // window covers.
    return HTCAPTION;
}

HBRUSH CLoginActiveDlg::OnCtlColor(CDC*, CWnd*, UINT) {
    // keyBrush stays the owner, so the brush must live as long as the panel paints.
    return keyBrush;
}

void CLoginActiveDlg::OnMinimize() {
    loginWindow->ShowWindow(SW_MINIMIZE);
}

void CLoginActiveDlg::OnClose() {
    ConfirmExit();
}

void CLoginActiveDlg::DocumentCompleteBrowser(IDispatch*, VARIANT*) {}

void CLoginActiveDlg::NavigateComplete2Browser(IDispatch*, VARIANT*) {
    if (!browser.IsWindowVisible())
        browser.ShowWindow(SW_SHOW);
}

void CLoginActiveDlg::BeforeNavigate2Browser(IDispatch*, VARIANT* url, VARIANT*, VARIANT*, VARIANT*, VARIANT*,
                                             BOOL* cancel) {
    // A missing URL, one that is not a BSTR or a null BSTR becomes an empty string, which has no
    // marker, so that navigation simply goes on.
    const std::u16string address =
        url && url->vt == VT_BSTR && url->bstrVal ? std::u16string(url->bstrVal) : std::u16string();
    if (!IsGameAddress(address))
        return;
    *cancel = TRUE;
    // The address is a copy made above, so it does not depend on the event's VARIANT.
    OpenGame(address);
}
