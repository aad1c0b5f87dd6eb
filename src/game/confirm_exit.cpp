/*
 * Runs the confirmation dialog in mode 0 and quits on IDOK only.
 */
#include "game/confirm_exit.h"

#include "game/confirm_dlg.h"
#include "platform/win32/win_api.h"

void ConfirmExit() {
    CConfirmDlg dialog;
    dialog.mode = 0;
    if (dialog.DoModal() == IDOK)
        PostQuitMessage(exitCodeAfterConfirmedExit);
}
