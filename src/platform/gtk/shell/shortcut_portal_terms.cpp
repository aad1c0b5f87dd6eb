/*
 * Builds the strings a caller sends to the global-shortcuts portal and reads the values it sends
 * back. It keeps no state and makes no bus calls, so the functions can be used in any order. The
 * parsers check the GVariant's type before looking inside, and an answer of the wrong shape gives
 * an empty result rather than an error.
 */
#include "platform/gtk/shell/shortcut_portal_terms.h"

#include "platform/gtk/windows/key_codes.h"
#include "platform/support/glib_ptr.h"

#include <X11/Xlib.h>
#include <gio/gio.h>

#include <array>

namespace platform::x11 {

namespace {

struct ModifierName {
    UINT modifier;
    const char* name;
};
// In the order the XDG shortcut triggers write them.
constexpr std::array modifierNames{ModifierName{MOD_CONTROL, "CTRL"}, ModifierName{MOD_ALT, "ALT"},
                                   ModifierName{MOD_SHIFT, "SHIFT"}, ModifierName{MOD_WIN, "LOGO"}};

} // namespace

namespace {

// D-Bus path elements allow only letters, digits and '_', hence the replaced dots: ":1.42" with
// kind "request" and token "t1" gives "/org/freedesktop/portal/desktop/request/1_42/t1". The token
// is inserted unchanged, so it must already be a valid element.
std::string PortalObjectPath(const char* kind, const std::string& uniqueName, const std::string& token) {
    std::string sender = uniqueName.starts_with(':') ? uniqueName.substr(1) : uniqueName;
    for (char& c : sender)
        if (c == '.')
            c = '_';
    return std::string("/org/freedesktop/portal/desktop/") + kind + "/" + sender + "/" + token;
}

} // namespace

std::string PortalRequestPath(const std::string& uniqueName, const std::string& token) {
    return PortalObjectPath("request", uniqueName, token);
}

std::string PortalSessionPath(const std::string& uniqueName, const std::string& token) {
    return PortalObjectPath("session", uniqueName, token);
}

std::optional<std::string> ShortcutTrigger(UINT modifiers, UINT virtualKey) {
    const unsigned long keySym = KeySymFromVirtualKey(virtualKey);
    const char* keyName = keySym == NoSymbol ? nullptr : XKeysymToString(keySym);
    if (!keyName)
        return std::nullopt;
    std::string trigger;
    // Bits outside the table are dropped silently. The key name follows the last "+", so no
    // separator is left dangling.
    for (const ModifierName& modifier : modifierNames)
        if (modifiers & modifier.modifier)
            trigger += std::string(modifier.name) + "+";
    return trigger + keyName;
}

std::optional<std::string> SessionHandleOf(GVariant* results) {
    if (!results || !g_variant_is_of_type(results, G_VARIANT_TYPE_VARDICT))
        return std::nullopt;
    // No expected type is passed because either of two types is acceptable; g_variant_get_string
    // reads both.
    GVariantPtr handle(g_variant_lookup_value(results, "session_handle", nullptr));
    if (!handle || !(g_variant_is_of_type(handle.get(), G_VARIANT_TYPE_STRING) ||
                     g_variant_is_of_type(handle.get(), G_VARIANT_TYPE_OBJECT_PATH)))
        return std::nullopt;
    std::string found = g_variant_get_string(handle.get(), nullptr);
    if (found.empty())
        return std::nullopt;
    return found;
}

bool PortalCannotBind(const GError* callError) {
    // Error codes are numbered per domain, so the switch means something only for G_DBUS_ERROR.
    if (!callError || callError->domain != G_DBUS_ERROR)
        return false;
    switch (callError->code) {
    case G_DBUS_ERROR_SERVICE_UNKNOWN:
    case G_DBUS_ERROR_NAME_HAS_NO_OWNER:
    case G_DBUS_ERROR_UNKNOWN_METHOD:
    case G_DBUS_ERROR_UNKNOWN_INTERFACE:
    case G_DBUS_ERROR_UNKNOWN_OBJECT:
        return true;
    default:
        return false;
    }
}

std::set<std::string> BoundShortcutIds(GVariant* results) {
    std::set<std::string> ids;
    if (!results || !g_variant_is_of_type(results, G_VARIANT_TYPE_VARDICT))
        return ids;
    // A "shortcuts" entry of another type comes back null, just like a missing one.
    GVariantPtr shortcuts(g_variant_lookup_value(results, "shortcuts", G_VARIANT_TYPE("a(sa{sv})")));
    if (!shortcuts)
        return ids;
    const gsize count = g_variant_n_children(shortcuts.get());
    for (gsize index = 0; index < count; ++index) {
        GVariantPtr shortcut(g_variant_get_child_value(shortcuts.get(), index));
        GVariantPtr id(g_variant_get_child_value(shortcut.get(), 0));
        ids.insert(g_variant_get_string(id.get(), nullptr));
    }
    return ids;
}

} // namespace platform::x11
