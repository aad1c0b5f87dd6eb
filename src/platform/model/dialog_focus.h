// Which control of a dialog has the keyboard: the first that takes it when the dialog starts, and the one
// that had it last (else the first) each time the dialog is active again.
#pragma once

#include "platform/contract/win_types.h"

namespace platform {

// The first visible, enabled control with WS_TABSTOP, in the order the controls were made; null if none.
HWND FirstTabStop(HWND dialog);
// Gives the keyboard back to the control that had it last, or else to the first that takes it.
void FocusOnActivation(HWND dialog);

} // namespace platform
