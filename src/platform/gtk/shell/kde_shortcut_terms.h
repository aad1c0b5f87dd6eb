// KDE's shortcut service's words (org.kde.kglobalaccel): an action's id, a key as Qt numbers it, and what
// the service's answer says. No bus is needed to use them.
#pragma once

#include "platform/contract/win_types.h"

#include <glib.h>

#include <optional>
#include <string>

namespace platform::x11 {

// The component the launcher's actions belong to, as the service names its object path after it.
inline constexpr const char* kdeComponent = "yunzhan";

// The key as Qt numbers it (Qt::Key plus modifier bits); nullopt for a key without such a number here.
std::optional<int> QtKeyCode(UINT modifiers, UINT virtualKey);
// The action's name within the component, e.g. "hot-key-F10", from the portal-style trigger.
std::string KdeActionName(const std::string& trigger);
// The four strings the service knows an action by: component, action, and their names for the player.
GVariant* KdeActionId(const std::string& actionName);
// setShortcut's answer (ai): whether the action holds a key now. An action the player gave another key in
// Plasma's settings holds that one.
bool KdeActionHoldsAKey(GVariant* reply);

} // namespace platform::x11
