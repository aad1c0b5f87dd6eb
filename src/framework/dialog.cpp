/*
 * Builds dialog windows from numbered templates and runs them modally or modeless. DoModal and
 * Create both choose an owner and go through CreateFromTemplate, which makes the font, the hidden
 * window and its controls and then sends WM_INITDIALOG. That message leads to OnInitDialog, whose
 * UpdateData call lets DoDataExchange bind controls to members. In a modal run EndDialog merely
 * records a result; the loop in DoModal sees it and stops, and DoModal then destroys the window.
 */
#include "framework/dialog.h"

#include "framework/win_app.h"
#include "platform/controls/controls.h"
#include "platform/model/dialog_focus.h"
#include "platform/model/message_loop.h"
#include "platform/win32/default_procedure.h"
#include "platform/win32/win_api.h"

#include <cmath>

using platform::Windows;

namespace {

// Rounds to the nearest whole number, halves away from zero: 7 * 6 / 4 is 10.5 and gives 11. The
// product is a double, so it cannot overflow an int.
int MulDiv(int value, int numerator, int denominator) {
    return int(std::lround(double(value) * numerator / denominator));
}

} // namespace

void DDX_Control(CDataExchange* exchange, int id, CWnd& control) {
    // A control that is already bound is left alone, because UpdateData runs the exchange again,
    // for example from OnOK.
    if (control.m_hWnd || !exchange->m_pDlgWnd)
        return;
    control.SubclassDlgItem(id, exchange->m_pDlgWnd);
}

CDialog::CDialog(UINT id, CWnd* parent) : templateId(id), parentWindow(parent) {}

CDialog::~CDialog() {
    // The window goes before the font its controls were drawn with.
    if (m_hWnd && Windows().IsWindow(m_hWnd))
        Windows().Destroy(m_hWnd);
    if (templateFont)
        DeleteObject(templateFont);
}

const MessageMap& CDialog::GetMessageMap() const {
    static const MessageMap map(&CWnd::GetMessageMap(),
                                {
                                    OnMessage(WM_INITDIALOG, &CDialog::HandleInitDialog),
                                    OnCommand(IDOK, &CDialog::HandleOk),
                                    OnCommand(IDCANCEL, &CDialog::HandleCancel),
                                });
    return map;
}

LRESULT CDialog::HandleInitDialog(WPARAM, LPARAM) {
    return OnInitDialog();
}

BOOL CDialog::OnInitDialog() {
    UpdateData(FALSE);
    return TRUE;
}

BOOL CDialog::UpdateData(BOOL saveAndValidate) {
    CDataExchange exchange(this, saveAndValidate);
    DoDataExchange(&exchange);
    return TRUE;
}

void CDialog::OnOK() {
    if (!UpdateData(TRUE))
        return;
    EndDialog(IDOK);
}

void CDialog::OnCancel() {
    EndDialog(IDCANCEL);
}

void CDialog::EndDialog(int result) {
    modalResult = result;
    // A modeless dialog has no loop to notice the result, so it is hidden here; its window lives
    // on until something destroys it.
    if (!modalRunning && m_hWnd)
        ShowWindow(SW_HIDE);
}

BOOL CDialog::PreTranslateMessage(MSG* message) {
    return platform::IsDialogMessage(m_hWnd, *message) ? TRUE : FALSE;
}

BOOL CDialog::Create(UINT id, CWnd* parent) {
    templateId = id;
    parentWindow = parent;
    CWnd* mainWindow = AfxGetMainWnd();
    // The main window stands in for a missing parent, except when this dialog is the main window
    // and would own itself.
    HWND owner = parent ? parent->m_hWnd : (mainWindow && mainWindow != this ? mainWindow->m_hWnd : nullptr);
    return CreateFromTemplate(owner);
}

INT_PTR CDialog::DoModal() {
    CWnd* mainWindow = AfxGetMainWnd();
    HWND owner = parentWindow ? parentWindow->m_hWnd
                              : (mainWindow && mainWindow != this ? mainWindow->m_hWnd : nullptr);
    modalResult.reset();
    // Set before the window exists: an EndDialog from OnInitDialog then just records its result,
    // and the loop's condition is false from the start.
    modalRunning = true;
    if (platform::QuitRequested() || !CreateFromTemplate(owner)) {
        modalRunning = false;
        return -1;
    }
    HWND window = m_hWnd;
    if (!IsWindowVisible())
        ShowWindow(SW_SHOWNORMAL);
    ::SetActiveWindow(window);
    platform::RunModalLoop([this, window] { return !modalResult && Windows().IsWindow(window); });
    modalRunning = false;
    // No result is recorded when the window was destroyed without EndDialog; the caller then gets
    // -1, as for a failed start.
    const INT_PTR result = modalResult.value_or(-1);
    if (Windows().IsWindow(window)) {
        ::ShowWindow(window, SW_HIDE);
        Windows().Destroy(window);
    }
    return result;
}

