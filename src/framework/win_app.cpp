/*
 * Holds the single application object and drives its run. Constructing a CWinApp registers it, and
 * AfxWinMain then installs pre-translation, calls InitInstance, runs the message loop if that
 * returned TRUE, and finishes with ExitInstance. The object must therefore exist before
 * AfxWinMain, which otherwise returns 1.
 */
#include "framework/win_app.h"

#include "platform/model/message_loop.h"
#include "platform/support/text.h"

#include <filesystem>
#include <system_error>

namespace {

CWinApp* theApp = nullptr;

std::u16string ProgramName() {
    // The error code overload keeps a failed link lookup from throwing; a fixed name is used then.
    std::error_code error;
    std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
    return platform::Utf8ToUtf16(error ? std::string("yunzhan") : program.stem().string());
}

} // namespace

CWinApp::CWinApp(const char16_t* appName) : m_pszAppName(appName ? appName : ProgramName()) {
    theApp = this;
}

CWinApp::~CWinApp() {
    // A later application object may have taken the place, and its registration must stay.
    if (theApp == this)
        theApp = nullptr;
}

BOOL CWinApp::InitInstance() {
    return TRUE;
}

int CWinApp::ExitInstance() {
    // The exit code is 0 unless a quit was requested.
    return platform::QuitRequested() ? platform::QuitExitCode() : 0;
}

void CWinApp::SetRegistryKey(const char16_t* key) {
    m_pszRegistryKey = key ? key : u"";
}

CWinApp* AfxGetApp() {
    return theApp;
}

CWnd* AfxGetMainWnd() {
    return theApp ? theApp->m_pMainWnd : nullptr;
}

int AfxWinMain() {
    if (!theApp)
        return 1;
    AfxInstallPreTranslate();
    // A dialog-based program ends when InitInstance returns FALSE: the framework's own loop never runs.
    if (!theApp->InitInstance())
        return theApp->ExitInstance();
    platform::RunModalLoop([] { return true; });
    return theApp->ExitInstance();
}

int AfxMessageBox(const char16_t* text, UINT type) {
    CWnd* main = AfxGetMainWnd();
    const std::u16string caption = theApp ? theApp->m_pszAppName : u"yunzhan";
    return MessageBoxW(main ? main->m_hWnd : nullptr, text, caption.c_str(), type);
}

void ControlBarCleanUp() {}

BOOL InitCommonControlsEx(const INITCOMMONCONTROLSEX* controls) {
    return controls && controls->dwSize == sizeof(INITCOMMONCONTROLSEX) ? TRUE : FALSE;
}
