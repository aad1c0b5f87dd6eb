/*
 * Runs the whole interactive program inside InitInstance: services are set up, the login dialog
 * runs modally, and teardown follows when it returns. The object registers itself on construction,
 * so LoginApp works from then on. Setup must come before the dialog, whose browser controls need
 * the control container and the external object.
 */
#include "app/login_app.h"

#include "app/hand_off.h"
#include "browser/custom_control_site.h"
#include "browser/custom_occ_manager.h"
#include "browser/imp_idispatch.h"
#include "login/login_active_dlg.h"
#include "login/login_dlg.h"
#include "platform/win32/gdiplus.h"

namespace {

CLoginApp* theLoginApp = nullptr;

} // namespace

CLoginApp* LoginApp() {
    return theLoginApp;
}

CLoginApp::CLoginApp() : CWinApp(nullptr) {
    m_dwRestartManagerSupportFlags = AFX_RESTART_MANAGER_SUPPORT_RESTART;
    gameWindow = nullptr;
    theLoginApp = this;
}

BOOL CLoginApp::InitInstance() {
    INITCOMMONCONTROLSEX controls;
    controls.dwSize = sizeof(controls);
    controls.dwICC = ICC_WIN95_CLASSES;
    InitCommonControlsEx(&controls);

    CWinApp::InitInstance();

    // The manager lives as long as the process: every browser control of every dialog gets its site from it.
    auto* occManager = new CCustomOccManager();
    externalDispatch = new CImpIDispatch();
    // The lambda captures nothing, so it converts to a plain function pointer. It reads the member
    // on each call and therefore yields null once the object is deleted below.
    SetExternalSource([]() -> IDispatch* { return theLoginApp ? theLoginApp->externalDispatch : nullptr; });
    AfxEnableControlContainer(occManager);

    Gdiplus::GdiplusStartupInput startupInput;
    Gdiplus::GdiplusStartup(&gdiplusToken, &startupInput, nullptr);

    auto* shellManager = new CShellManager();
    CMFCVisualManager::SetDefaultManager("CMFCVisualManagerWindows");
    SetRegistryKey(u"应用程序向导生成的本地应用程序");

    {
        CLoginDlg dialog;
        m_pMainWnd = &dialog;
        dialog.DoModal();

        if (dialog.webPanel) {
            // Deleted while the external object still exists.
            delete dialog.webPanel;
            dialog.webPanel = nullptr;
        }
        // Also covers a game window still open when the dialog ends.
        CloseGameWindow();
        delete shellManager;
        if (externalDispatch) {
            delete externalDispatch;
            externalDispatch = nullptr;
        }
        ControlBarCleanUp();
        // Cleared before the block ends and destroys the dialog it points to.
        m_pMainWnd = nullptr;
    }
    // By the MFC convention, FALSE means no main message loop follows; the modal dialog has
    // already done that work.
    return FALSE;
}

int CLoginApp::ExitInstance() {
    return CWinApp::ExitInstance();
}
