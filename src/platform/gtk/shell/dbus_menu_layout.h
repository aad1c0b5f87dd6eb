// The launcher's tray menu as status-notifier hosts read it (the com.canonical.dbusmenu layout): a root whose
// children are the menu's items, numbered from 1 in their order.
#pragma once

#include "platform/contract/display.h"

#include <glib.h>

#include <optional>
#include <string>
#include <vector>

namespace platform::x11 {

// The label as dbusmenu shows it: an underscore marks a mnemonic there, so the menu's own are doubled.
std::string DbusMenuLabel(const std::u16string& text);

// GetLayout's (ia{sv}av) for the item `parent` (0: the root) with its children; a floating reference, or null
// for an id the menu does not have.
GVariant* DbusMenuLayout(const std::vector<MenuItemRecord>& items, int parent);

// GetGroupProperties' a(ia{sv}) for the ids the menu has (every item for an empty list).
GVariant* DbusMenuGroupProperties(const std::vector<MenuItemRecord>& items, const std::vector<int>& ids);

// The command of the item with this id; none for the root or an unknown id.
std::optional<UINT> DbusMenuCommand(const std::vector<MenuItemRecord>& items, int id);

} // namespace platform::x11
