// The desktop portal's words for global shortcuts: where a request answers, how a key is named, and what
// an answer says. No bus is needed to use them.
#pragma once

#include "platform/contract/win_types.h"

#include <glib.h>

#include <optional>
#include <set>
#include <string>

namespace platform::x11 {

// The object a portal request answers on, known before the call: the caller's unique bus name without its
// ':' and with '_' for '.', then the handle token.
std::string PortalRequestPath(const std::string& uniqueName, const std::string& token);
// The session a CreateSession with this session token makes, known the same way.
std::string PortalSessionPath(const std::string& uniqueName, const std::string& token);
// The trigger the portal is asked for ("F10", "CTRL+ALT+a"); nullopt when the key has no name here.
std::optional<std::string> ShortcutTrigger(UINT modifiers, UINT virtualKey);
// CreateSession's answer: its "session_handle" (a string, or an object path from older portals).
std::optional<std::string> SessionHandleOf(GVariant* results);
// Whether a failed portal call says the desktop has no global shortcuts at all (no portal, or one without
// the interface, as GNOME before 48), rather than that a key was refused.
bool PortalCannotBind(const GError* callError);
// BindShortcuts' answer: the ids of the shortcuts the desktop bound; empty when it bound none.
std::set<std::string> BoundShortcutIds(GVariant* results);

} // namespace platform::x11
