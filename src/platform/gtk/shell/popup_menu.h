// A pop-up menu at a screen point, run in a nested loop until it closes.
#pragma once

#include "platform/contract/display.h"

#include <vector>

namespace platform::x11 {

// The chosen command, or 0 when the menu closed without a choice. The menu is gone when this returns.
UINT RunPopupMenu(const std::vector<MenuItemRecord>& items, POINT at);

} // namespace platform::x11
