// The one application object: starts the process-wide services, runs the login window modally for the whole
// interactive life of the program, and tears everything down in order when that ends.
#pragma once

#include "framework/win_app.h"

class CImpIDispatch;
class CGameDialog;

class CLoginApp : public CWinApp {
public:
    CLoginApp();

    BOOL InitInstance() override;
    int ExitInstance() override;

    ULONG_PTR gdiplusToken = 0;
    CImpIDispatch* externalDispatch = nullptr;
    CGameDialog* gameWindow = nullptr;
};

CLoginApp* LoginApp();
