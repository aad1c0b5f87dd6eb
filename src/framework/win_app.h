// The application object and its entry point, with the framework services the launcher starts.
#pragma once

#include "framework/wnd.h"

#include <string>

class CWinApp {
public:
    explicit CWinApp(const char16_t* appName = nullptr);
    virtual ~CWinApp();
    CWinApp(const CWinApp&) = delete;
    CWinApp& operator=(const CWinApp&) = delete;

    virtual BOOL InitInstance();
    virtual int ExitInstance();
    void SetRegistryKey(const char16_t* key);

    CWnd* m_pMainWnd = nullptr;
    DWORD m_dwRestartManagerSupportFlags = 0;
    std::u16string m_pszAppName; // the program file's name without its extension unless one is given
    std::u16string m_pszRegistryKey;
};

inline constexpr DWORD AFX_RESTART_MANAGER_SUPPORT_RESTART = 0x1;
inline constexpr UINT ID_HELP = 0xE146;

CWinApp* AfxGetApp();
// Runs the one application object: InitInstance, then ExitInstance; returns the process exit code.
int AfxWinMain();
// A message box with the application's name as its caption.
int AfxMessageBox(const char16_t* text, UINT type = MB_OK);

// The framework's shell and visual managers: the launcher creates them, and they keep nothing here.
class CShellManager {};
class CMFCVisualManager {
public:
    // The windows draw their own look: no manager has anything to keep.
    static void SetDefaultManager(const char*) {}
};
void ControlBarCleanUp();

struct INITCOMMONCONTROLSEX {
    DWORD dwSize = 0;
    DWORD dwICC = 0;
};
inline constexpr DWORD ICC_WIN95_CLASSES = 0xFF;
BOOL InitCommonControlsEx(const INITCOMMONCONTROLSEX* controls);