BOOL CDialog::CreateFromTemplate(HWND owner) {
    std::optional<platform::DialogTemplate> form = platform::LoadDialogTemplate(int(templateId));
    if (!form)
        return FALSE;
    const SIZE base = platform::DialogBaseUnits(form->fontFace, form->pointSize, form->weight, form->italic);
    // Template units are quarters of the base width and eighths of the base height. With a base of
    // 6 by 13, x = 10 gives 15 pixels and y = 8 gives 13.
    auto toPixels = [&base](int x, int y, int cx, int cy) {
        const int left = MulDiv(x, base.cx, 4);
        const int top = MulDiv(y, base.cy, 8);
        return RECT{left, top, left + MulDiv(cx, base.cx, 4), top + MulDiv(cy, base.cy, 8)};
    };

    // The font is kept for later runs of the same object and freed in the destructor.
    if (!templateFont) {
        LOGFONTW font;
        // Points become pixels at 96 to the inch, so 9 points give -12; the minus sign asks for
        // character height rather than cell height.
        font.lfHeight = -LONG(std::lround(form->pointSize * 96.0 / 72.0));
        font.lfWeight = form->weight ? form->weight : 400;
        font.lfItalic = form->italic;
        font.lfCharSet = BYTE(form->charset);
        font.lfFaceName = form->fontFace;
        templateFont = CreateFontIndirectW(font);
    }

    platform::CreateParams params;
    params.className = platform::dialogClass;
    params.text = form->caption;
    // Kept hidden until the controls exist and OnInitDialog has run; the template's WS_VISIBLE is
    // honoured at the end.
    params.style = form->style & ~WS_VISIBLE;
    params.exStyle = form->exStyle;
    params.rect = toPixels(form->x, form->y, form->cx, form->cy);
    params.parentOrOwner = owner;
    params.dialogTemplate = int(templateId);
    if (!CreateWindowFor(params))
        return FALSE;
    HWND window = m_hWnd;
    SendMessage(WM_SETFONT, WPARAM(templateFont), FALSE);

    controlContainer = std::make_unique<COleControlContainer>(this);
    for (const platform::DialogControlTemplate& control : form->controls) {
        const RECT rect = toPixels(control.x, control.y, control.cx, control.cy);
        if (control.className == platform::browserClass) {
            CreateControl(control, rect);
            continue;
        }
        platform::CreateParams child;
        child.className = control.className;
        child.text = control.text;
        child.style = control.style | WS_CHILD;
        child.exStyle = control.exStyle;
        child.rect = rect;
        child.parentOrOwner = window;
        child.controlId = control.id;
        if (HWND created = Windows().Create(child))
            Windows().Send(created, WM_SETFONT, WPARAM(templateFont), FALSE);
    }

    // Sent once the controls exist, since OnInitDialog binds them by number. Its result says
    // whether the first tab stop gets the focus, and its handlers may destroy the window, hence
    // the check that follows.
    const LRESULT wantsFocus = SendMessage(WM_INITDIALOG, 0, 0);
    if (!Windows().IsWindow(window))
        return FALSE;
    if (wantsFocus) {
        if (HWND first = platform::FirstTabStop(window))
            ::SetFocus(first);
    }
    if (form->style & WS_VISIBLE && Windows().IsWindow(window) && !Windows().Find(window)->Visible())
        ::ShowWindow(window, SW_SHOWNORMAL);
    return Windows().IsWindow(window) ? TRUE : FALSE;
}

BOOL CDialog::CreateControl(const platform::DialogControlTemplate& control, const RECT& rect) {
    COccManager* manager = AfxGetOccManager();
    if (!manager || !m_hWnd)
        return FALSE;
    if (!controlContainer)
        controlContainer = std::make_unique<COleControlContainer>(this);
    std::unique_ptr<COleControlSite> site(manager->CreateSite(controlContainer.get()));
    // On failure the unique_ptr frees the site; on success the container takes it over.
    if (!site || !site->CreateControl(control, rect))
        return FALSE;
    controlContainer->sites.push_back(std::move(site));
    return TRUE;
}
